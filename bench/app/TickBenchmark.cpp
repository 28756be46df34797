// One update-cycle tick with no host due: the walk reads "pointsto" of every host from an
// unchanged settings file on disk.

#include "address/ScriptedDialupLink.h"
#include "address/ScriptedHostAddresses.h"
#include "app/TfrmQuorvik.h"
#include "fakes/FakeApplication.h"
#include "fakes/FakeCipher.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeWidgets.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/VirtualClock.h"
#include "platform/posix/FileStore.h"
#include "tray/TrayFakes.h"
#include "update/FakeHttpTransport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quorvik {
namespace {

class UpToDateWindow {
public:
    explicit UpToDateWindow(int hosts) : trayWindows(journal), trayShell(journal), trayApplication(journal) {
        char pattern[] = "/tmp/quorvik-tick-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::ofstream file(folder_ + "/quorvik.INI", std::ios::binary);
        file << "[config]\r\nconnection=1\r\n";
        for (int i = 0; i < hosts; ++i) {
            file << "[host" << i << "]\r\npassword=pw\r\nlasttried=10.0.0.7\r\nlastupdate=Mar 5 2003 14:07\r\n"
                 << "pointsto=10.0.0.7\r\n";
        }
        file.close();
        hostAddresses.resolver[hostAddresses.hostName] = {platform::Ipv4Address{10, 0, 0, 7}};
        window = std::make_unique<TfrmQuorvik>(MainWindowServices{
            controls.Controls(),
            application,
            dialogs,
            wallClock,
            clock,
            files,
            cipher,
            folder_ + "/quorvik.INI",
            dialup,
            hostAddresses,
            http,
            platform::TrayPlatform{trayShell, trayWindows, trayInput, fileVersion, application, trayApplication},
            {},
            "http://update.test"});
    }
    ~UpToDateWindow() {
        window.reset();
        std::filesystem::remove_all(folder_);
    }

    fakes::VirtualClock clock;
    fakes::FakeClock wallClock;
    fakes::FakeControls controls;
    fakes::FakeApplication application;
    fakes::ScriptedDialogs dialogs;
    fakes::FakeCipher cipher;
    fakes::FakeHttpTransport http;
    posix::FileStore files;
    addresstest::ScriptedDialupLink dialup;
    addresstest::ScriptedHostAddresses hostAddresses;
    traytest::Journal journal;
    traytest::FakeTrayWindows trayWindows;
    traytest::FakeTrayShell trayShell;
    traytest::FakeTrayInput trayInput;
    traytest::FakeFileVersion fileVersion;
    traytest::FakeTrayApplication trayApplication;
    std::unique_ptr<TfrmQuorvik> window;

private:
    std::string folder_;
};

void BM_TickWithNoHostDue(benchmark::State& state) {
    UpToDateWindow subject(static_cast<int>(state.range(0)));
    subject.window->IPTimerTimer(); // the first read parses the file
    for (auto _ : state) {
        subject.window->IPTimerTimer();
        // The recording stand-in for the notification area would otherwise grow with every tick.
        subject.trayShell.calls.clear();
        subject.journal.clear();
    }
    if (!subject.http.requests.empty()) {
        state.SkipWithError("a host was due");
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_host"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickWithNoHostDue)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvik
