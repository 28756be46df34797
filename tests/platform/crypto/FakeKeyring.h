#pragma once

#include "platform/crypto/CryptoKeyring.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace quorvik::test {

// A keyring whose answers are scripted; like the real one it answers from the event loop.
class FakeKeyring : public crypto::ICryptoKeyring {
public:
    struct Script {
        ReadOutcome outcome = ReadOutcome::Unavailable;
        std::string secret;
        bool answers = true;
        bool storeSucceeds = true;
        std::vector<std::string> written; // filled in by the keyring
    };

    explicit FakeKeyring(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    void Read(ReadDone done) override {
        if (!script_->answers) {
            return;
        }
        QTimer::singleShot(0, &context_, [script = script_, done] { done(script->outcome, script->secret); });
    }

    void Write(const std::string& secret, WriteDone done) override {
        script_->written.push_back(secret);
        QTimer::singleShot(0, &context_, [script = script_, done] { done(script->storeSucceeds); });
    }

private:
    std::shared_ptr<Script> script_;
    QObject context_;
};

} // namespace quorvik::test
