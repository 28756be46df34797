// The loopback HTTP server of the tests as a program of its own, for the scripts (the desktop
// tests, the benchmarks) that cannot hold one in their own process.
//
// It reads its script from standard input, one line each, bytes as hexadecimal digits:
//   reply HEX [held]       the next reply of the script; a held one waits for its release
//   listen ADDRESS PORT    serve the script so far on a loopback address (port 0: any free one)
//   release N              let the N-th reply (counted from 0) go out
// and writes to standard output "listening PORT" once it serves, then one line for each request
// as it arrives: "request NANOSECONDS HEX", the time on the steady clock (CLOCK_MONOTONIC, the
// clock of Python's time.monotonic). The end of its input ends it.

#include "support/ScriptedHttpServer.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvik::test::ScriptedHttpServer;
using quorvik::test::ScriptedReply;

std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) {
            return std::nullopt;
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Lines from the serving threads and from the main one must not interleave.
class Output {
public:
    void Line(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::cout << line << std::endl;
    }

private:
    std::mutex mutex_;
};

int Fail(const std::string& why) {
    std::cerr << "scripted_http_service: " << why << "\n";
    return 2;
}

} // namespace

int main() {
    Output output;
    std::vector<ScriptedReply> script;
    std::unique_ptr<ScriptedHttpServer> server;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "reply") {
            std::string hex, held;
            words >> hex >> held;
            const auto bytes = FromHex(hex);
            if (!bytes) {
                return Fail("not hexadecimal bytes: " + hex);
            }
            ScriptedReply reply{*bytes};
            reply.held = held == "held";
            script.push_back(std::move(reply));
        } else if (command == "listen" && !server) {
            std::string address;
            int port = -1;
            words >> address >> port;
            try {
                server = std::make_unique<ScriptedHttpServer>(
                    script, ScriptedHttpServer::Start::Listening, port, address, [&output](const std::string& request) {
                        const auto now = std::chrono::steady_clock::now().time_since_epoch();
                        output.Line("request " + std::to_string(std::chrono::nanoseconds(now).count()) + " " +
                                    ToHex(request));
                    });
            } catch (const std::exception& error) {
                return Fail(error.what());
            }
            output.Line("listening " + std::to_string(server->Port()));
        } else if (command == "release" && server) {
            std::size_t reply = 0;
            words >> reply;
            server->Release(reply);
        } else if (!command.empty()) {
            return Fail("not understood: " + line);
        }
    }
    return 0;
}
