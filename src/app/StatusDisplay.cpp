#include "app/TfrmQuorvik.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

void TfrmQuorvik::RefreshHostStatus() {
    const int selected = lstStatusHosts.SelectedIndex();
    if (selected < 0 || !SettingsFile) {
        return;
    }
    const std::string host(lstStatusHosts.At(selected));
    txtLastUpdate.SetText(SettingsFile->ReadString(host, keys::kLastUpdate, keys::kNeverTried));
    txtPointsTo.SetText(SettingsFile->ReadString(host, keys::kPointsTo, keys::kNothingConfirmed));

    if (Update.UpdateBusy && Update.UpdatingHost == host) {
        imgStatus.SetPicture(imgYellow.CurrentPicture());
    } else if (txtPointsTo.Text() == txtCurrentIP.Text() && !(Published && Published->ShownUnpublished(host))) {
        imgStatus.SetPicture(imgGreen.CurrentPicture());
    } else {
        imgStatus.SetPicture(imgRed.CurrentPicture());
    }
}

void TfrmQuorvik::StatusTimerTimer() {
    RefreshHostStatus();
}

void TfrmQuorvik::lstStatusHostsClick() {
    RefreshHostStatus();
}

} // namespace quorvik
