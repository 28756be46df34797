#include "app/TfrmQuorvik.h"

namespace quorvik {

TfrmQuorvik::TfrmQuorvik(MainWindowServices services)
    : platform::TComponent(nullptr), lstStatusHosts(services.controls.lstStatusHosts),
      txtLastUpdate(services.controls.txtLastUpdate), txtPointsTo(services.controls.txtPointsTo),
      imgStatus(services.controls.imgStatus), imgGreen(services.controls.imgGreen),
      imgYellow(services.controls.imgYellow), imgRed(services.controls.imgRed),
      txtCurrentIP(services.controls.txtCurrentIP), cmdUpdate(services.controls.cmdUpdate),
      lstHosts(services.controls.lstHosts), cmdAdd(services.controls.cmdAdd), cmdEdit(services.controls.cmdEdit),
      cmdDelete(services.controls.cmdDelete), lstDebug(services.controls.lstDebug), services_(std::move(services)) {
    // The components come first, as when the window is built from its design: the status timer
    // ticks from now on, the update timer waits for FormCreate to enable it.
    IPTimer = services_.timers.CreateTimer();
    IPTimer->SetEnabled(false);
    IPTimer->SetInterval(1000);
    StatusTimer = services_.timers.CreateTimer();
    StatusTimer->SetInterval(1000);
    BindHandlers();
    FormCreate();
}

TfrmQuorvik::~TfrmQuorvik() {
    FormDestroy();
    // No tick may reach a window that is going away.
    IPTimer->SetOnTimer({});
    StatusTimer->SetOnTimer({});
}

void TfrmQuorvik::BindHandlers() {
    StatusTimer->SetOnTimer([this] { StatusTimerTimer(); });
    lstStatusHosts.SetOnClick([this] { lstStatusHostsClick(); });
    cmdAdd.SetOnClick([this] { cmdAddClick(); });
    cmdEdit.SetOnClick([this] { cmdEditClick(); });
    cmdDelete.SetOnClick([this] { cmdDeleteClick(); });
    services_.application.SetOnActivate([this] { ApplicationEvents1Activate(); });
    services_.application.SetOnIdle([this] { ApplicationEvents1Idle(); });
}

bool TfrmQuorvik::IsListedHost(const std::string& name) const {
    for (int i = 0; i < lstHosts.Count(); ++i) {
        if (lstHosts.At(i) == name) {
            return true;
        }
    }
    return false;
}

} // namespace quorvik
