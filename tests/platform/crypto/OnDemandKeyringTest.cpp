// The keyring that the program's cipher uses: QtKeychain and what it brings come from the module
// with the first read or write.
#include "platform/crypto/OnDemandKeyring.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace quorvik::test {
namespace {

using crypto::IKeyring;

bool Mapped(const std::string& library) {
    return test::ReadWholeFile("/proc/self/maps").find(library) != std::string::npos;
}

std::optional<IKeyring::ReadOutcome> ReadOnce(IKeyring& keyring) {
    static int argc = 1;
    static char name[] = "on_demand_keyring_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    std::optional<IKeyring::ReadOutcome> outcome;
    keyring.Read([&](IKeyring::ReadOutcome o, std::string) { outcome = o; });
    EXPECT_FALSE(outcome) << "never inside Read";
    QElapsedTimer waited;
    waited.start();
    while (!outcome && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return outcome;
}

TEST(OnDemandKeyring, LoadsTheKeyringLibrariesWithTheFirstReadAndNotBefore) {
    ASSERT_FALSE(Mapped("libqt6keychain")) << "this test must not link QtKeychain itself";
    crypto::OnDemandKeyring keyring(QUORVIK_KEYRING_MODULE);
    EXPECT_FALSE(Mapped("libqt6keychain"));
    // Without a session bus no keyring answers, but the module is loaded to ask.
    EXPECT_TRUE(ReadOnce(keyring));
    EXPECT_TRUE(keyring.Loaded());
    EXPECT_TRUE(Mapped("libqt6keychain"));
}

TEST(OnDemandKeyring, WithoutItsModuleItAnswersLaterAsAKeyringThatIsNotThere) {
    crypto::OnDemandKeyring keyring("/nonexistent/quorvik-keyring.so");
    EXPECT_EQ(ReadOnce(keyring), IKeyring::ReadOutcome::Unavailable);
    EXPECT_FALSE(keyring.Loaded());
}

} // namespace
} // namespace quorvik::test
