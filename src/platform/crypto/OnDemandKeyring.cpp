/*
 * Passes reads and writes on to the keyring made by the module, which the first of them loads
 * through Keyring(); without one, the answer is queued on the event loop.
 */
#include "platform/crypto/OnDemandKeyring.h"

#include "platform/crypto/KeyringModuleEntry.h"

#include <QTimer>

namespace quorvik::crypto {

OnDemandKeyring::OnDemandKeyring(std::string modulePath) : modulePath_(std::move(modulePath)) {}

OnDemandKeyring::~OnDemandKeyring() {
    // The keyring goes first, while module_, which holds its code, and context_ still stand.
    keyring_.reset();
}

std::string OnDemandKeyring::DefaultModulePath() {
    const std::string folder = posix::ProgramModuleFolder();
    return folder.empty() ? std::string() : folder + "/" + kKeyringModuleFile;
}

IKeyring* OnDemandKeyring::Keyring() {
    // A set module_ beside a null keyring_ records a failed attempt, so later calls get null at
    // once.
    if (keyring_ || module_) {
        return keyring_.get(); // one attempt per run
    }
    module_.emplace(modulePath_);
    if (auto open = reinterpret_cast<OpenDesktopKeyring>(module_->Symbol(kKeyringModuleEntry))) {
        keyring_.reset(open());
    }
    return keyring_.get();
}

void OnDemandKeyring::Read(ReadDone done) {
    if (IKeyring* keyring = Keyring()) {
        keyring->Read(std::move(done));
        return;
    }
    // Answers come from the event loop, never inside the call that asked.
    QTimer::singleShot(0, &context_, [done = std::move(done)] { done(ReadOutcome::Unavailable, {}); });
}

void OnDemandKeyring::Write(const std::string& secret, WriteDone done) {
    if (IKeyring* keyring = Keyring()) {
        keyring->Write(secret, std::move(done));
        return;
    }
    // False tells the caller that the secret was not stored.
    QTimer::singleShot(0, &context_, [done = std::move(done)] { done(false); });
}

} // namespace quorvik::crypto
