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
    const std::string pointsTo = SettingsFile->ReadString(host, keys::kPointsTo, keys::kNothingConfirmed);
    const HostFamilies families = SettingsFile->ReadString(host, keys::kIpv6, "").empty() || !Exchange
                                      ? HostFamilies{}
                                      : Exchange->FamiliesOf(host, false);
    bool upToDate = pointsTo == txtCurrentIP.Text();
    if (!families.ipv6) {
        txtPointsTo.SetText(pointsTo);
    } else {
        // Both confirmed addresses, a blank between them; a family not known now is not out of date.
        const std::string pointsTo6 = SettingsFile->ReadString(host, keys::kPointsTo6, "");
        const std::string shown6 = pointsTo6.empty() ? std::string(keys::kNothingConfirmed) : pointsTo6;
        txtPointsTo.SetText(families.ipv4 ? (pointsTo6.empty() ? pointsTo : pointsTo + " " + pointsTo6) : shown6);
        upToDate = (!families.ipv4 || upToDate) &&
                   (currentAddress6_.empty() ? families.ipv4 || !pointsTo6.empty() : pointsTo6 == currentAddress6_);
    }

    if (Update.UpdateBusy && Update.UpdatingHost == host) {
        imgStatus.SetPicture(imgYellow.CurrentPicture());
    } else if (upToDate && !(Published && Published->ShownUnpublished(host))) {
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
