// Reading "pointsto" of every host of a large settings file: an unchanged file must cost a stat and
// a lookup per read, a changed one a parse (and, for a file saved as UTF-16 LE, its conversion). Beside it, the section
// index's own lookup against the standard library's hash map with a case-insensitive hash, the simpler choice, which
// the index has to beat to be kept: time per lookup and heap bytes per name.

#include "platform/AsciiText.h"
#include "platform/posix/PosixFileStore.h"
#include "settings/SectionIndex.h"
#include "settings/SettingsFile.h"
#include "support/TempFolder.h"
#include "support/Utf16Bytes.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

class HostFile {
public:
    explicit HostFile(int hosts, bool utf16 = false) : utf16_(utf16) {
        path_ = folder_.PathOf("quorvik.INI");
        for (int i = 0; i < hosts; ++i) {
            names_.push_back("host" + std::to_string(i) + ".example.net");
        }
        Write('1');
    }

    // Rewrites the file in place with another last address digit, so that its stamp changes.
    void Write(char digit) {
        std::ostringstream out;
        out << "[config]\r\nconnection=1\r\n";
        for (const std::string& name : names_) {
            out << "[" << name << "]\r\npassword=qvk1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n"
                << "lasttried=10.0.0." << digit << "\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=10.0.0." << digit
                << "\r\n";
        }
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file << (utf16_ ? quorvik::test::Utf16LeFile(out.str()) : out.str());
    }

    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Names() const { return names_; }

private:
    quorvik::test::TempFolder folder_{"bench"};
    bool utf16_;
    std::string path_;
    std::vector<std::string> names_;
};

void ReadEveryHostOfUnchanged(benchmark::State& state, bool utf16) {
    HostFile file(static_cast<int>(state.range(0)), utf16);
    quorvik::posix::PosixFileStore store;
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

void FirstReadAfterAChange(benchmark::State& state, bool utf16) {
    HostFile file(static_cast<int>(state.range(0)), utf16);
    quorvik::posix::PosixFileStore store;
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

void ReadEveryHostOfAnUnchangedFile(benchmark::State& state) {
    ReadEveryHostOfUnchanged(state, false);
}

void FirstReadAfterTheFileChanged(benchmark::State& state) {
    FirstReadAfterAChange(state, false);
}

// A file saved as UTF-16 LE: converted once after each change, and no read of it costs more.
void ReadEveryHostOfAnUnchangedUtf16File(benchmark::State& state) {
    ReadEveryHostOfUnchanged(state, true);
}

void FirstReadAfterTheUtf16FileChanged(benchmark::State& state) {
    FirstReadAfterAChange(state, true);
}

// The floor that a read of an unchanged file stands on.
void StatAlone(benchmark::State& state) {
    HostFile file(1);
    quorvik::posix::PosixFileStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Stat(file.Path()));
    }
}

// N section names as they stand in a settings file, and the same names in the walk's order and in
// another letter case half of the time, as a reader may give them.
class NameTable {
public:
    explicit NameTable(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "host" + std::to_string(i) + ".example.net";
            begins_.push_back(static_cast<std::uint32_t>(text_.size()));
            sizes_.push_back(static_cast<std::uint32_t>(name.size()));
            text_ += name;
            asked_.push_back(i % 2 == 0 ? name : quorvik::ascii::ToLower(name).replace(0, 4, "HOST"));
        }
        std::shuffle(asked_.begin(), asked_.end(), std::mt19937(7));
    }

    std::string_view NameAt(std::uint32_t position) const {
        return std::string_view(text_).substr(begins_[position], sizes_[position]);
    }
    std::size_t Count() const { return begins_.size(); }
    const std::vector<std::string>& Asked() const { return asked_; }

private:
    std::string text_;
    std::vector<std::uint32_t> begins_;
    std::vector<std::uint32_t> sizes_;
    std::vector<std::string> asked_;
};

struct CaseInsensitiveHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : name) {
            hash = (hash ^ static_cast<unsigned char>(quorvik::ascii::ToLower(c))) * 1099511628211ull;
        }
        return hash;
    }
};

struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return quorvik::ascii::EqualIgnoringCase(a, b); }
};

using StandardIndex = std::unordered_map<std::string, std::uint32_t, CaseInsensitiveHash, CaseInsensitiveEqual>;

std::size_t HeapInUse() {
    return ::mallinfo2().uordblks;
}

template <typename Index, typename Build, typename Find>
void LookUpEveryName(benchmark::State& state, Build build, Find find) {
    const NameTable names(static_cast<int>(state.range(0)));
    const std::size_t heapBefore = HeapInUse();
    const Index index = build(names);
    const std::size_t heapBytes = HeapInUse() - heapBefore;
    for (auto _ : state) {
        for (const std::string& name : names.Asked()) {
            benchmark::DoNotOptimize(find(index, names, name));
        }
    }
    state.counters["per_lookup"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_bytes_per_name"] = static_cast<double>(heapBytes) / static_cast<double>(state.range(0));
}

void SectionIndexLookup(benchmark::State& state) {
    LookUpEveryName<quorvik::SectionIndex>(
        state,
        [](const NameTable& names) {
            quorvik::SectionIndex index;
            const auto nameAt = [&](std::uint32_t position) { return names.NameAt(position); };
            for (std::uint32_t i = 0; i < names.Count(); ++i) {
                index.Add(names.NameAt(i), i, nameAt);
            }
            return index;
        },
        [](const quorvik::SectionIndex& index, const NameTable& names, std::string_view name) {
            return index.Find(name, [&](std::uint32_t position) { return names.NameAt(position); });
        });
}

void UnorderedMapLookup(benchmark::State& state) {
    LookUpEveryName<StandardIndex>(
        state,
        [](const NameTable& names) {
            StandardIndex index;
            for (std::uint32_t i = 0; i < names.Count(); ++i) {
                index.emplace(names.NameAt(i), i);
            }
            return index;
        },
        [](const StandardIndex& index, const NameTable&, std::string_view name) -> std::optional<std::uint32_t> {
            const auto found = index.find(name);
            return found == index.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
        });
}

} // namespace

BENCHMARK(SectionIndexLookup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnorderedMapLookup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StatAlone);
BENCHMARK(ReadEveryHostOfAnUnchangedFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstReadAfterTheFileChanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadEveryHostOfAnUnchangedUtf16File)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstReadAfterTheUtf16FileChanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
