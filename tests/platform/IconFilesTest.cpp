// The committed icon files against the traffic light's description: each must be what the
// writer makes of it today, so that no file drifts from the pictures the program draws.

#include "IconFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace quorvik::test {
namespace {

using platform::Picture;

std::string Committed(const std::string& path) {
    const char* source = std::getenv("QUORVIK_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    std::ifstream file(std::string(source ? source : ".") + "/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

TEST(IconFilesTest, TheCommittedIconFilesAreWhatTheDescriptionMakes) {
    const struct {
        const char* path;
        std::string made;
    } files[] = {
        {"data/icons/quorvik.ico", icons::IcoFile(Picture::TrafficLightGreen)},
        {"data/icons/hicolor/scalable/apps/quorvik.svg", icons::SvgFile(Picture::TrafficLightGreen)},
    };
    for (const auto& file : files) {
        EXPECT_TRUE(Committed(file.path) == file.made) << file.path << " differs: run data/render-icons.sh";
    }
}

} // namespace
} // namespace quorvik::test
