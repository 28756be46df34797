#pragma once

#include "address/OvInternetDetect.h"
#include "app/ChangeTickPacer.h"
#include "app/CheckIpTrial.h"
#include "app/CurrentIpv6Reading.h"
#include "app/FailureNotices.h"
#include "app/HostLists.h"
#include "app/HostSetupTest.h"
#include "app/LoggedDebugList.h"
#include "app/MainWindowServices.h"
#include "app/NothingDueMemo.h"
#include "app/PublicAddressCheck.h"
#include "app/WindowMenus.h"
#include "platform/Component.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "tray/NotificationIcon.h"
#include "update/HostSetup.h"
#include "update/HttpClient.h"
#include "update/OncePerHost.h"
#include "update/PublishedCheck.h"
#include "update/UpdateExchange.h"
#include "update/UpdateState.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace quorvik {

// The main window: it holds the program's state and its handlers, against the platform's
// controls, so that it runs on any user-interface layer.
class TfrmQuorvik : public platform::TComponent {
public:
    // Builds the window's components (detector, timers, HTTP client, notification icon), then runs
    // FormCreate.
    explicit TfrmQuorvik(MainWindowServices services);
    // Runs FormDestroy, then the components go with the window.
    ~TfrmQuorvik() override;

    // Start-up and window behaviour
    void FormCreate();
    void FormDestroy();
    void AskConnectionType();
    void ApplicationEvents1Activate();
    void ApplicationEvents1Idle();
    void SysTrayDblClick();

    // Current address
    std::string GetCurrentAddress();

    // Update cycle
    void IPTimerTimer();
    void StartHostUpdate(const std::string& host);
    void cmdUpdateClick();
    // What Update Host does for one host: an update now, held or not, unless one is under way.
    void UpdateHostNow(const std::string& host);
    // A change the system told of, as paced by ChangeTicks: the detector polls when an interface
    // changed, then the update cycle ticks, exactly as their timers would have made them.
    void ChangeNotifierChange(const platform::SystemChanges& changes);

    // Status display
    void RefreshHostStatus();
    void StatusTimerTimer();
    void lstStatusHostsClick();

    // A host's tooltip on either list: its setup, its last outcome, when it is tried next, what
    // lifts a hold, and the name servers that disagree; empty for a row that is not there.
    std::string HostToolTip(int row);

    // Host list commands
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

    // Dialogs
    // The "Host Settings" dialog for a listed host; OK writes its keys.
    void OpenHostSettings(const std::string& host);
    // The "Settings" dialog for the program's own settings.
    void OpenSettings();
    // The Host Settings dialog's Test: sends one update for `host` set up by `keys` instead of its
    // section, through the one HTTP client once no other update is under way, and writes nothing.
    // `told` hears in plain words what happens: that it waits, if it must, then the outcome with
    // what to do, `finished` true.
    using HostTestTold = std::function<void(const std::string& words, bool finished)>;
    void TestHostSetup(const std::string& host, const HostKeys& keys, HostTestTold told);
    // Stops a test still under way, as when its dialog closes: `told` hears nothing more.
    void CancelHostTest();
    // The Settings dialog's Test: asks the check-IP service at `url` once, through the shared
    // connection once no update or ask is under way, and tells `told` what it found; it keeps and
    // writes nothing. A second call replaces the first. `ipv6`: a service of the IPv6 address.
    void TestCheckIpService(const std::string& url, CheckIpTrial::Told told, bool ipv6 = false);

    // Menus
    // Sends every listed host, held ones too, one after another, as Update Host sends one.
    void UpdateAllNow();

    // Program-wide state
    std::uint8_t ConnectionType = keys::kDialup;
    bool FirstActivationDone = false;
    UpdateState Update;

    // The Debug page, which also writes to the log file with [config] log=1; lstDebug is this.
    LoggedDebugList DebugLog;

    // Both host lists over one store of names.
    HostLists Hosts;

    // The controls, under their designed names.
    HostListView& lstStatusHosts;
    platform::ITextField& txtLastUpdate;
    platform::ITextField& txtPointsTo;
    platform::IImage& imgStatus;
    platform::IImage& imgGreen;
    platform::IImage& imgYellow;
    platform::IImage& imgRed;
    platform::ITextField& txtCurrentIP;
    platform::IButton& cmdUpdate;
    HostListView& lstHosts;
    platform::IButton& cmdAdd;
    platform::IButton& cmdEdit;
    platform::IButton& cmdDelete;
    platform::IDebugList& lstDebug;

    // Components owned by the window, in the order they are built.
    std::unique_ptr<TOvInternetDetect> OvInternetDetect1;
    std::unique_ptr<platform::ITimer> IPTimer;
    std::unique_ptr<THttpClient> HTTP;
    std::unique_ptr<PublicAddressCheck> PublicAddress;
    std::unique_ptr<PublicAddressCheck> PublicAddress6;
    // The Settings dialog's ask of a check-IP service, apart from the cycle's.
    std::unique_ptr<CheckIpTrial> PublicAddressTrial;
    // Asks the name servers after a confirmed update; none without the platform's queries.
    std::unique_ptr<PublishedCheck> Published;
    std::unique_ptr<platform::ITimer> StatusTimer;
    std::unique_ptr<TNotificationIcon> SysTray;
    // Keeps the extra ticks of change notices to one in any second.
    std::unique_ptr<ChangeTickPacer> ChangeTicks;
    // The notification icon's menu and the host lists' context menus; none where the platform
    // makes no menus.
    std::unique_ptr<WindowMenus> Menus;

    // Open from FormCreate to FormDestroy.
    std::unique_ptr<quorvik::SettingsFile> SettingsFile;
    std::unique_ptr<PasswordStore> Passwords;
    std::unique_ptr<UpdateExchange> Exchange;

    bool IsListedHost(const std::string& name) const;

    // The IPv6 address that the last tick found: the public one from checkip6= where it is set up
    // (cable/DSL), else the machine's, or the dial-up link's; empty when there is none. Nothing is
    // sent for it yet.
    const std::string& CurrentAddress6() const { return currentAddress6_; }

private:
    void BindHandlers();
    // Logs a settings write that failed during an update attempt; the attempt ends there.
    void ReportSettingsFailure(const SettingsError& error);
    // The tick's work up to the walk; the host that is due, if any.
    std::optional<std::string> RefreshAddressAndFindDueHost();
    // The first host in list order whose address is out of date, or none.
    std::optional<std::string> FirstDueHost(const std::string& current);
    // Whether the host is to be updated now for the current address. `serviceUsable`: the
    // update service of hosts that name none of their own can be used.
    bool IsDue(std::string_view host, const std::string& current, bool serviceUsable);
    // The same for a host with an "ipv6" key: due when a family it asks for, and whose current
    // address is known, differs from what the provider confirmed.
    bool IsDueForFamilies(const std::string& host, const std::string& current, bool serviceUsable);
    // What both ask once the host is out of date: whether its protocol's rule, a hold, a retry
    // wait or the want of a public IPv4 address (`sendsIpv4`) keeps it back.
    bool IsDueUnlessSettled(const std::string& host, const std::string& current, bool triedForCurrent,
                            bool serviceUsable, bool sendsIpv4);
    // The notification icon's tip: the current address, and the IPv6 one beside it after a blank
    // while a host asks for IPv6 (AddressTipText); then the count of hosts not up to date.
    std::string TipText();
    std::string AddressTipText();
    // Writes "lasttried" for the families that the attempt is for ("lasttried6" for IPv6).
    void WriteLastTried(const std::string& host);
    // Whether the host's "refresh" sends it again now; keeps a refresh still to come for the walk.
    // `sendsIpv4`: the host is sent its IPv4 address, which must then be one that it can be sent.
    bool RefreshIsDue(const std::string& host, const std::string& current, bool serviceUsable, bool sendsIpv4 = true);
    // Whether the "service" key can be used (or is absent); says once why not.
    bool ServiceUsable();
    // Whether the host would be sent to the placeholder service, which nobody answers.
    bool GoesToPlaceholder(const std::string& host);
    static std::string NotSetUpLine(const std::string& host);
    // In cable/DSL mode with a check-IP service set up (for IPv4, IPv6 or both): lets each ask
    // when an ask is due.
    void AskPublicAddress();
    // Sends a host whose name servers did not agree once more, as a tick would send a due host;
    // false when no update can start now.
    bool ResendUnpublished(const std::string& host);
    // Whether nothing uses the shared connection: no update, no ask of a check-IP service.
    bool ConnectionFree() const;
    // Sends the Settings dialog's ask once the connection is free.
    void SendWaitingTrial();
    // Keeps how the host's attempt ended for its tooltip, and shows the notification that it
    // calls for with [config] notify=1.
    void HostEnded(const std::string& host, ExchangeEnding::Kind ending, const std::string& words);
    // "n of m hosts not up to date" while a listed host has a provider and n > 0; empty otherwise.
    std::string NotUpToDateCount();
    // Starts or stops the log file as [config] log says.
    void ApplyLogSetting();
    // With [config] watch=1: lists the sections that another program added to the file, and drops
    // those it removed, whenever the file has changed since the last look.
    void FollowHandEditedSections();
    // The exchange whose request the HTTP client carries: the host test's while it holds the
    // client, else the update cycle's.
    UpdateExchange* ClientExchange();
    // Starts the host test that waits, when no update is under way; false when it must go on waiting.
    bool StartWaitingHostTest();
    void HostTestEnded(const ExchangeEnding& ending);
    void CreateMenus();
    // Starts the next host of Update All Now once the client is free; true while Update All Now
    // has hosts still to send or has just sent one.
    bool SendNextOfUpdateAll();

    MainWindowServices services_;
    platform::SystemSteadyClock systemSteadyClock_;
    platform::SystemUtcClock systemUtcClock_;
    // The walk under way: the UTC moment it started, and the first refresh it found still to come.
    std::chrono::seconds walkUtcNow_{0};
    std::optional<std::chrono::seconds> firstRefreshDue_;
    // The address that the update cycle holds as current, as its last tick found it: updates are
    // sent for it and replies read against it; txtCurrentIP shows it, and the status light
    // compares the confirmed address with what that field shows.
    std::string currentAddress_;
    std::string currentAddress6_;
    CurrentIpv6Reading hostIpv6_;
    std::string checkIpUrl_;         // as the last tick read it; empty: the machine's own name
    std::string checkIp6Url_;        // the same for the IPv6 address
    std::string serviceProblemSaid_; // the "service" value whose problem the Debug page was told
    NothingDueMemo nothingDue_;
    std::optional<std::uint64_t> watchedVersion_; // of the file when its sections were last followed
    OncePerHost ipv6WaitSaid_;                    // hosts told to wait for an IPv6 address
    bool placeholderService_ = false;             // the walk under way found the placeholder service
    OncePerHost notSetUpSaid_;                    // hosts told that they are not set up
    // The settings file's and the host list's versions that tipShowsIpv6_ was found for.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> tipVersions_;
    bool tipShowsIpv6_ = false;
    // The Host Settings dialog's Test: made at the first test, kept for the next.
    struct WaitingHostTest {
        std::string host;
        HostKeys keys;
        HostTestTold told;
    };
    std::unique_ptr<HostSetupTest> hostTest_;
    std::optional<WaitingHostTest> waitingTest_; // until no other update is under way
    std::string testedHost_;
    HostTestTold testTold_;                  // of the test under way; empty once told or cancelled
    bool testHoldsClient_ = false;           // from the test's request until the cycle's next one
    bool tellingTest_ = false;               // while its outcome is told
    std::deque<std::string> updateAllQueue_; // Update All Now's hosts still to send
    // How each host's last attempt of the run ended, and when, for its tooltip.
    struct LastEnding {
        ExchangeEnding::Kind ending;
        std::string words;
        std::string when;
    };
    std::map<std::string, LastEnding> lastEndings_;
    FailureNotices failureNotices_;
    // The count of hosts not up to date, kept while the file, the list and the addresses stay.
    std::optional<std::tuple<std::uint64_t, std::uint64_t, std::string, std::string>> countInputs_;
    std::string countText_;
};

} // namespace quorvik
