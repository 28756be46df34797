/*
 * Registers a gtest environment that keeps one QApplication alive around all tests, and builds
 * paths in the folder for test artifacts.
 */
#include "support/qt/QtTestApplication.h"
#include "support/qt/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

namespace quorvik::test {

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_.Start(); }
    void TearDown() override { application_.Stop(); }

private:
    TestApplication application_{"quorvik-qt-test"};
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

QString ArtifactPath(const QString& fileName) {
    const char* folder = std::getenv("QUORVIK_ARTIFACTS");
    const QString base = folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
    // mkpath makes missing parents too and accepts a folder that exists, so every call may repeat
    // it.
    QDir().mkpath(base);
    return QDir(base).filePath(fileName);
}

} // namespace quorvik::test
