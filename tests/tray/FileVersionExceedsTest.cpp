#include "support/TrayFakes.h"
#include "tray/ShellHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvik::test {
namespace {

struct Version {
    std::uint16_t major, minor, release, build;
};

TEST(FileVersionExceeds, ComparesStrictlyAgainstFiveZeroZeroZero) {
    enum class Info { Readable, Missing, Unreadable, NoRootBlock };
    struct Case {
        const char* name;
        Info info;
        Version version;
        bool exceeds;
    };
    const Case cases[] = {
        {"equal", Info::Readable, {5, 0, 0, 0}, false},
        {"later build", Info::Readable, {5, 0, 2195, 1}, true},
        {"only the build word greater", Info::Readable, {5, 0, 0, 1}, true},
        {"earlier major", Info::Readable, {4, 72, 3110, 0}, false},
        {"earlier major, all else at maximum", Info::Readable, {4, 65535, 65535, 65535}, false},
        {"later major", Info::Readable, {6, 0, 0, 0}, true},
        {"no version information", Info::Missing, {}, false},
        {"information that cannot be read", Info::Unreadable, {9, 0, 0, 0}, false},
        {"no root block", Info::NoRootBlock, {9, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileVersion file;
        if (c.info != Info::Missing) {
            file.SetVersion(c.version.major, c.version.minor, c.version.release, c.version.build);
        }
        file.readable = c.info != Info::Unreadable;
        file.rootBlock = c.info != Info::NoRootBlock;
        EXPECT_EQ(FileVersionExceeds(file, "SHELL32.DLL", 5, 0, 0, 0), c.exceeds);
    }
}

} // namespace
} // namespace quorvik::test
