// SIGKILL the real quorvik, many times over, while it records update attempts in its settings file,
// and check after every kill that the file is whole: every line as it was or with the key's new
// value, and the keys of each host written in their order.
//
// The program writes at most three times a second (one host per tick: "lasttried", "lastupdate",
// then "pointsto" once the service has answered), too seldom for kills at random moments to land
// inside a write. So each kill is aimed: the test watches the folder, and once the program creates
// the temporary file of a chosen write it waits a random part of how long a write takes here, then
// kills. Some kills land before the data is complete, some between the data and the rename, some
// after.
//
// The program runs in network, host-name and mount namespaces of the test's own: its host name
// resolves to a known address, and the update service it was built for is a scripted one on
// 127.0.0.1 that confirms every update at once.

#include "support/ScriptedHttpServer.h"
#include "support/TempFolder.h"

#include "http/HttpUrl.h"
#include "platform/posix/PosixFileStore.h"
#include "settings/SettingsFile.h"
#include "update/UpdateServiceBase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int hostCount = 1000;
constexpr int killCount = 16;
constexpr auto overallBound = 45s;
const std::string currentAddress = "10.0.0.7";
const std::string oldAddress = "10.0.0.1";
const std::string oldLastUpdate = "Mar 5 2003 14:07";

std::string HostName(int i) {
    return "host" + std::to_string(i) + ".dyn.example";
}

std::string InitialSettings() {
    std::string text = "[config]\r\nconnection=1\r\n";
    for (int i = 0; i < hostCount; ++i) {
        text += "[" + HostName(i) + "]\r\npassword=pw" + std::to_string(i) + "\r\nlasttried=" + oldAddress +
                "\r\nlastupdate=" + oldLastUpdate + "\r\npointsto=" + oldAddress + "\r\n";
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// Runs ip's commands as one batch, in the test's own network namespace.
bool Ip(const std::string& commands) {
    FILE* ip = ::popen("ip -batch -", "w");
    if (ip == nullptr) {
        return false;
    }
    std::fputs(commands.c_str(), ip);
    return ::pclose(ip) == 0;
}

// Moves this process into namespaces of its own, where the machine is called quorvik-kill and
// resolves to the current address, and the service's name (if it is one) to 127.0.0.1. Empty
// when it worked, otherwise why not.
std::string EnterPrivateMachine(const fs::path& folder, const std::string& serviceHost) {
    if (::geteuid() != 0) {
        return "needs root for its own namespaces";
    }
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWUTS) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private mounts: ") + std::strerror(errno);
    }
    const std::string name = "quorvik-kill";
    std::ofstream(folder / "hosts") << "127.0.0.1 localhost\n"
                                    << currentAddress << " " << name << "\n"
                                    << "127.0.0.1 " << serviceHost << "\n";
    std::ofstream(folder / "nsswitch.conf") << "hosts: files\n";
    if (::sethostname(name.c_str(), name.size()) != 0 ||
        ::mount((folder / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount((folder / "nsswitch.conf").c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0) {
        return std::string("host name or resolver files: ") + std::strerror(errno);
    }
    if (!BringLoopbackUp()) {
        return "cannot bring the loopback interface up";
    }
    return {};
}

// Reports the creation of each temporary settings file and each rename onto the settings file.
class FolderWatch {
public:
    enum class Event { TempCreated, Renamed };

    explicit FolderWatch(const fs::path& folder, std::string fileName) : fileName_(std::move(fileName)) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(fd_); }

    std::optional<Event> Next(Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            if (!pending_.empty()) {
                const Event event = pending_.front();
                pending_.erase(pending_.begin());
                return event;
            }
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                std::this_thread::sleep_for(50us);
                continue;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                if ((event->mask & IN_CREATE) && name.starts_with("." + fileName_ + ".") && name.ends_with(".tmp")) {
                    pending_.push_back(Event::TempCreated);
                } else if ((event->mask & IN_MOVED_TO) && name == fileName_) {
                    pending_.push_back(Event::Renamed);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return std::nullopt;
    }

private:
    int fd_ = -1;
    std::string fileName_;
    std::vector<Event> pending_;
};

class KillDuringWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto service = ParseHttpUrl(UpdateServiceBase);
        if (!service || service->scheme != "http") {
            GTEST_SKIP() << "the build's update service is not plain HTTP, so no scripted service can stand in";
        }
        servicePort_ = service->port.empty() ? 80 : std::stoi(service->port);
        serviceHost_ = service->host;
        if (const std::string why = EnterPrivateMachine(folder_, service->host); !why.empty()) {
            GTEST_SKIP() << why;
        }
        fs::create_directories(folder_ / "app");
        for (const char* name : {"config", "data", "cache", "runtime"}) {
            fs::create_directories(folder_ / name);
        }
        // The settings file lies beside the executable, so the program runs from a copy of its own.
        executable_ = folder_ / "app" / "quorvik";
        std::error_code linked;
        fs::create_hard_link(QUORVIK_EXECUTABLE, executable_, linked);
        if (linked) {
            fs::copy_file(QUORVIK_EXECUTABLE, executable_);
        }
        settingsPath_ = folder_ / "app" / "quorvik.INI";
        std::ofstream(settingsPath_, std::ios::binary) << InitialSettings();
    }
    // As `asUser` (0: as the test itself), from the fixture's copy of the program.
    pid_t Start(uid_t asUser = 0) {
        std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen",
                                           "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                           "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                           "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                           "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
                                           "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                           "HOME=" + folder_.string(),
                                           "PATH=/usr/bin:/bin"};
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            variables.push_back(std::string("ASAN_OPTIONS=") + asan);
        }
        std::vector<char*> env;
        for (auto& variable : variables) {
            env.push_back(variable.data());
        }
        env.push_back(nullptr);
        std::string program = executable_.string();
        char* argv[] = {program.data(), nullptr};
        if (asUser != 0) {
            return StartAs(asUser, program, argv, env.data());
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder_ / "quorvik.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0 ? pid : -1;
    }

    // Points the machine's name at the address in the bind-mounted hosts file, in place (the mount
    // shows this very file), at the same length each time so that no reader sees it cut.
    void PointNameAt(const std::string& address) const {
        const std::string text = "127.0.0.1 localhost\n" + address + " quorvik-kill\n127.0.0.1 " + serviceHost_ + "\n";
        const int fd = ::open((folder_ / "hosts").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::write(fd, text.data(), text.size());
            (void)!::ftruncate(fd, static_cast<off_t>(text.size()));
            ::close(fd);
        }
    }

    // A veth link, up, with 10.0.2.1, and the machine's name pointed at loopback only, so that the
    // program takes the link's address as the machine's.
    bool StartVethLink() const {
        PointNameAt("127.0.1.1");
        return Ip("link add veth0 type veth peer name veth1\nlink set veth0 up\nlink set veth1 up\n"
                  "address add 10.0.2.1/24 dev veth0\n");
    }

    struct FloodOutcome {
        std::vector<std::string> requests;
        long long seconds = 0; // from the flood's start to the program's end
    };

    // Three hosts with no address yet; the program started and given 1.5 s to send their first
    // requests, then `step` called every `period` for `length`, then `settle`, then 5 s for the
    // program to send what it still must.
    FloodOutcome RunFlood(std::chrono::milliseconds period, std::chrono::seconds length,
                          const std::function<void(int step)>& step, const std::function<void()>& settle) {
        test::ScriptedHttpServer service({test::ScriptedReply::Http(200, "OK", "1015")},
                                         test::ScriptedHttpServer::Start::Listening, servicePort_);
        std::ofstream(settingsPath_, std::ios::binary | std::ios::trunc)
            << "[config]\nconnection=1\n[alpha]\npassword=a\n[beta]\npassword=b\n[gamma]\npassword=c\n";
        const pid_t pid = Start();
        EXPECT_GT(pid, 0);
        if (pid <= 0) {
            return {};
        }
        std::this_thread::sleep_for(1500ms);
        const auto floodStart = Clock::now();
        const int steps = static_cast<int>(length / period);
        for (int i = 0; i < steps && Clock::now() - floodStart < length; ++i) {
            step(i);
            std::this_thread::sleep_until(floodStart + (i + 1) * period);
        }
        settle();
        std::this_thread::sleep_for(5s);
        FloodOutcome outcome;
        outcome.seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - floodStart).count();
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        outcome.requests = service.Requests();
        return outcome;
    }

    static void ExpectPacedAndSettled(const FloodOutcome& outcome, const std::string& finalAddress) {
        // Three requests for the address before the flood, then at most one a second.
        EXPECT_LE(outcome.requests.size(), static_cast<std::size_t>(3 + outcome.seconds + 1));
        for (const char* host : {"alpha", "beta", "gamma"}) {
            const std::string wanted = std::string("username=") + host + "&password=";
            const auto forFinal =
                std::count_if(outcome.requests.begin(), outcome.requests.end(), [&](const std::string& r) {
                    return r.find(wanted) != std::string::npos &&
                           r.find("IPAddress=" + finalAddress + " ") != std::string::npos;
                });
            EXPECT_EQ(forFinal, 1) << host;
        }
    }

    pid_t StartAs(uid_t user, const std::string& program, char** argv, char** env) {
        const int log = ::open((folder_ / "quorvik.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
                ::_exit(126);
            }
            ::execve(program.c_str(), argv, env);
            ::_exit(127);
        }
        ::close(log);
        return pid;
    }

    // Every line as it was, or a key line with the key's new value; each host's keys written in
    // their order; the whole file read back by the settings reader.
    void ExpectWhole(const std::string& text, int run) {
        const std::vector<std::string> before = Lines(InitialSettings());
        const std::vector<std::string> after = Lines(text);
        ASSERT_EQ(after.size(), before.size()) << "after kill " << run;
        static const std::regex newLastUpdate(R"(lastupdate=\S+ \d{1,2} \d{4} \d{2}\S\d{2}\r)");
        bool triedNew = false, stampedNew = false;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (after[i] == before[i]) {
                if (before[i].starts_with("[")) {
                    triedNew = stampedNew = false;
                }
                continue;
            }
            if (after[i] == "lasttried=" + currentAddress + "\r") {
                triedNew = true;
            } else if (std::regex_match(after[i], newLastUpdate)) {
                EXPECT_TRUE(triedNew) << "line " << i << ": the time of an attempt whose address was not kept";
                stampedNew = true;
            } else if (after[i] == "pointsto=" + currentAddress + "\r") {
                EXPECT_TRUE(triedNew && stampedNew) << "line " << i << ": a confirmation before its attempt";
            } else {
                ADD_FAILURE() << "after kill " << run << ", line " << i << " is neither old nor new: " << after[i];
            }
        }
        posix::PosixFileStore store;
        SettingsFile settings(store, settingsPath_.string());
        EXPECT_EQ(settings.ReadSections().size(), static_cast<std::size_t>(hostCount + 1));
        EXPECT_EQ(settings.ReadString(HostName(hostCount - 1), "password", ""), "pw" + std::to_string(hostCount - 1));
    }

    int LeftoverTemporaries() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "app")) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with(".quorvik.INI.") && name.ends_with(".tmp") ? 1 : 0;
        }
        return count;
    }

    int servicePort_ = 80;
    std::string serviceHost_;
    test::TempFolder temp_{"kill"};
    const fs::path folder_ = temp_.Path();
    fs::path executable_;
    fs::path settingsPath_;
};

TEST_F(KillDuringWritesTest, SettingsFileStaysWholeWhateverMomentTheProgramDies) {
    test::ScriptedHttpServer service({test::ScriptedReply::Http(200, "OK", "1015")},
                                     test::ScriptedHttpServer::Start::Listening, servicePort_);
    std::mt19937 random(std::random_device{}());
    FolderWatch watch(folder_ / "app", "quorvik.INI");
    const auto giveUp = Clock::now() + overallBound;
    auto writeTakes = 1000us; // until measured
    int kills = 0, killedInsideAWrite = 0;

    for (int run = 0; run < killCount && Clock::now() < giveUp; ++run) {
        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        // The first tick comes a second after start; each tick makes two writes, its reply a third.
        const int aimedWrite = std::uniform_int_distribution<int>(1, 5)(random);
        int created = 0;
        Clock::time_point createdAt;
        while (created < aimedWrite) {
            const auto event = watch.Next(Clock::now() + 6s);
            if (!event) {
                break;
            }
            if (*event == FolderWatch::Event::TempCreated) {
                ++created;
                createdAt = Clock::now();
            } else if (created > 0) {
                writeTakes = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - createdAt);
            }
        }
        if (created < aimedWrite) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the program made " << created << " writes in 6 s; its log:\n"
                   << ReadFile(folder_ / "quorvik.log");
        }
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(writeTakes.count() * 3 / 2))(random));
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ++kills;
        const int leftovers = LeftoverTemporaries();
        killedInsideAWrite += leftovers > 0 ? 1 : 0;
        // A dead writer's temporary file is cleared by the next write, so they never pile up.
        EXPECT_LE(leftovers, 1) << "after kill " << run;
        ExpectWhole(ReadFile(settingsPath_), run);
        if (HasFailure()) {
            break;
        }
        while (watch.Next(Clock::now())) {
            // Events of the dead process's last moments are not the next run's.
        }
    }
    std::cout << kills << " kills, " << killedInsideAWrite << " inside a write (a write takes about "
              << writeTakes.count() << " us here)\n";
    EXPECT_GE(kills, 8) << "too few kills within the time allowed";
    EXPECT_GT(killedInsideAWrite, 0) << "no kill landed inside a write: the test did not test what it says";
}

// A quota or `ulimit -f` below the file's size: each write fails halfway. The program must live on
// and refuse the write like any other, leaving the file whole and no temporary file behind.
TEST_F(KillDuringWritesTest, UnderAFileSizeLimitTheProgramLivesOnAndKeepsTheFileWhole) {
    FolderWatch watch(folder_ / "app", "quorvik.INI");
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    const rlimit limit{4096, 4096};
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    int attempts = 0;
    while (attempts < 3) {
        const auto event = watch.Next(Clock::now() + 6s);
        if (!event) {
            break;
        }
        attempts += *event == FolderWatch::Event::TempCreated ? 1 : 0;
    }
    std::this_thread::sleep_for(200ms);
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(attempts, 3) << ReadFile(folder_ / "quorvik.log");
    EXPECT_EQ(ended, 0) << "the program ended" << (WIFSIGNALED(status) ? ", by signal " : ", with status ")
                        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    EXPECT_EQ(ReadFile(settingsPath_), InitialSettings());
    EXPECT_EQ(LeftoverTemporaries(), 0);
}

// Floods of changes against a service that confirms every update at once, each as a user with bad
// luck meets it: no more requests in all than the once-a-second cycle allows, and once the address
// settles, exactly one request for it per host.

// The hosts file rewritten in bursts of three writes 2 ms apart, one burst every 16 ms, the
// machine's address flapping with each write: each burst settles long enough to be answered.
TEST_F(KillDuringWritesTest, AFlappingHostsFileSendsNoMoreThanOneRequestASecond) {
    int writes = 0;
    const FloodOutcome outcome = RunFlood(
        2ms, 8s,
        [&](int step) {
            if (step % 8 < 3) {
                PointNameAt(writes++ % 2 ? "10.0.0.8" : "10.0.0.6");
            }
        },
        [&] { PointNameAt("10.0.0.9"); });
    ExpectPacedAndSettled(outcome, "10.0.0.9");
}

// The name resolving to loopback only, so that the interface's address stands in: the address on
// a veth link moved every 12 ms (the old one removed, a new one added).
TEST_F(KillDuringWritesTest, AnAddressMovingOnALinkSendsNoMoreThanOneRequestASecond) {
    ASSERT_TRUE(StartVethLink());
    std::string current = "10.0.2.1";
    const auto moveTo = [&](const std::string& address) {
        Ip("address del " + current + "/24 dev veth0\naddress add " + address + "/24 dev veth0\n");
        current = address;
    };
    const FloodOutcome outcome = RunFlood(
        12ms, 5s, [&](int step) { moveTo(step % 2 ? "10.0.2.2" : "10.0.2.3"); }, [&] { moveTo("10.0.2.9"); });
    ExpectPacedAndSettled(outcome, "10.0.2.9");
}

// An IPv6 address moved on the same link every 12 ms while its IPv4 address stays: the notices go
// through the same pacing, and nothing is sent for them; the IPv4 address moved at the end is sent
// once per host, as after a quiet link.
TEST_F(KillDuringWritesTest, AMovingIpv6AddressSendsNothingAndHoldsNothingBack) {
    ASSERT_TRUE(StartVethLink());
    std::string current = "2001:db8:2::1";
    ASSERT_TRUE(Ip("address add " + current + "/64 dev veth0 nodad\n"));
    const auto moveTo = [&](const std::string& address) {
        Ip("address del " + current + "/64 dev veth0\naddress add " + address + "/64 dev veth0 nodad\n");
        current = address;
    };
    const FloodOutcome outcome = RunFlood(
        12ms, 5s, [&](int step) { moveTo(step % 2 ? "2001:db8:2::2" : "2001:db8:2::3"); },
        [&] { Ip("address del 10.0.2.1/24 dev veth0\naddress add 10.0.2.9/24 dev veth0\n"); });
    EXPECT_EQ(outcome.requests.size(), 6u);
    ExpectPacedAndSettled(outcome, "10.0.2.9");
}

// The same link going down and up every 30 ms, its address coming and going with it; it settles up,
// with an address of its own.
TEST_F(KillDuringWritesTest, ALinkGoingDownAndUpSendsNoMoreThanOneRequestASecond) {
    ASSERT_TRUE(StartVethLink());
    const FloodOutcome outcome = RunFlood(
        15ms, 5s, [&](int step) { Ip(step % 2 ? "link set veth0 up\n" : "link set veth0 down\n"); },
        [&] { Ip("link set veth0 up\naddress del 10.0.2.1/24 dev veth0\naddress add 10.0.2.9/24 dev veth0\n"); });
    ExpectPacedAndSettled(outcome, "10.0.2.9");
}

// TERM, HUP and INT, sent while an update is in flight or while the settings file is being
// rewritten in place: the program ends as closing its window ends it, after the write has
// finished. The file then holds exactly what the attempt wrote, the lock and the socket are gone,
// and the exit status is 0 for TERM and HUP.
struct StopCase {
    const char* name;
    int signal;
    bool inPlace; // the folder refuses new files, so the file is rewritten in place
    int status;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

// A host that is due, with a longer address than the new one, so that a rewrite cut short would
// leave the old text's tail; then hosts that are up to date, enough to make a write take a while.
const std::string longOldAddress = "192.0.2.100";
constexpr int upToDateHosts = 40000;

std::string StopSettings(const std::string& lastUpdate) {
    std::string text = "[config]\nconnection=1\n[alpha]\npassword=pw\nlasttried=" +
                       (lastUpdate.empty() ? longOldAddress : currentAddress) +
                       "\nlastupdate=" + (lastUpdate.empty() ? oldLastUpdate : lastUpdate) +
                       "\npointsto=" + longOldAddress + "\n";
    for (int i = 0; i < upToDateHosts; ++i) {
        text += "[" + HostName(i) + "]\npassword=pw\npointsto=" + currentAddress + "\n";
    }
    return text;
}

class StopSignalTest : public KillDuringWritesTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignalTest, EndsAfterTheWriteWithNothingLeftBehind) {
    const StopCase& c = GetParam();
    test::ScriptedHttpServer service({{"", test::ScriptedReply::Then::Hold}},
                                     test::ScriptedHttpServer::Start::Listening, servicePort_);
    std::ofstream(settingsPath_, std::ios::binary | std::ios::trunc) << StopSettings("");
    const fs::path runtime = folder_ / "runtime";
    ::chmod(runtime.c_str(), 0700);
    uid_t user = 0;
    if (c.inPlace) {
        // An ordinary user, who may write the file but not the folder that holds it.
        user = 65534;
        for (const char* name : {"config", "data", "cache", "runtime"}) {
            ASSERT_EQ(::chown((folder_ / name).c_str(), user, user), 0);
        }
        ASSERT_EQ(::chown(settingsPath_.c_str(), user, user), 0);
        ::chmod(folder_.c_str(), 0755);
        ::chmod((folder_ / "app").c_str(), 0755);
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, settingsPath_.c_str(), IN_MODIFY), 0);
    const pid_t pid = Start(user);
    ASSERT_GT(pid, 0);

    bool landed = false;
    if (c.inPlace) {
        // The first bytes of the rewrite are in the file: the signal lands inside the write.
        pollfd ready{watch, POLLIN, 0};
        landed = ::poll(&ready, 1, 6000) == 1;
    } else {
        const auto deadline = Clock::now() + 6s;
        while (service.Requests().empty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        landed = !service.Requests().empty();
    }
    ::kill(pid, c.signal);
    ::close(watch);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && ended == 0; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG);
        std::this_thread::sleep_for(100ms);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(landed) << "the program never got that far; its log:\n" << ReadFile(folder_ / "quorvik.log");
    ASSERT_EQ(ended, pid) << "the program did not end within 10 s";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);

    const std::string text = ReadFile(settingsPath_);
    std::smatch stamp;
    static const std::regex newLastUpdate(R"(\[alpha\]\npassword=pw\nlasttried=\S+\nlastupdate=([^\n]+)\n)");
    ASSERT_TRUE(std::regex_search(text, stamp, newLastUpdate)) << text.substr(0, 200);
    EXPECT_NE(stamp[1].str(), oldLastUpdate);
    EXPECT_TRUE(text == StopSettings(stamp[1].str())) << "the file is not the attempt's, byte for byte";
    EXPECT_TRUE(fs::is_empty(runtime)) << "the lock or the socket stays behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopCase{"TermDuringAnUpdate", SIGTERM, false, 0},
                                           StopCase{"HupDuringAnUpdate", SIGHUP, false, 0},
                                           StopCase{"IntDuringAnUpdate", SIGINT, false, 130},
                                           StopCase{"TermDuringAnInPlaceWrite", SIGTERM, true, 0},
                                           StopCase{"HupDuringAnInPlaceWrite", SIGHUP, true, 0},
                                           StopCase{"IntDuringAnInPlaceWrite", SIGINT, true, 130}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
