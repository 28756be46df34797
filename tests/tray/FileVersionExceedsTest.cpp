#include "support/TrayFakes.h"
#include "tray/ShellRecord.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvik::test {
namespace {

struct Version {
    std::uint16_t major, minor, release, build;
};

TEST(FileVersionExceeds, ComparesStrictlyAgainstFiveZeroZeroZero) {
    struct Case {
        const char* name;
        std::optional<Version> version; // nothing: no readable version information
        bool exceeds;
    };
    const Case cases[] = {
        {"equal", Version{5, 0, 0, 0}, false},
        {"later build", Version{5, 0, 2195, 1}, true},
        {"only the build word greater", Version{5, 0, 0, 1}, true},
        {"earlier major", Version{4, 72, 3110, 0}, false},
        {"earlier major, all else at maximum", Version{4, 65535, 65535, 65535}, false},
        {"later major", Version{6, 0, 0, 0}, true},
        {"no version information", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileVersion file;
        if (c.version) {
            file.SetVersion(c.version->major, c.version->minor, c.version->release, c.version->build);
        }
        EXPECT_EQ(FileVersionExceeds(file, "SHELL32.DLL", 5, 0, 0, 0), c.exceeds);
    }
}

} // namespace
} // namespace quorvik::test
