#include "support/qt/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <memory>

namespace quorvik::test {

namespace {

// One application object for the whole test program, made before the first test and gone after
// the last, so that no widget outlives it.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "quorvik-qt-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

QString ArtifactPath(const QString& fileName) {
    const char* folder = std::getenv("QUORVIK_ARTIFACTS");
    const QString base = folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
    QDir().mkpath(base);
    return QDir(base).filePath(fileName);
}

} // namespace quorvik::test
