/*
 * Passes requests to the transport made by the module, which the first Get loads through
 * Transport(). If there is none, FailLater posts a default reply to the main thread. Both paths
 * keep one request at a time, since Get begins with Cancel.
 */
#include "platform/curl/ondemand/OnDemandTransport.h"

#include "platform/curl/ondemand/CurlModuleEntry.h"

namespace quorvik::curl {

OnDemandTransport::OnDemandTransport(platform::IMainThread& mainThread, std::string modulePath)
    : mainThread_(mainThread), modulePath_(std::move(modulePath)) {}

OnDemandTransport::~OnDemandTransport() {
    Cancel();
    transport_.reset();
}

std::string OnDemandTransport::DefaultModulePath() {
    const std::string folder = posix::ProgramModuleFolder();
    return folder.empty() ? std::string() : folder + "/" + kCurlModuleFile;
}

platform::IHttpTransport* OnDemandTransport::Transport() {
    // After a failed load module_ is set and transport_ is null, so this returns null.
    if (transport_ || module_) {
        return transport_.get(); // one attempt per run: a module that failed once is not tried again
    }
    module_.emplace(modulePath_);
    if (auto open = reinterpret_cast<OpenCurlTransport>(module_->Symbol(kCurlModuleEntry))) {
        transport_.reset(open(&mainThread_));
    }
    return transport_.get();
}

void OnDemandTransport::Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) {
    Cancel();
    if (platform::IHttpTransport* transport = Transport()) {
        transport->Get(std::move(request), std::move(done));
    } else {
        FailLater(std::move(done));
    }
}

void OnDemandTransport::FailLater(std::function<void(platform::HttpReply)> done) {
    // Like every reply, later and never inside Get.
    failurePending_ = std::make_shared<bool>(true);
    // The work shares the flag and does not capture this, so it can still run after the transport
    // is gone.
    mainThread_.Post([pending = failurePending_, done = std::move(done)] {
        if (*pending) {
            *pending = false;
            done(platform::HttpReply{});
        }
    });
}

void OnDemandTransport::Cancel() {
    // The queued work keeps its own reference, so the flag must be cleared before this one is
    // dropped; a reset alone would still let done run.
    if (failurePending_) {
        *failurePending_ = false;
        failurePending_.reset();
    }
    if (transport_) {
        transport_->Cancel();
    }
}

} // namespace quorvik::curl
