// Reading "pointsto" of every host of a large settings file: an unchanged file must cost a stat and
// a lookup per read, a changed one a parse.

#include "platform/posix/FileStore.h"
#include "settings/SettingsFile.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class HostFile {
public:
    explicit HostFile(int hosts) {
        path_ = folder_.PathOf("quorvik.INI");
        for (int i = 0; i < hosts; ++i) {
            names_.push_back("host" + std::to_string(i) + ".example.net");
        }
        Write('1');
    }

    // Rewrites the file in place with another last address digit, so that its stamp changes.
    void Write(char digit) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << "[config]\r\nconnection=1\r\n";
        for (const std::string& name : names_) {
            out << "[" << name << "]\r\npassword=qvk1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n"
                << "lasttried=10.0.0." << digit << "\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=10.0.0." << digit
                << "\r\n";
        }
    }

    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Names() const { return names_; }

private:
    quorvik::test::TempFolder folder_{"bench"};
    std::string path_;
    std::vector<std::string> names_;
};

void ReadEveryHostOfAnUnchangedFile(benchmark::State& state) {
    HostFile file(static_cast<int>(state.range(0)));
    quorvik::posix::FileStore store;
    quorvik::SettingsFile settings(store, file.Path());
    settings.ReadString("config", "connection", "");
    for (auto _ : state) {
        for (const std::string& name : file.Names()) {
            benchmark::DoNotOptimize(settings.ReadString(name, "pointsto", "nada"));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_read"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FirstReadAfterTheFileChanged(benchmark::State& state) {
    HostFile file(static_cast<int>(state.range(0)));
    quorvik::posix::FileStore store;
    quorvik::SettingsFile settings(store, file.Path());
    const std::string& last = file.Names().back();
    char digit = '1';
    for (auto _ : state) {
        state.PauseTiming();
        digit = digit == '1' ? '2' : '1';
        file.Write(digit);
        state.ResumeTiming();
        benchmark::DoNotOptimize(settings.ReadString(last, "pointsto", "nada"));
    }
    state.counters["per_host"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor that a read of an unchanged file stands on.
void StatAlone(benchmark::State& state) {
    HostFile file(1);
    quorvik::posix::FileStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Stat(file.Path()));
    }
}

} // namespace

BENCHMARK(StatAlone);
BENCHMARK(ReadEveryHostOfAnUnchangedFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstReadAfterTheFileChanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
