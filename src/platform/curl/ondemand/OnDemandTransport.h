#pragma once

#include "platform/HttpTransport.h"
#include "platform/MainThread.h"
#include "platform/posix/ProgramModule.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvik::curl {

// The libcurl transport, loaded from its module with the first request rather than at start: the
// libraries that libcurl brings (TLS, Kerberos, LDAP, SSH and the rest) cost memory and start-up
// time that a Quorvik whose hosts are all up to date never needs. When the module cannot be loaded,
// each request ends as failed.
class OnDemandTransport : public platform::IHttpTransport {
public:
    // modulePath: the module's file; by default the one in the program's module folder.
    explicit OnDemandTransport(platform::IMainThread& mainThread, std::string modulePath = DefaultModulePath());
    ~OnDemandTransport() override;
    OnDemandTransport(const OnDemandTransport&) = delete;
    OnDemandTransport& operator=(const OnDemandTransport&) = delete;

    void Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) override;
    void Cancel() override;

    // Whether the module has been loaded (tests and benchmarks ask).
    bool Loaded() const { return transport_ != nullptr; }

    static std::string DefaultModulePath();

private:
    platform::IHttpTransport* Transport();
    void FailLater(std::function<void(platform::HttpReply)> done);

    platform::IMainThread& mainThread_;
    std::string modulePath_;
    std::optional<posix::ProgramModule> module_; // outlives the transport it made
    std::unique_ptr<platform::IHttpTransport> transport_;
    std::shared_ptr<bool> failurePending_;
};

} // namespace quorvik::curl
