// footprint_probe --class NAME [--idle SECONDS] [--settle SECONDS] [--smaps COPY] -- PROGRAM ARGS...
//
// Starts PROGRAM and watches the X server for a window of WM_CLASS NAME leaving the root for a
// tray host's socket: the moment the tray embeds the program's icon (startup_ms), and for the
// program's own window of that class to be shown, which comes when start-up has read the settings
// and filled the host lists (ready_ms, from exec to whichever of the two came later). With --idle it then lets the
// program settle, and counts the CPU time it uses over SECONDS, the times it woke and its
// resident memory, peak and at the end (--smaps keeps a copy of its /proc/<pid>/smaps at the end).
// Prints one line of "key=value" fields, then ends the program.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string windowClass;
    double idleSeconds = 0;
    double settleSeconds = 2;
    std::string smapsCopy;
    std::vector<char*> command;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 < argc) {
            options.command.assign(argv + i + 1, argv + argc);
            options.command.push_back(nullptr);
            break;
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        if (arg == "--class") {
            options.windowClass = argv[++i];
        } else if (arg == "--idle") {
            options.idleSeconds = std::atof(argv[++i]);
        } else if (arg == "--settle") {
            options.settleSeconds = std::atof(argv[++i]);
        } else if (arg == "--smaps") {
            options.smapsCopy = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.windowClass.empty() || options.command.empty()) {
        return std::nullopt;
    }
    return options;
}

// WM_CLASS holds two zero-terminated names, instance and class; either may match.
bool HasClass(xcb_connection_t* x, xcb_window_t window, const std::string& wanted) {
    auto cookie = xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    if (reply == nullptr) {
        return false;
    }
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    bool found = false;
    for (int start = 0; start < length;) {
        const std::string name(value + start, strnlen(value + start, static_cast<std::size_t>(length - start)));
        found = found || strcasecmp(name.c_str(), wanted.c_str()) == 0;
        start += static_cast<int>(name.size()) + 1;
    }
    std::free(reply);
    return found;
}

// A window at least this wide is a program's window, not its tray icon.
constexpr int kWindowWidth = 100;

bool IsWide(xcb_connection_t* x, xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    const bool wide = geometry != nullptr && geometry->width >= kWindowWidth;
    std::free(geometry);
    return wide;
}

// When the tray host took a window of the class away from the root (the icon is in the tray), and
// when a wide window of the class was first mapped: the program shows its window once start-up
// has done its work, so that is when it is ready.
struct StartUpMoments {
    std::optional<Clock::time_point> embedded;
    std::optional<Clock::time_point> windowShown;
};

// Waits for both moments, or for the icon alone when the program shows no window by the deadline;
// no embedded moment on time-out or when the program ends first.
StartUpMoments WaitForStartUp(xcb_connection_t* x, xcb_window_t root, const std::string& windowClass, pid_t pid,
                              Clock::time_point deadline) {
    StartUpMoments moments;
    const int fd = xcb_get_file_descriptor(x);
    while (Clock::now() < deadline && !(moments.embedded && moments.windowShown)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            const int type = event->response_type & 0x7F;
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!moments.embedded && type == XCB_REPARENT_NOTIFY && reparent->parent != root &&
                HasClass(x, reparent->window, windowClass)) {
                moments.embedded = Clock::now();
            } else if (!moments.windowShown && type == XCB_MAP_NOTIFY && HasClass(x, map->window, windowClass) &&
                       IsWide(x, map->window)) {
                moments.windowShown = Clock::now();
            }
            std::free(event);
        }
        if (xcb_connection_has_error(x) || ::waitpid(pid, nullptr, WNOHANG) == pid) {
            return {};
        }
        pollfd entry{fd, POLLIN, 0};
        ::poll(&entry, 1, 20);
    }
    return moments;
}

// User plus system time, in seconds, from /proc/<pid>/stat: every thread's, those that ended
// included, but only in clock ticks.
double TickCpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold blanks: the fields that follow start after its closing parenthesis.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            utime = std::stoull(field);
        } else if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time on a processor, in seconds, summed over the threads that run now, to the nanosecond: the
// idle figure is a few hundredths of a second, which clock ticks cannot tell apart.
double CpuSeconds(pid_t pid) {
    unsigned long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream file(task.path() / "schedstat");
        unsigned long long onCpuNs = 0;
        if (file >> onCpuNs) {
            total += onCpuNs;
        }
    }
    return static_cast<double>(total) / 1e9;
}

// How often each thread that runs now went to sleep of its own accord (voluntary context
// switches): one for each time something woke it, whatever it was.
std::map<std::string, unsigned long long> WakeUps(pid_t pid) {
    std::map<std::string, unsigned long long> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream file(task.path() / "status");
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                threads[task.path().filename().string()] = std::stoull(line.substr(line.find(':') + 1));
            }
        }
    }
    return threads;
}

// The wake-ups between two counts, of the threads in both: Qt's pooled threads end after a while
// of idleness, and their counts would otherwise go with them.
unsigned long long WakeUpsBetween(const std::map<std::string, unsigned long long>& before,
                                  const std::map<std::string, unsigned long long>& after) {
    unsigned long long total = 0;
    for (const auto& [thread, count] : after) {
        const auto earlier = before.find(thread);
        total += count - (earlier == before.end() ? 0 : earlier->second);
    }
    return total;
}

long StatusKilobytes(pid_t pid, const std::string& key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::atol(line.c_str() + key.size() + 1);
        }
    }
    return -1;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: footprint_probe --class NAME [--idle SECONDS] [--settle SECONDS] [--smaps COPY] -- PROGRAM...\n");
        return 2;
    }
    int screenIndex = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenIndex);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "footprint_probe: no X server at DISPLAY\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenIndex; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, options->command[0], nullptr, nullptr, options->command.data(), environ) != 0) {
        std::fprintf(stderr, "footprint_probe: cannot start %s\n", options->command[0]);
        return 2;
    }
    const StartUpMoments moments = WaitForStartUp(x, root, options->windowClass, pid, start + std::chrono::seconds(30));
    if (!moments.embedded) {
        std::fprintf(stderr, "footprint_probe: no window of class %s was embedded\n", options->windowClass.c_str());
        Stop(pid);
        return 1;
    }
    const auto since = [start](Clock::time_point moment) {
        return std::chrono::duration<double, std::milli>(moment - start).count();
    };
    std::printf("startup_ms=%.1f", since(*moments.embedded));
    if (moments.windowShown) {
        std::printf(" ready_ms=%.1f", since(std::max(*moments.embedded, *moments.windowShown)));
    }
    if (options->idleSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(options->settleSeconds));
        const double cpuBefore = CpuSeconds(pid);
        const double ticksBefore = TickCpuSeconds(pid);
        const auto wakeUpsBefore = WakeUps(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(options->idleSeconds));
        const double cpuAfter = CpuSeconds(pid);
        const double ticksAfter = TickCpuSeconds(pid);
        const auto wakeUpsAfter = WakeUps(pid);
        std::printf(" idle_s=%.0f cpu_s=%.4f tick_cpu_s=%.2f wake_ups=%llu peak_rss_kb=%ld rss_kb=%ld",
                    options->idleSeconds, cpuAfter - cpuBefore, ticksAfter - ticksBefore,
                    WakeUpsBetween(wakeUpsBefore, wakeUpsAfter), StatusKilobytes(pid, "VmHWM"),
                    StatusKilobytes(pid, "VmRSS"));
        if (!options->smapsCopy.empty()) {
            // Where the resident memory lies, mapping by mapping, for run.sh to sum by file.
            std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
            std::ofstream(options->smapsCopy) << smaps.rdbuf();
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    Stop(pid);
    xcb_disconnect(x);
    return 0;
}
