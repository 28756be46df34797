// How the "password" key's stored text maps to a password, with a cipher stand-in.

#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "support/FakeCipher.h"
#include "support/RealFileStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

using State = PasswordStore::State;

// The tests write raw INI text into a temporary folder and read it back through PasswordStore, or
// the other way round. The members are built in the order declared, and later ones take earlier
// ones: the settings need the store and the path, the passwords need the settings and the cipher.
class PasswordStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder_;
    test::RealFileStore store_;
    SettingsFile settings_{store_, folder_.PathOf("quorvik.INI")};
    test::FakeCipher cipher_;
    PasswordStore passwords_{settings_, cipher_};
};

TEST_F(PasswordStoreTest, TellsEachFormOfTheStoredValueApart) {
    folder_.Write("quorvik.INI", "[plain]\npassword=in the clear\n[empty]\npassword=\n"
                                 "[sealed]\npassword=qvk1:" +
                                     test::FakeCipher::Sealed("secret", "quorvik-password-v1") +
                                     "\n"
                                     "[foreign]\npassword=qvk1:" +
                                     test::FakeCipher::Sealed("secret", "another-purpose") +
                                     "\n[none]\npointsto=1.2.3.4\n");
    // cipherCalls pins down when the cipher may be asked: text without the "qvk1:" prefix must be
    // settled without it.
    struct Case {
        const char* host;
        State state;
        const char* value;
        int cipherCalls;
    };
    // A section without the key and a missing section both give the default, while an empty
    // password is a value of its own. "foreign" was sealed for another purpose, so the cipher is
    // asked once, refuses, and the result is empty and not the default.
    const Case cases[] = {
        {"none", State::Absent, "nada", 0},         {"missing", State::Absent, "nada", 0},
        {"plain", State::Clear, "in the clear", 0}, {"empty", State::Clear, "", 0},
        {"sealed", State::Protected, "secret", 1},  {"foreign", State::Unreadable, "", 1},
    };
    for (const Case& each : cases) {
        // The cipher is shared by all cases, so its count starts again for each.
        cipher_.calls = 0;
        PasswordStore::Result result = passwords_.Read(each.host, "nada");
        EXPECT_EQ(result.state, each.state) << each.host;
        EXPECT_EQ(result.value, each.value) << each.host;
        EXPECT_EQ(result.Usable(), each.state != State::Unreadable) << each.host;
        EXPECT_EQ(cipher_.calls, each.cipherCalls) << each.host;
    }
}

// A second secret of the host, under its own key, in the same forms as the password.
TEST_F(PasswordStoreTest, ReadsAnotherKeyOfTheHostAsThePassword) {
    folder_.Write("quorvik.INI", "[host]\npassword=first\npassword6=qvk1:" +
                                     test::FakeCipher::Sealed("second", "quorvik-password-v1") +
                                     "\n[plain]\npassword6=in the clear\n");
    // Each key is judged by its own text: here password6 is sealed while password of the same host
    // is in the clear.
    EXPECT_EQ(passwords_.ReadKey("host", "password6", "").value, "second");
    EXPECT_EQ(passwords_.ReadKey("host", "password6", "").state, State::Protected);
    EXPECT_EQ(passwords_.Read("host", "").value, "first");
    EXPECT_EQ(passwords_.ReadKey("plain", "password6", "").value, "in the clear");
    EXPECT_EQ(passwords_.ReadKey("plain", "password6", "").state, State::Clear);
    EXPECT_EQ(passwords_.ReadKey("none", "password6", "").state, State::Absent);
}

TEST_F(PasswordStoreTest, WritesOnlyTheProtectedFormAndRefusesWhenProtectionFails) {
    const std::string sealed = "qvk1:" + test::FakeCipher::Sealed("secret", "quorvik-password-v1");
    passwords_.Write("host", "secret");
    EXPECT_EQ(settings_.ReadValue("host", "password"), sealed);

    // From here on sealing fails. Write must throw and not fall back to storing clear text.
    cipher_.sealFails = true;
    EXPECT_THROW(passwords_.Write("host", "other"), SettingsError);
    EXPECT_THROW(passwords_.Write("new", "other"), SettingsError);
    // Comparing the whole file shows both that the earlier password survived and that no empty
    // [new] section was left behind.
    EXPECT_EQ(folder_.Read("quorvik.INI"), "[host]\npassword=" + sealed + "\n");
}

} // namespace
} // namespace quorvik::test
