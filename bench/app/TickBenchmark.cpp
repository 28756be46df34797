// One update-cycle tick with no host due, on a real settings file on disk: the idle tick, where
// neither the file nor the address changed since the last walk found nothing due (one look at the
// file, no walk), and the walk itself, made at every tick by an address that moves between two
// that no host is due for (each host's "pointsto" is one of them, its "lasttried" the other).
// Besides the time it reports the settings file's size and the process's resident memory (now and
// at its peak, from /proc/self/status) once the window holds the file. The peak is the process's
// own, so run one host count per process to read it for that count (bench/app/scale.sh does).

#include "support/FakeWindowEnvironment.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quorvik::test {
namespace {

// A figure of /proc/self/status, in bytes; 0 where there is none.
double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1)) * 1024;
        }
    }
    return 0;
}

class UpToDateWindow : public test::FakeWindowEnvironment {
public:
    explicit UpToDateWindow(int hosts, const std::string& lastTried = "10.0.0.7") {
        std::ofstream file(folder_.PathOf("quorvik.INI"), std::ios::binary);
        file << "[config]\r\nconnection=1\r\n";
        for (int i = 0; i < hosts; ++i) {
            file << "[host" << i << "]\r\npassword=pw\r\nlasttried=" << lastTried
                 << "\r\nlastupdate=Mar 5 2003 14:07\r\n"
                 << "pointsto=10.0.0.7\r\n";
        }
        fileBytes = static_cast<double>(file.tellp());
        file.close();
        SetAddress("10.0.0.7");
        window = std::make_unique<TfrmQuorvik>(Services(folder_.PathOf("quorvik.INI"), "http://update.test"));
    }
    ~UpToDateWindow() { window.reset(); }

    std::unique_ptr<TfrmQuorvik> window;
    double fileBytes = 0;

private:
    test::TempFolder folder_{"tick"};
};

// The recording stand-ins would otherwise grow with every tick.
void ForgetRecords(UpToDateWindow& subject) {
    subject.trayShell.calls.clear();
    subject.journal.clear();
    subject.hostAddresses.askedNames.clear();
    subject.fileVersion.asked.clear();
}

void Report(benchmark::State& state, const UpToDateWindow& subject) {
    if (!subject.http.requests.empty()) {
        state.SkipWithError("a host was due");
    }
    state.SetComplexityN(state.range(0));
    state.counters["file_MB"] = subject.fileBytes / 1e6;
    state.counters["rss_MB"] = StatusBytes("VmRSS") / 1e6;
    state.counters["peak_rss_MB"] = StatusBytes("VmHWM") / 1e6;
    state.counters["per_host"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TickWithNoHostDue(benchmark::State& state) {
    UpToDateWindow subject(static_cast<int>(state.range(0)));
    subject.window->IPTimerTimer(); // the first read parses the file, the first walk finds nothing due
    for (auto _ : state) {
        subject.window->IPTimerTimer();
        ForgetRecords(subject);
    }
    Report(state, subject);
}
BENCHMARK(BM_TickWithNoHostDue)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void BM_WalkWithNoHostDue(benchmark::State& state) {
    UpToDateWindow subject(static_cast<int>(state.range(0)), "10.0.0.8");
    subject.window->IPTimerTimer();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        subject.SetAddress(other ? "10.0.0.8" : "10.0.0.7");
        subject.window->IPTimerTimer();
        ForgetRecords(subject);
    }
    Report(state, subject);
}
BENCHMARK(BM_WalkWithNoHostDue)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvik::test
