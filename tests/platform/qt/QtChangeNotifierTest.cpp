#include "support/qt/QtTestApplication.h"

#include "platform/posix/PosixHostFilesWatch.h"
#include "platform/posix/PosixWatchedInterfaces.h"
#include "platform/qt/QtChangeNotifier.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

TEST(QtChangeNotifier, ABurstOfHostFileWritesIsHandedOnAsOneCallOnTheEventLoop) {
    quorvik::test::TempFolder folder;
    folder.Write("hosts", "127.0.0.1 localhost\n");
    platform::ExceptionGuard guard;
    posix::PosixWatchedInterfaces interfaces;
    posix::PosixHostFilesWatch hostFiles(folder.PathOf("hosts"));
    QtChangeNotifier notifier(guard, interfaces, hostFiles);
    std::vector<platform::SystemChanges> calls;
    notifier.Watch([&](const platform::SystemChanges& changes) { calls.push_back(changes); });

    for (int i = 0; i < 5; ++i) {
        std::ofstream(folder.PathOf("hosts"), std::ios::trunc) << "10.0.0." << i << " quorvik\n";
    }
    EXPECT_TRUE(calls.empty()) << "never inside the change itself";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].hostFiles);

    notifier.Watch({});
    std::ofstream(folder.PathOf("hosts"), std::ios::trunc) << "10.0.0.9 quorvik\n";
    QTest::qWait(100);
    EXPECT_EQ(calls.size(), 1u) << "no call once the handler is gone";
}

} // namespace
} // namespace quorvik::test
