// Asks the system's name-server calls what a test names, through the queries the program uses, and
// prints each answer on a line of its own, for the name-server tests that run it in a namespace
// (or under Wine) beside a DNS stand-in.
//   name_server_probe find HOST | ask ADDRESS HOST A|AAAA ...
#include "platform/ThreadedNameServerQueries.h"
#include "support/QueuedMainThread.h"

#ifdef _WIN32
#include "platform/win32/Win32NameServerCalls.h"
#else
#include "platform/posix/PosixNameServerCalls.h"
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace quorvik;

std::shared_ptr<platform::INameServerCalls> SystemCalls() {
#ifdef _WIN32
    return std::make_shared<win32::Win32NameServerCalls>();
#else
    return std::make_shared<posix::PosixNameServerCalls>();
#endif
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ",") + part;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    test::QueuedMainThread mainThread;
    platform::ThreadedNameServerQueries queries(mainThread, SystemCalls());
    for (int i = 1; i < argc;) {
        const std::string command = argv[i];
        std::optional<std::string> line;
        if (command == "find" && i + 1 < argc) {
            queries.FindZoneServers(argv[i + 1], [&line](platform::ZoneServers zone) {
                std::vector<std::string> servers;
                for (const auto& server : zone.servers) {
                    servers.push_back(server.name + "@" + server.address);
                }
                line = "zone=" + zone.zone + " servers=" + Joined(servers);
            });
            i += 2;
        } else if (command == "ask" && i + 3 < argc) {
            const platform::RecordType type =
                std::string(argv[i + 3]) == "AAAA" ? platform::RecordType::Aaaa : platform::RecordType::A;
            queries.Ask(platform::NameServer{"server", argv[i + 1]}, argv[i + 2], type,
                        [&line](platform::ServerAnswer answer) {
                            line = "answered=" + std::to_string(answer.answered ? 1 : 0) +
                                   " addresses=" + Joined(answer.addresses);
                        });
            i += 4;
        } else {
            std::fprintf(stderr, "usage: name_server_probe find HOST | ask ADDRESS HOST A|AAAA ...\n");
            return 2;
        }
        if (!mainThread.PumpUntil([&line] { return line.has_value(); }, std::chrono::seconds(30))) {
            line = "no answer within 30 seconds";
        }
        std::printf("%s\n", line->c_str());
        std::fflush(stdout);
    }
    return 0;
}
