#include "app/TfrmQuorvik.h"

#include "tray/SysTray.h"

namespace quorvik {

TfrmQuorvik::TfrmQuorvik(MainWindowServices services)
    : platform::TComponent(nullptr),
      DebugLog(services.controls.lstDebug, services.files, services.clock, services.settingsLineEnd),
      Hosts(services.controls.lstHosts, services.controls.lstStatusHosts), lstStatusHosts(Hosts.StatusHosts()),
      txtLastUpdate(services.controls.txtLastUpdate), txtPointsTo(services.controls.txtPointsTo),
      imgStatus(services.controls.imgStatus), imgGreen(services.controls.imgGreen),
      imgYellow(services.controls.imgYellow), imgRed(services.controls.imgRed),
      txtCurrentIP(services.controls.txtCurrentIP), cmdUpdate(services.controls.cmdUpdate), lstHosts(Hosts.Hosts()),
      cmdAdd(services.controls.cmdAdd), cmdEdit(services.controls.cmdEdit), cmdDelete(services.controls.cmdDelete),
      lstDebug(DebugLog), services_(std::move(services)),
      hostIpv6_(services_.hostAddresses, services_.steadyClock ? *services_.steadyClock : systemSteadyClock_) {
    // The components come first, before FormCreate reads the settings: the detector polls
    // and the status timer ticks from now on, the update timer waits for FormCreate to enable it,
    // and the notification icon is in the notification area before FormCreate asks anything.
    OvInternetDetect1 = std::make_unique<TOvInternetDetect>(this, services_.timers, services_.dialup);
    IPTimer = services_.timers.CreateTimer();
    IPTimer->SetEnabled(false);
    IPTimer->SetInterval(1000);
    HTTP = std::make_unique<THttpClient>(services_.httpTransport, services_.httpTimeouts);
    const platform::ISteadyClock& steady = services_.steadyClock ? *services_.steadyClock : systemSteadyClock_;
    PublicAddress =
        std::make_unique<PublicAddressCheck>(services_.httpTransport, steady, lstDebug, services_.httpTimeouts);
    PublicAddress6 = std::make_unique<PublicAddressCheck>(services_.httpTransport, steady, lstDebug,
                                                          services_.httpTimeouts, PublicAddressCheck::Family::Ipv6);
    PublicAddressTrial = std::make_unique<CheckIpTrial>(services_.httpTransport, services_.httpTimeouts);
    if (services_.nameServers) {
        Published = std::make_unique<PublishedCheck>(
            *services_.nameServers, services_.timers, steady, lstDebug,
            [this](const std::string& host) { return ResendUnpublished(host); }, services_.publishedSchedule);
    }
    StatusTimer = services_.timers.CreateTimer();
    StatusTimer->SetInterval(1000);
    ChangeTicks = std::make_unique<ChangeTickPacer>(
        services_.timers, steady, [this](const platform::SystemChanges& changes) { ChangeNotifierChange(changes); });
    BindHandlers();
    SysTray = CreateSysTray(this, services_.tray, [this](platform::TObject*) { SysTrayDblClick(); });
    // Set after the icon's stored properties, as a menu given to the running icon.
    CreateMenus();
    FormCreate();
}

TfrmQuorvik::~TfrmQuorvik() {
    // No tick, click or reply may reach a window that is going away.
    IPTimer->SetOnTimer({});
    StatusTimer->SetOnTimer({});
    services_.changes.Watch({});
    ChangeTicks.reset();
    HTTP->Cancel();
    PublicAddress->Cancel();
    PublicAddress6->Cancel();
    PublicAddressTrial->Stop();
    Published.reset();
    FormDestroy();
    SysTray.reset();
    Menus.reset();
    StatusTimer.reset();
    PublicAddressTrial.reset();
    PublicAddress6.reset();
    PublicAddress.reset();
    HTTP.reset();
    IPTimer.reset();
    OvInternetDetect1.reset();
}

void TfrmQuorvik::BindHandlers() {
    IPTimer->SetOnTimer([this] { IPTimerTimer(); });
    StatusTimer->SetOnTimer([this] { StatusTimerTimer(); });
    services_.changes.Watch([this](const platform::SystemChanges& changes) { ChangeTicks->Notice(changes); });
    lstStatusHosts.SetOnClick([this] { lstStatusHostsClick(); });
    Hosts.SetToolTips([this](int row) { return HostToolTip(row); });
    cmdUpdate.SetOnClick([this] { cmdUpdateClick(); });
    cmdAdd.SetOnClick([this] { cmdAddClick(); });
    cmdEdit.SetOnClick([this] { cmdEditClick(); });
    cmdDelete.SetOnClick([this] { cmdDeleteClick(); });
    services_.application.SetOnActivate([this] { ApplicationEvents1Activate(); });
    services_.application.SetOnIdle([this] { ApplicationEvents1Idle(); });
}

void TfrmQuorvik::CreateMenus() {
    if (!services_.menus) {
        return;
    }
    Menus = std::make_unique<WindowMenus>(
        *services_.menus, this, Hosts, services_.startAtLogin, services_.dialogs,
        WindowMenuActions{
            .showWindow = [this] { SysTrayDblClick(); },
            .updateAll = [this] { UpdateAllNow(); },
            .openHostSettings = [this](const std::string& host) { OpenHostSettings(host); },
            .openSettings = [this] { OpenSettings(); },
            .exit = services_.closeMainWindow,
        });
    SysTray->SetPopupMenu(&Menus->TrayMenu());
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
