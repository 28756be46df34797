// The protected password form with the real cipher: where its key comes from and what will not open.

#include "platform/crypto/CryptoUserKeyCipher.h"
#include "FakeKeyring.h"
#include "platform/posix/PosixFileStore.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::test {
namespace {

using crypto::CryptoUserKeyCipher;
using test::FakeKeyring;
using test::FileMode;
using test::TempFolder;
using KeySource = CryptoUserKeyCipher::KeySource;
using ReadOutcome = crypto::ICryptoKeyring::ReadOutcome;

// Qt allows one application object in a process, and its timers and event loops need it, so the
// first call makes it and later calls return the same one. argc and argv are static because
// QCoreApplication keeps using them for as long as it lives.
QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "user_key_cipher_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

class CryptoUserKeyCipherTest : public ::testing::Test {
protected:
    // Must come before a test makes a cipher or a timer.
    void SetUp() override { Application(); }

    // The caller can keep its pointer to the script and read from it afterwards what the cipher
    // did to the keyring. `wait` bounds how long the cipher waits for the keyring's answer.
    std::unique_ptr<CryptoUserKeyCipher> Cipher(std::shared_ptr<FakeKeyring::Script> script, const std::string& keyFile,
                                                std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        return std::make_unique<CryptoUserKeyCipher>(std::make_unique<FakeKeyring>(std::move(script)),
                                                     CryptoUserKeyCipher::Options{keyFile, wait});
    }
    // With an untouched script the keyring yields no key and takes none, so the cipher turns to
    // the key file. Two ciphers made with the same path thus share a key, and ciphers with
    // different paths act as different users.
    std::unique_ptr<CryptoUserKeyCipher> KeyFileCipher(const std::string& keyFile) {
        return Cipher(std::make_shared<FakeKeyring::Script>(), keyFile);
    }
    // The folder key/ does not exist at first. The cipher makes it together with the key file.
    std::string KeyFile() const { return folder_.PathOf("key/settings.key"); }

    TempFolder folder_;
};

TEST_F(CryptoUserKeyCipherTest, APasswordRoundTripsThroughTheSettingsFileInProtectedForm) {
    auto cipher = KeyFileCipher(KeyFile());
    posix::PosixFileStore store;
    SettingsFile settings(store, folder_.PathOf("quorvik.INI"));
    PasswordStore passwords(settings, *cipher);

    // Besides a plain password these are the empty one, one made of characters that have a meaning
    // in an INI file, and one of 300 characters.
    for (const std::string& password :
         std::vector<std::string>{"s3cret pass", "", "\"quoted\" = [x]", std::string(300, 'p')}) {
        passwords.Write("host", password);
        std::string stored = settings.ReadString("host", "password", "");
        EXPECT_TRUE(stored.starts_with("qvk1:")) << stored;
        // The set is the prefix plus the URL-safe base64 alphabet. It has no "=", so padding would
        // fail here too.
        EXPECT_EQ(stored.find_first_not_of("qvk1:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        // The empty password is found in every text, so searching for it would prove nothing.
        if (password.size() > 3) {
            EXPECT_EQ(stored.find(password), std::string::npos);
        }
        PasswordStore::Result result = passwords.Read("host", "nada");
        EXPECT_EQ(result.state, PasswordStore::State::Protected);
        EXPECT_EQ(result.value, password);
    }
    // A fresh nonce each time: the same password never gives the same text twice.
    passwords.Write("a", "same");
    passwords.Write("b", "same");
    EXPECT_NE(settings.ReadString("a", "password", ""), settings.ReadString("b", "password", ""));
}

TEST_F(CryptoUserKeyCipherTest, TextThatDoesNotOpenIsUnreadableAndNeverPassedOn) {
    auto cipher = KeyFileCipher(KeyFile());
    // Has a key file of its own, so what it seals is well formed but made with another key.
    auto otherUser = KeyFileCipher(folder_.PathOf("other/settings.key"));
    posix::PosixFileStore store;
    SettingsFile settings(store, folder_.PathOf("quorvik.INI"));
    PasswordStore passwords(settings, *cipher);

    // The purpose has to be the one that PasswordStore opens with, or the untouched text could not
    // be read at the end of the test.
    std::string good = cipher->Seal("secret", "quorvik-password-v1").value();
    std::string tampered = good;
    // Picks a letter that differs from the one in place, so the text does change whatever the
    // random nonce made of it.
    tampered[good.size() / 2] = tampered[good.size() / 2] == 'A' ? 'B' : 'A';
    const std::pair<const char*, std::string> cases[] = {
        {"tampered", tampered},
        {"another user's key", otherUser->Seal("secret", "quorvik-password-v1").value()},
        {"another purpose", cipher->Seal("secret", "quorvik-url-v1").value()},
        {"bad base64", "!!!not*base64"},
        {"padded base64", good + "=="},
        {"too short", good.substr(0, 20)},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) {
        // Written through the settings, past PasswordStore, because its Write would seal the text
        // properly.
        settings.WriteString("host", "password", "qvk1:" + text);
        PasswordStore::Result result = passwords.Read("host", "nada");
        EXPECT_EQ(result.state, PasswordStore::State::Unreadable) << what;
        // Neither the damaged text nor the default "nada" may come back, as a caller could take
        // either for the password.
        EXPECT_EQ(result.value, "") << what;
        EXPECT_FALSE(result.Usable()) << what;
    }
    // The counterpart to the cases: with the same cipher and store the unaltered text opens, so
    // the failures above came from the texts.
    settings.WriteString("host", "password", "qvk1:" + good);
    EXPECT_EQ(passwords.Read("host", "nada").value, "secret");
}

TEST_F(CryptoUserKeyCipherTest, TheKeyFileIsPrivateUnderXdgDataHomeAndServesTheNextStart) {
    const std::string data = folder_.PathOf("data");
    // Copied into a string because the pointer from getenv need not stay valid once setenv has
    // changed HOME.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string sealed;
    {
        // Empty options take the key file's path from the environment when they are built, so
        // XDG_DATA_HOME has to be set before this line.
        CryptoUserKeyCipher first(std::make_unique<FakeKeyring>(std::make_shared<FakeKeyring::Script>()), {});
        first.StartFetch();
        sealed = first.Seal("secret", "p").value();
        EXPECT_EQ(first.Source(), KeySource::KeyFile);
    }
    EXPECT_EQ(FileMode(data + "/quorvik/settings.key"), 0600u);
    EXPECT_EQ(FileMode(data + "/quorvik"), 0700u);

    // The first cipher is gone and this one has a keyring script of its own, so only the key file
    // can carry the key over.
    CryptoUserKeyCipher second(std::make_unique<FakeKeyring>(std::make_shared<FakeKeyring::Script>()), {});
    EXPECT_EQ(second.Open(sealed, "p"), "secret");

    // A relative XDG_DATA_HOME is not to be used; the home folder's data folder is.
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("HOME", folder_.PathOf("home").c_str(), 1);
    // Builds the options without a cipher, so the path is checked and no file is made. It must
    // come before the variables are put back.
    EXPECT_EQ(CryptoUserKeyCipher::Options{}.keyFilePath, folder_.PathOf("home/.local/share/quorvik/settings.key"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

// The order in which the key is looked for, and where a new key is kept.
TEST_F(CryptoUserKeyCipherTest, AKeyInTheKeyringWinsThenAnExistingKeyFileThenANewKey) {
    // One key for all the cases. It differs from the key in a case's key file, which lets the test
    // see which of the two was used.
    auto keyringKey = crypto::CryptoSecretKey::Random();
    struct Case {
        const char* name;
        ReadOutcome outcome;
        // When false, the entry holds the text "not a key". This matters only for the outcome
        // Found.
        bool secretInKeyring;
        bool keyFileBefore;
        bool storeSucceeds;
        KeySource expected;
        bool keyFileAfter;
        // Counts attempts, including one that the keyring refuses. The count is 0 when the keyring
        // holds an entry that is no key: the cipher leaves that entry alone and uses a key file.
        std::size_t keyringWrites;
    };
    const Case cases[] = {
        {"keyring key wins over key file", ReadOutcome::Found, true, true, true, KeySource::Keyring, true, 0},
        {"keyring entry that is no key", ReadOutcome::Found, false, false, true, KeySource::KeyFile, true, 0},
        {"existing key file, keyring empty", ReadOutcome::NotFound, false, true, true, KeySource::KeyFile, true, 0},
        {"new key goes to the keyring", ReadOutcome::NotFound, false, false, true, KeySource::Keyring, false, 1},
        {"keyring refuses the new key", ReadOutcome::NotFound, false, false, false, KeySource::KeyFile, true, 1},
        {"no keyring", ReadOutcome::Unavailable, false, false, true, KeySource::KeyFile, true, 0},
    };
    for (const Case& each : cases) {
        TempFolder place;
        const std::string keyFile = place.PathOf("settings.key");
        std::string fileSealed;
        if (each.keyFileBefore) {
            // Sealing with a cipher that finds no key makes the key file, so this both prepares
            // the file and keeps a text that only its key opens.
            fileSealed = KeyFileCipher(keyFile)->Seal("from file", "p").value();
        }
        auto script = std::make_shared<FakeKeyring::Script>();
        script->outcome = each.outcome;
        script->secret = each.secretInKeyring ? keyringKey.ToText() : "not a key";
        script->storeSucceeds = each.storeSucceeds;
        auto cipher = Cipher(script, keyFile);
        std::string sealed = cipher->Seal("secret", "p").value();

        EXPECT_EQ(cipher->Source(), each.expected) << each.name;
        EXPECT_EQ(::access(keyFile.c_str(), F_OK) == 0, each.keyFileAfter) << each.name;
        EXPECT_EQ(script->written.size(), each.keyringWrites) << each.name;
        if (each.keyFileBefore) {
            // Source() only names the origin; this proves it. The text from the key file opens
            // when that file's key is in use and must fail under the keyring's key.
            EXPECT_EQ(cipher->Open(fileSealed, "p").has_value(), each.expected == KeySource::KeyFile) << each.name;
        }
        // The next start finds the same key where this one kept it.
        auto next = std::make_shared<FakeKeyring::Script>();
        // Where the key file is expected to serve, the next keyring is made unavailable, so the
        // text can open only if the key really was saved in the file.
        next->outcome = each.expected == KeySource::Keyring ? ReadOutcome::Found : ReadOutcome::Unavailable;
        // A newly made key is taken from what the cipher wrote to the keyring; with nothing
        // written, the entry is the key that was there from the start.
        next->secret = script->written.empty() ? keyringKey.ToText() : script->written.front();
        EXPECT_EQ(Cipher(next, keyFile)->Open(sealed, "p"), "secret") << each.name;
    }
}

TEST_F(CryptoUserKeyCipherTest, WaitingForASilentKeyringKeepsEventsRunningAndEndsWithTheKeyFile) {
    auto script = std::make_shared<FakeKeyring::Script>();
    // The keyring neither answers nor fails, so only the wait of 300 ms can end the fetch.
    script->answers = false;
    auto cipher = Cipher(script, KeyFile(), std::chrono::milliseconds(300));
    cipher->StartFetch();

    int ticks = 0;
    QTimer ticker;
    // This timer fires only while events are processed, so its ticks show that Seal does not block
    // the thread as it waits.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<std::string> sealed = cipher->Seal("secret", "p");
    EXPECT_TRUE(sealed.has_value());
    // Leaves 50 ms of slack below the wait. Likewise 5 ticks are asked for below, where an idle
    // machine would give about 30, so that a busy one passes too.
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(cipher->Source(), KeySource::KeyFile);
    // A second cipher can open the text only if the new key reached the file, not just the first
    // cipher's memory.
    EXPECT_EQ(KeyFileCipher(KeyFile())->Open(*sealed, "p"), "secret");
}

TEST_F(CryptoUserKeyCipherTest, AKeyFileThatHoldsNoKeyIsLeftAloneAndNothingIsProtected) {
    ::mkdir(folder_.PathOf("key").c_str(), 0700);
    folder_.Write("key/settings.key", "not a key\n");
    auto cipher = KeyFileCipher(KeyFile());
    // The file might be a damaged key that older passwords still need. The cipher therefore makes
    // no new key over it and has nothing to seal with.
    EXPECT_EQ(cipher->Seal("secret", "p"), std::nullopt);
    EXPECT_EQ(cipher->Source(), KeySource::None);
    EXPECT_EQ(folder_.Read("key/settings.key"), "not a key\n");

    posix::PosixFileStore store;
    SettingsFile settings(store, folder_.PathOf("quorvik.INI"));
    PasswordStore passwords(settings, *cipher);
    // Without a key the write fails openly. Falling back to plain text would store an unprotected
    // password without the user knowing, so the entry must still be absent afterwards.
    EXPECT_THROW(passwords.Write("host", "secret"), SettingsError);
    EXPECT_EQ(settings.ReadValue("host", "password"), std::nullopt);
}

// Each is a way for another user to plant a key that Quorvik would then trust (or to read the
// user's). Such a key file is neither used nor replaced, and the reason is told once.
TEST_F(CryptoUserKeyCipherTest, AKeyFileThatOthersCouldHavePlantedIsNeitherUsedNorReplaced) {
    // Giving a file to another user needs privileges on Linux, so the cases with chown, and the
    // next test, expect to run as root or the like.
    constexpr uid_t otherUser = 65534;
    struct Case {
        const char* name;
        // Alters a good key file or its folder after it was made, so the one thing wrong is what
        // the case names.
        std::function<void(const std::string& folder, const std::string& file)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"readable by the group", [](auto&, auto& file) { ::chmod(file.c_str(), 0640); },
         "other users may read or change it"},
        {"writable by others", [](auto&, auto& file) { ::chmod(file.c_str(), 0606); },
         "other users may read or change it"},
        {"another user's file", [](auto&, auto& file) { ASSERT_EQ(::chown(file.c_str(), otherUser, otherUser), 0); },
         "it belongs to another user"},
        {"a link to the user's own key",
         [](auto&, auto& file) {
             // The link leads to a valid key with the right owner and mode, and is refused all the
             // same for being a link.
             ASSERT_EQ(::rename(file.c_str(), (file + ".real").c_str()), 0);
             ASSERT_EQ(::symlink((file + ".real").c_str(), file.c_str()), 0);
         },
         "it is a link"},
        {"a FIFO",
         [](auto&, auto& file) {
             ::unlink(file.c_str());
             // Opening a FIFO for reading normally blocks until a writer comes, so a cipher that
             // opened it that way would hang here.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "it is not a regular file"},
        {"a folder of another user",
         [](auto& folder, auto&) { ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0); },
         "its folder belongs to another user"},
        {"a folder that others may write", [](auto& folder, auto&) { ::chmod(folder.c_str(), 0777); },
         "other users may write to its folder"},
    };
    for (const Case& each : cases) {
        TempFolder folder;
        const std::string keyFolder = folder.PathOf("quorvik");
        const std::string keyFile = keyFolder + "/settings.key";
        const std::string sealed = KeyFileCipher(keyFile)->Seal("secret", "p").value();
        each.make(keyFolder, keyFile);
        struct stat before {};
        // lstat looks at the link itself; stat would follow it and miss a link that was replaced.
        ASSERT_EQ(::lstat(keyFile.c_str(), &before), 0) << each.name;

        // A new cipher, because the one that sealed the text already has its key and need not look
        // at the file again.
        auto cipher = KeyFileCipher(keyFile);
        std::vector<std::string> reasons;
        // Registered before the first use, since the reason is told when the key is looked for.
        // Open and Seal both fail below, yet the list must hold a single entry.
        cipher->OnKeyProblem([&](const std::string& reason) { reasons.push_back(reason); });
        EXPECT_EQ(cipher->Open(sealed, "p"), std::nullopt) << each.name;
        EXPECT_EQ(cipher->Seal("new", "p"), std::nullopt) << each.name;
        EXPECT_EQ(cipher->Source(), KeySource::None) << each.name;
        EXPECT_THAT(reasons, ::testing::ElementsAre(keyFile + ": " + each.problem)) << each.name;
        struct stat after {};
        ASSERT_EQ(::lstat(keyFile.c_str(), &after), 0) << each.name;
        // A file put in its place would have another inode, and one rewritten in place another
        // modification time.
        EXPECT_EQ(after.st_ino, before.st_ino) << each.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << each.name;
    }
}

TEST_F(CryptoUserKeyCipherTest, NoKeyFileIsMadeInAFolderOfAnotherUser) {
    // Another user made quorvik/ in a shared XDG_DATA_HOME before this user's first start.
    const std::string keyFolder = folder_.PathOf("quorvik");
    // Mode 0755 lets nobody but the owner write, so the owner is the only thing wrong with the
    // folder.
    ASSERT_EQ(::mkdir(keyFolder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(keyFolder.c_str(), 65534, 65534), 0);
    auto cipher = KeyFileCipher(keyFolder + "/settings.key");
    std::vector<std::string> reasons;
    cipher->OnKeyProblem([&](const std::string& reason) { reasons.push_back(reason); });
    EXPECT_EQ(cipher->Seal("secret", "p"), std::nullopt);
    EXPECT_THAT(reasons, ::testing::ElementsAre(keyFolder + "/settings.key: its folder belongs to another user"));
    // Not even a temporary file may be left, so the folder is checked as a whole and not just for
    // settings.key.
    EXPECT_TRUE(std::filesystem::is_empty(keyFolder));
}

// What the tests and CI see: no session bus, so the desktop keyring fails fast and the key file serves.
TEST_F(CryptoUserKeyCipherTest, WithoutASessionBusTheDesktopKeyringGivesWayToTheKeyFile) {
    // Stops the test when a real bus could be reached, as it would then talk to the keyring of
    // whoever runs it.
    ASSERT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    // The wait of 20 seconds is twice the limit checked below, so the test passes only if the
    // keyring reports its failure and not if the wait merely runs out.
    CryptoUserKeyCipher cipher(crypto::MakeDesktopKeyring(), {KeyFile(), std::chrono::seconds(20)});
    cipher.StartFetch();
    QElapsedTimer elapsed;
    elapsed.start();
    std::string sealed = cipher.Seal("secret", "p").value();
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_EQ(cipher.Source(), KeySource::KeyFile);
    EXPECT_EQ(KeyFileCipher(KeyFile())->Open(sealed, "p"), "secret");
}

} // namespace
} // namespace quorvik::test
