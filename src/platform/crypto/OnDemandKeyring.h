#pragma once

#include "platform/crypto/Keyring.h"
#include "platform/posix/ProgramModule.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace quorvik::crypto {

// The desktop keyring, loaded from its module with the first read or write rather than at start:
// its libraries (QtKeychain, libsecret, GIO) are needed only when a password is sealed or opened.
// When the module cannot be loaded, the keyring answers as one that is not there.
class OnDemandKeyring : public IKeyring {
public:
    // modulePath: the module's file; by default the one in the program's module folder.
    explicit OnDemandKeyring(std::string modulePath = DefaultModulePath());
    ~OnDemandKeyring() override;

    void Read(ReadDone done) override;
    void Write(const std::string& secret, WriteDone done) override;

    bool Loaded() const { return keyring_ != nullptr; }
    static std::string DefaultModulePath();

private:
    IKeyring* Keyring();

    std::string modulePath_;
    std::optional<posix::ProgramModule> module_; // outlives the keyring it made
    std::unique_ptr<IKeyring> keyring_;
    QObject context_; // ends the answers of a missing keyring that are still queued when this goes
};

} // namespace quorvik::crypto
