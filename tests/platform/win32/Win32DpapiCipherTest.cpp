// The user's data protection on Windows: what it seals opens again for the same purpose only, and
// a changed or foreign text does not open.

#include "platform/win32/Win32DpapiCipher.h"

#include "platform/win32/Win32FileStore.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"

#include "Win32Files.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

constexpr std::string_view kPurpose = "quorvik-password-v1";

TEST(Win32DpapiCipherTest, SealsIntoOneLineThatOpensForTheSamePurposeOnly) {
    win32::Win32DpapiCipher cipher;
    const std::string password = "p&ss=w\xc3\xb6rd %41 ";
    const auto sealed = cipher.Seal(password, kPurpose);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->starts_with("dpapi1:"));
    EXPECT_EQ(sealed->find_first_not_of("0123456789abcdef", 7), std::string::npos) << *sealed;
    EXPECT_EQ(sealed->find("p&ss"), std::string::npos); // never the password itself

    EXPECT_EQ(cipher.Open(*sealed, kPurpose), password);
    EXPECT_FALSE(cipher.Open(*sealed, "another-purpose"));
    // The same password sealed again is another text.
    EXPECT_NE(cipher.Seal(password, kPurpose), sealed);
    EXPECT_EQ(cipher.Open(*cipher.Seal("", kPurpose), kPurpose), "");
}

TEST(Win32DpapiCipherTest, AChangedOrForeignTextDoesNotOpen) {
    win32::Win32DpapiCipher cipher;
    const std::string sealed = *cipher.Seal("secret", kPurpose);
    // One digit changed in the protected data's last part: its signature, and the encrypted
    // bytes before it (the header in front only names the format).
    const auto changedAt = [&](std::size_t fromEnd) {
        std::string text = sealed;
        char& digit = text[text.size() - fromEnd];
        digit = digit == '0' ? '1' : '0';
        return text;
    };
    const std::string cases[] = {
        changedAt(1),
        changedAt(50),
        sealed.substr(0, sealed.size() - 2),         // cut short
        sealed.substr(0, sealed.size() - 1),         // odd number of digits
        "dpapi1:" + std::string(sealed.size(), 'z'), // no digits
        "dpapi1:",                                   // nothing protected
        sealed.substr(7),                            // without its prefix
        "c2VjcmV0IHNlYWxlZCBvbiBMaW51eA==",          // the Linux build's form
    };
    for (const std::string& each : cases) {
        EXPECT_FALSE(cipher.Open(each, kPurpose)) << each;
    }
}

TEST(Win32DpapiCipherTest, APasswordInTheSettingsFileReadsBackAndATamperedOneReadsAsUnreadable) {
    WideNamedFolder folder;
    win32::Win32FileStore files;
    win32::Win32DpapiCipher cipher;
    SettingsFile settings(files, folder.PathOf("quorvik.INI"));
    PasswordStore passwords(settings, cipher);
    passwords.Write("my.host", "s3cret");
    EXPECT_EQ(ReadWhole(folder.PathOf("quorvik.INI")).find("s3cret"), std::string::npos);
    const PasswordStore::Result read = passwords.Read("my.host", "nada");
    EXPECT_EQ(read.state, PasswordStore::State::Protected);
    EXPECT_EQ(read.value, "s3cret");

    std::string stored = *settings.ReadValue("my.host", "password");
    stored[stored.size() - 3] = stored[stored.size() - 3] == 'a' ? 'b' : 'a';
    settings.WriteString("my.host", "password", stored);
    const PasswordStore::Result tampered = passwords.Read("my.host", "nada");
    EXPECT_EQ(tampered.state, PasswordStore::State::Unreadable);
    EXPECT_EQ(tampered.value, "");
}

} // namespace
} // namespace quorvik::test
