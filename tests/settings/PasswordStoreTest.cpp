// How the "password" key's stored text maps to a password, with a cipher stand-in.

#include "settings/PasswordStore.h"
#include "platform/SecretCipher.h"
#include "platform/posix/FileStore.h"
#include "settings/SettingsFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

using State = PasswordStore::State;

// Seals by reversing the text; opens only what it sealed for the purpose it was given.
class ReversingCipher : public platform::ISecretCipher {
public:
    void OnKeyProblem(std::function<void(const std::string&)>) override {}
    std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) override {
        ++calls;
        if (!works) {
            return std::nullopt;
        }
        return std::string(purpose) + "." + std::string(plain.rbegin(), plain.rend());
    }
    std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) override {
        ++calls;
        std::string prefix = std::string(purpose) + ".";
        if (!sealed.starts_with(prefix)) {
            return std::nullopt;
        }
        sealed.remove_prefix(prefix.size());
        return std::string(sealed.rbegin(), sealed.rend());
    }
    int calls = 0;
    bool works = true;
};

class PasswordStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder_;
    posix::FileStore store_;
    SettingsFile settings_{store_, folder_.PathOf("quorvik.INI")};
    ReversingCipher cipher_;
    PasswordStore passwords_{settings_, cipher_};
};

TEST_F(PasswordStoreTest, TellsEachFormOfTheStoredValueApart) {
    folder_.Write("quorvik.INI", "[plain]\npassword=in the clear\n[empty]\npassword=\n"
                                 "[sealed]\npassword=qvk1:quorvik-password-v1.terces\n"
                                 "[foreign]\npassword=qvk1:another-purpose.terces\n[none]\npointsto=1.2.3.4\n");
    struct Case {
        const char* host;
        State state;
        const char* value;
        int cipherCalls;
    };
    const Case cases[] = {
        {"none", State::Absent, "nada", 0},         {"missing", State::Absent, "nada", 0},
        {"plain", State::Clear, "in the clear", 0}, {"empty", State::Clear, "", 0},
        {"sealed", State::Protected, "secret", 1},  {"foreign", State::Unreadable, "", 1},
    };
    for (const Case& each : cases) {
        cipher_.calls = 0;
        PasswordStore::Result result = passwords_.Read(each.host, "nada");
        EXPECT_EQ(result.state, each.state) << each.host;
        EXPECT_EQ(result.value, each.value) << each.host;
        EXPECT_EQ(result.Usable(), each.state != State::Unreadable) << each.host;
        EXPECT_EQ(cipher_.calls, each.cipherCalls) << each.host;
    }
}

TEST_F(PasswordStoreTest, WritesOnlyTheProtectedFormAndRefusesWhenProtectionFails) {
    passwords_.Write("host", "secret");
    EXPECT_EQ(settings_.ReadValue("host", "password"), "qvk1:quorvik-password-v1.terces");

    cipher_.works = false;
    EXPECT_THROW(passwords_.Write("host", "other"), SettingsError);
    EXPECT_THROW(passwords_.Write("new", "other"), SettingsError);
    EXPECT_EQ(folder_.Read("quorvik.INI"), "[host]\npassword=qvk1:quorvik-password-v1.terces\n");
}

} // namespace
} // namespace quorvik::test
