// The transport that the program links: libcurl comes from its module with the first request.
#include "platform/curl/ondemand/OnDemandTransport.h"

#include "support/QueuedMainThread.h"
#include "support/ScriptedHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using platform::HttpReply;
using platform::HttpTransportResult;

bool Mapped(const std::string& library) {
    return test::ReadWholeFile("/proc/self/maps").find(library) != std::string::npos;
}

std::optional<HttpReply> GetOnce(curl::OnDemandTransport& transport, test::QueuedMainThread& mainThread,
                                 const std::string& url) {
    std::optional<HttpReply> reply;
    platform::HttpRequest request;
    request.url = url;
    transport.Get(request, [&](HttpReply r) { reply = std::move(r); });
    EXPECT_FALSE(reply) << "never inside Get";
    mainThread.PumpUntil([&] { return reply.has_value(); }, 10s);
    return reply;
}

TEST(OnDemandTransport, LoadsLibcurlWithTheFirstRequestAndNotBefore) {
    ASSERT_FALSE(Mapped("libcurl")) << "this test must not link libcurl itself";
    test::QueuedMainThread mainThread;
    test::ScriptedHttpServer server({test::ScriptedReply::Http(200, "OK", "1015")});
    curl::OnDemandTransport transport(mainThread, QUORVIK_CURL_MODULE);
    EXPECT_FALSE(Mapped("libcurl"));

    const std::optional<HttpReply> reply = GetOnce(transport, mainThread, server.Base() + "/cgi-bin/x?a=1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, HttpTransportResult::Replied);
    EXPECT_EQ(reply->body, "1015");
    EXPECT_TRUE(transport.Loaded());
    EXPECT_TRUE(Mapped("libcurl"));
}

TEST(OnDemandTransport, AModuleThatIsMissingOrThatOthersMayChangeFailsEachRequestLater) {
    test::TempFolder folder;
    const std::string writable = folder.PathOf("quorvik-curl.so");
    std::filesystem::copy_file(QUORVIK_CURL_MODULE, writable);
    chmod(writable.c_str(), 0666);
    for (const std::string& path : {folder.PathOf("missing.so"), writable, std::string("quorvik-curl.so")}) {
        SCOPED_TRACE(path);
        test::QueuedMainThread mainThread;
        curl::OnDemandTransport transport(mainThread, path);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::optional<HttpReply> reply = GetOnce(transport, mainThread, "http://127.0.0.1:9/");
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->result, HttpTransportResult::Failed);
        }
        EXPECT_FALSE(transport.Loaded());
    }
}

TEST(OnDemandTransport, ACancelledFailureIsNeverDelivered) {
    test::QueuedMainThread mainThread;
    curl::OnDemandTransport transport(mainThread, "/nonexistent/quorvik-curl.so");
    bool delivered = false;
    transport.Get({}, [&](HttpReply) { delivered = true; });
    transport.Cancel();
    mainThread.PumpUntil([&] { return delivered; }, 200ms);
    EXPECT_FALSE(delivered);
}

TEST(ProgramModuleFolder, IsFoundFromTheProgramsOwnFile) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string folder = posix::ProgramModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(std::filesystem::path(folder).filename(), "quorvik");
    EXPECT_EQ(folder.rfind(self.parent_path().parent_path().string(), 0), 0u) << folder;
}

} // namespace
} // namespace quorvik::test
