// How the settings file meets the disk: other programs' edits, refused writes, file modes, crashes.

#include "platform/posix/PosixFileStore.h"
#include "platform/posix/PosixProcessProtection.h"
#include "settings/SettingsFile.h"
#include "support/TempFolder.h"
#include "support/posix/ForkedChild.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvik::test {
namespace {

using test::FileMode;
using test::InChild;
using test::InChildWithoutRoot;
using test::TempFolder;

// The reason a write failed, or "written" when it went through.
std::string WriteOutcome(SettingsFile& settings, const std::function<void(SettingsFile&)>& write) {
    // The result is plain text so that a test can run this in a child process and hand the outcome
    // back as a string. An exception of another type is not turned into text.
    try {
        write(settings);
        return "written";
    } catch (const SettingsError& error) {
        return error.what();
    }
}

// The tests use the real POSIX store, since what they check depends on inodes, modes and limits.
// GoogleTest builds a new fixture for each test, so each starts with its own folder.
class SettingsFileDiskTest : public ::testing::Test {
protected:
    std::string Ini() const { return folder_.PathOf("quorvik.INI"); }

    TempFolder folder_;
    posix::PosixFileStore store_;
};

TEST_F(SettingsFileDiskTest, SeesAnotherProgramsEditsAtTheNextRead) {
    folder_.Write("quorvik.INI", "[h]\npointsto=10.0.0.1\n");
    SettingsFile settings(store_, Ini());
    ASSERT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.1");

    // Replaced through a new file of the same size: only the inode tells.
    folder_.Write("other.INI", "[h]\npointsto=10.0.0.2\n");
    // The rename puts a different inode under the same path. Both texts have the same length, so a
    // check of the size alone would keep serving the old value.
    ASSERT_EQ(::rename(folder_.PathOf("other.INI").c_str(), Ini().c_str()), 0);
    EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.2");

    // Rewritten in place with the same size: only the modification time tells, down to the nanosecond.
    struct stat before {};
    ::stat(Ini().c_str(), &before);
    int fd = ::open(Ini().c_str(), O_WRONLY);
    // Offset 20 is the last digit of the value: the header line takes bytes 0 to 3, the key and
    // its "=" bytes 4 to 12, and the value bytes 13 to 20. Writing one byte there changes the
    // value but not the size.
    ASSERT_EQ(::pwrite(fd, "3", 1, 20), 1);
    timespec times[2] = {before.st_atim, before.st_mtim};
    // The old modification time is put back with one nanosecond added, so a comparison in whole
    // seconds would normally see no change. The remainder keeps the field below one thousand
    // million, as futimens requires: 999,999,999 becomes 0.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1'000'000'000;
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.3");

    // Grown in place, and then removed.
    folder_.Write("quorvik.INI", "[h]\npointsto=10.0.0.44\n[new]\n");
    EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.44");
    EXPECT_THAT(settings.ReadSections(), ::testing::ElementsAre("h", "new"));
    ::unlink(Ini().c_str());
    // A file that has gone must also drop what was read from it before, so the default comes back
    // and not the last value seen.
    EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "nada");
}

// Root passes every permission check, so the refused write runs in a child that has given up root.
TEST_F(SettingsFileDiskTest, AWriteInAReadOnlyFolderFailsWithTheSystemsReasonAndKeepsTheFile) {
    const std::string before = "[config]\nconnection=1\n[h]\npassword=secret-value\n";
    folder_.Write("quorvik.INI", before);
    ::chmod(Ini().c_str(), 0644);
    ::chmod(folder_.Path().c_str(), 0555);

    // Mode 0644 still lets others read the file, so the read succeeds while both kinds of change,
    // a write and an erase, are refused. The three results are joined with "|" because the child
    // hands back a single string.
    std::string outcome = InChildWithoutRoot([&] {
        SettingsFile settings(store_, Ini());
        std::string reasons = settings.ReadString("h", "password", "") + "|";
        reasons += WriteOutcome(settings, [](SettingsFile& s) { s.WriteString("h", "pointsto", "secret-value"); });
        reasons += "|" + WriteOutcome(settings, [](SettingsFile& s) { s.EraseSection("h"); });
        return reasons;
    });

    // The exact comparison also shows that the reasons hold nothing but the system's text,
    // although the refused write carried the same text as the stored password.
    EXPECT_EQ(outcome, "secret-value|Permission denied|Permission denied");
    EXPECT_EQ(folder_.Read("quorvik.INI"), before);
    // The folder listing would show a temporary file left behind by either refused change.
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("quorvik.INI"));
}

// A file-size limit makes the temporary file's write fail halfway, as a full disk does. The process
// set-up of the program keeps the limit from ending it: the write is refused like any other.
TEST_F(SettingsFileDiskTest, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile) {
    const std::string before = "[h]\nk=1\n";
    folder_.Write("quorvik.INI", before);
    std::string outcome = InChild([&] {
        // This has to come before the write: by default, growing a file past its size limit raises
        // SIGXFSZ, which ends the process before the write can report an error.
        posix::ProtectProcess();
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SettingsFile settings(store_, Ini());
        // The value alone is 10000 bytes and the limit is 4096, so the new text cannot fit. The
        // old text is only 8 bytes long, so it is the write that hits the limit and not the
        // reading.
        return WriteOutcome(settings, [](SettingsFile& s) { s.WriteString("h", "big", std::string(10000, 'v')); });
    });
    EXPECT_EQ(outcome, "File too large");
    EXPECT_EQ(folder_.Read("quorvik.INI"), before);
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("quorvik.INI"));
}

TEST_F(SettingsFileDiskTest, TheProtectedProcessLeavesNoCoreDump) {
    // The dumpable flag and the core limit belong to the whole process, so they are changed in a
    // child and the test runner keeps its own.
    const std::string outcome = InChild([] {
        posix::ProtectProcess();
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        return std::to_string(::prctl(PR_GET_DUMPABLE)) + " " + std::to_string(core.rlim_cur);
    });
    // The first number is the dumpable flag and the second the soft limit on core files. Both have
    // to be zero.
    EXPECT_EQ(outcome, "0 0");
}

// A shared install: the user may write the file but not the folder, so no temporary file can be
// made beside it. The whole new text then goes over the old one in place; a write that fails
// halfway puts the old text back.
TEST_F(SettingsFileDiskTest, AFileInAFolderThatRefusesNewFilesIsRewrittenInPlace) {
    // The flag "changed" picks the expected file text: the new line after the last key and before
    // the comment, or the old text byte for byte.
    struct Case {
        const char* name;
        rlim_t sizeLimit;
        std::string value;
        const char* outcome;
        bool changed;
    };
    const Case cases[] = {
        {"room enough", RLIM_INFINITY, "10.0.0.7", "written", true},
        {"file-size limit", 4096, std::string(10000, 'v'), "File too large", false},
    };
    for (const Case& each : cases) {
        TempFolder folder;
        const std::string ini = folder.PathOf("quorvik.INI");
        const std::string before = "[h]\nk=1\n; kept\n";
        folder.Write("quorvik.INI", before);
        ::chmod(ini.c_str(), 0666);
        ::chmod(folder.Path().c_str(), 0555);
        struct stat old {};
        ::stat(ini.c_str(), &old);
        // Mode 0666 lets the child open the file for writing although it has given up root, while
        // 0555 on the folder stops it from making another file there. The 15 bytes of old text fit
        // well under the 4096-byte limit, so they can be put back after the long value has failed.
        const std::string outcome = InChildWithoutRoot([&] {
            posix::ProtectProcess();
            rlimit limit{each.sizeLimit, each.sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SettingsFile settings(store_, ini);
            return WriteOutcome(settings, [&](SettingsFile& s) { s.WriteString("h", "lasttried", each.value); });
        });
        EXPECT_EQ(outcome, each.outcome) << each.name;
        EXPECT_EQ(folder.Read("quorvik.INI"),
                  each.changed ? "[h]\nk=1\nlasttried=" + each.value + "\n; kept\n" : before)
            << each.name;
        EXPECT_THAT(folder.Names(), ::testing::ElementsAre("quorvik.INI")) << each.name;
        struct stat now {};
        ::stat(ini.c_str(), &now);
        // The same inode proves that the text was written into the existing file. A replacement by
        // rename would show a new one.
        EXPECT_EQ(now.st_ino, old.st_ino) << each.name;
    }
}

// An editor that truncates the file and writes it anew over more than a second, while Quorvik
// writes: a write must neither take the half-written file as its base nor replace what the editor
// writes with a copy made before it.
TEST_F(SettingsFileDiskTest, AnotherProgramRewritingTheFileInPlaceLosesNothing) {
    std::string full;
    for (int i = 0; i < 300; ++i) {
        full += "[h" + std::to_string(i) + "]\npassword=pw\npointsto=10.0.0.1\n";
    }
    folder_.Write("quorvik.INI", full);
    // This is added after the first version went to disk, so only the editor's version has the
    // section. If it is gone at the end, a write has put an older copy back. It is also added
    // before the thread starts, because the thread reads this string without a lock.
    full += "[edited]\nby=hand\n";
    std::atomic<bool> editing{true};
    std::thread editor([&] {
        const int fd = ::open(Ini().c_str(), O_WRONLY | O_TRUNC);
        // Rounding up gives at most 26 pieces. The text is 11007 bytes, so a piece is 423 + 1 =
        // 424 bytes, and 26 pieces with a pause of 50 ms after each take about 1.3 seconds.
        const std::size_t chunk = full.size() / 26 + 1;
        for (std::size_t done = 0; done < full.size(); done += chunk) {
            [[maybe_unused]] auto written = ::write(fd, full.data() + done, std::min(chunk, full.size() - done));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(fd);
        editing = false;
    });
    SettingsFile settings(store_, Ini());
    int writes = 0;
    // The loop ends when the editor is done, or after 200 rounds of at least 20 ms each should the
    // editor hang for long. As the index stays below 300, each round writes to a section of its
    // own.
    for (int i = 0; editing && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The outcome is dropped on purpose: a write may be refused while the file is being
        // rewritten, as long as nothing is lost.
        WriteOutcome(settings,
                     [&](SettingsFile& s) { s.WriteString("h" + std::to_string(i % 300), "lasttried", "10.0.0.7"); });
        ++writes;
    }
    editor.join();
    // Without at least one write during the edit, the checks below would prove nothing.
    ASSERT_GT(writes, 0);
    // Nobody else is writing now, so this write has to go through. It is not wrapped, and a
    // refusal would fail the test.
    settings.WriteString("h0", "lasttried", "10.0.0.8");

    // A new object has nothing in memory, so its answers come from the disk. It must find the 300
    // numbered sections and the editor's own, 301 in all.
    SettingsFile reader(store_, Ini());
    EXPECT_EQ(reader.ReadSections().size(), 301u);
    EXPECT_EQ(reader.ReadString("h299", "pointsto", "lost"), "10.0.0.1");
    EXPECT_EQ(reader.ReadString("edited", "by", "lost"), "hand");
    EXPECT_EQ(reader.ReadString("h0", "lasttried", "lost"), "10.0.0.8");
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("quorvik.INI"));
}

TEST_F(SettingsFileDiskTest, AFileThatCannotBeReadGivesDefaultsAndIsNeverOverwritten) {
    const std::string before = "[h]\nk=1\n";
    folder_.Write("quorvik.INI", before);
    ::chmod(Ini().c_str(), 0200);
    ::chmod(folder_.Path().c_str(), 0777);
    // Mode 0200 leaves no one but root able to read the file, while the open folder would allow it
    // to be replaced. The write must still be refused, since its new text would be built without
    // the old keys.
    std::string outcome = InChildWithoutRoot([&] {
        SettingsFile settings(store_, Ini());
        return settings.ReadString("h", "k", "default") + "|" +
               WriteOutcome(settings, [](SettingsFile& s) { s.WriteString("h", "m", "2"); });
    });
    EXPECT_EQ(outcome, "default|Permission denied");
    EXPECT_EQ(folder_.Read("quorvik.INI"), before);
}

// Each stands where the settings file should be. None may block a read, be read without end, or be
// replaced by a write: reads give the defaults, writes are refused, and the reason is told once.
TEST_F(SettingsFileDiskTest, WhatIsNoRegularFileOfBoundedSizeReadsAsDefaultsAndRefusesWrites) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends.
    // The sparse file is 129 times 2^20 bytes, one MiB over the limit, and its hole takes up next
    // to no disk space.
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "Not a regular file"},
        {"link to /dev/zero", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
         "Not a regular file"},
        {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, "Not a regular file"},
        {"sparse file of 129 MiB",
         [](const std::string& path) {
             std::FILE* file = std::fopen(path.c_str(), "w");
             std::fputs("[h]\nk=1\n", file);
             std::fclose(file);
             ASSERT_EQ(::truncate(path.c_str(), off_t{129} << 20), 0);
         },
         "Larger than 128 MiB"},
    };
    for (const Case& each : cases) {
        TempFolder folder;
        const std::string path = folder.PathOf("quorvik.INI");
        each.make(path);
        struct stat before {};
        // stat follows links, so for the linked case it describes the device. Had a write replaced
        // the link with a file, the second call would give another inode.
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        SettingsFile settings(store_, path);
        std::vector<std::string> reasons;
        settings.OnUnreadable([&](const std::string& reason) { reasons.push_back(reason); });
        EXPECT_EQ(settings.ReadString("h", "k", "default"), "default") << each.name;
        EXPECT_TRUE(settings.ReadSections().empty()) << each.name;
        EXPECT_EQ(WriteOutcome(settings, [](SettingsFile& s) { s.WriteString("h", "k", "2"); }), each.reason)
            << each.name;
        // Three calls have failed by now, two reads and a write, yet the callback has run only
        // once.
        EXPECT_THAT(reasons, ::testing::ElementsAre(each.reason)) << each.name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << each.name;
        EXPECT_EQ(after.st_size, before.st_size) << each.name;
    }
}

// A successful read arms the report again. The two reads of the first FIFO give one report, the
// regular file reads well in between, and the second FIFO gives another report with the same text.
TEST_F(SettingsFileDiskTest, AFileThatReadsAgainIsReportedAgainWhenItNextFails) {
    SettingsFile settings(store_, Ini());
    std::vector<std::string> reasons;
    settings.OnUnreadable([&](const std::string& reason) { reasons.push_back(reason); });
    ASSERT_EQ(::mkfifo(Ini().c_str(), 0600), 0);
    settings.ReadString("h", "k", "");
    settings.ReadString("h", "k", "");
    ::unlink(Ini().c_str());
    folder_.Write("quorvik.INI", "[h]\nk=1\n");
    EXPECT_EQ(settings.ReadString("h", "k", ""), "1");
    ::unlink(Ini().c_str());
    ASSERT_EQ(::mkfifo(Ini().c_str(), 0600), 0);
    settings.ReadString("h", "k", "");
    EXPECT_THAT(reasons, ::testing::ElementsAre("Not a regular file", "Not a regular file"));
}

TEST_F(SettingsFileDiskTest, AReadOnlyFileInAnOpenFolderIsNotReplaced) {
    const std::string before = "[h]\nk=1\n";
    folder_.Write("quorvik.INI", before);
    ::chmod(Ini().c_str(), 0444);
    ::chmod(folder_.Path().c_str(), 0777);
    // In a folder open to all, the system would let a rename replace even a read-only file. The
    // refusal therefore has to come from looking at the mode of the file itself.
    std::string outcome = InChildWithoutRoot([&] {
        SettingsFile settings(store_, Ini());
        return WriteOutcome(settings, [](SettingsFile& s) { s.WriteString("h", "k", "2"); });
    });
    EXPECT_EQ(outcome, "Permission denied");
    EXPECT_EQ(folder_.Read("quorvik.INI"), before);
}

TEST_F(SettingsFileDiskTest, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
    ::mkdir(folder_.PathOf("elsewhere").c_str(), 0700);
    folder_.Write("elsewhere/real.INI", "[h]\nk=1\n");
    // The target is relative, so it counts from the folder that holds the link and not from the
    // working directory of the process.
    ASSERT_EQ(::symlink("elsewhere/real.INI", Ini().c_str()), 0);
    SettingsFile settings(store_, Ini());
    settings.WriteString("h", "k", "2");
    struct stat link {};
    // lstat describes the link itself, where stat would describe the file behind it and could not
    // tell whether the link survived.
    ASSERT_EQ(::lstat(Ini().c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(folder_.Read("elsewhere/real.INI"), "[h]\nk=2\n");
    EXPECT_EQ(settings.ReadString("h", "k", ""), "2");
}

TEST_F(SettingsFileDiskTest, ANewFileIsPrivateAndAnExistingFileKeepsItsMode) {
    // With the mask cleared, nothing outside the store takes bits away, so the 0600 found below is
    // the mode the store asked for. The mask belongs to the whole process and is put back right
    // after the write.
    mode_t oldMask = ::umask(0);
    SettingsFile settings(store_, Ini());
    settings.WriteString("h", "password", "x");
    ::umask(oldMask);
    EXPECT_EQ(FileMode(Ini()), 0600u);

    ::chmod(Ini().c_str(), 0640);
    settings.WriteString("h", "pointsto", "10.0.0.1");
    EXPECT_EQ(FileMode(Ini()), 0640u);
    EXPECT_EQ(settings.ReadString("h", "pointsto", ""), "10.0.0.1");
}

// The reason is the C library's own text, which the Windows store words differently.
TEST_F(SettingsFileDiskTest, AWriteIntoAMissingFolderFailsWithTheSystemsReason) {
    SettingsFile settings(store_, folder_.PathOf("missing/quorvik.INI"));
    EXPECT_EQ(WriteOutcome(settings, [](SettingsFile& s) { s.WriteInteger("config", "connection", 0); }),
              "No such file or directory");
}

// A writer killed at any moment leaves either the old or the new file, whole.
TEST_F(SettingsFileDiskTest, AWriterKilledAtRandomMomentsNeverLeavesATornFile) {
    // The two values differ in letter and in length, so a mix of an old and a new text matches
    // neither of them.
    const std::string valueA(200, 'a');
    const std::string valueB(300, 'b');
    {
        SettingsFile settings(store_, Ini());
        for (const char* key : {"one", "two", "three"}) {
            settings.WriteString("crash", key, valueA);
        }
    }
    const std::string tempPrefix = ".quorvik.INI.";
    // The fixed seed gives the same series of delays in each run, though the moment a kill hits
    // still depends on the scheduler.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int rounds = 0;
    // The loop stops at 200 rounds or after 8 seconds, whichever comes first, to keep slow
    // machines from running on.
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        pid_t child = ::fork();
        // The child never leaves the loop below, so it never gets to the checks. It ends by the
        // parent's kill or by the alarm.
        if (child == 0) {
            ::alarm(20); // ends the writer should this test die before it kills it
            SettingsFile settings(store_, Ini());
            for (unsigned i = 0;; ++i) {
                // The key changes with each write and the value after every three: writes 0 to 2
                // put the longer value under all three keys, writes 3 to 5 the shorter one, and so
                // on. The file thus keeps changing in size.
                settings.WriteString("crash",
                                     i % 3 == 0   ? "one"
                                     : i % 3 == 1 ? "two"
                                                  : "three",
                                     (i / 3) % 2 == 0 ? valueB : valueA);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        SettingsFile reader(store_, Ini());
        ASSERT_THAT(reader.ReadSections(), ::testing::ElementsAre("crash")) << "round " << rounds;
        for (const char* key : {"one", "two", "three"}) {
            std::string value = reader.ReadString("crash", key, "missing");
            ASSERT_TRUE(value == valueA || value == valueB) << "round " << rounds << " key " << key;
        }
        auto names = folder_.Names();
        // Two names are the settings file and the temporary file of the writer just killed. A
        // third would mean that leftovers of earlier rounds are not removed by later writers.
        ASSERT_LE(names.size(), 2u) << "temporary files pile up in round " << rounds;
    }
    // Too few rounds would make the result say little, so a very slow run fails here.
    EXPECT_GE(rounds, 50);
    SettingsFile settings(store_, Ini());
    // One undisturbed write must also remove what the last killed writer left behind.
    settings.WriteString("crash", "one", valueA);
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("quorvik.INI"));
}

} // namespace
} // namespace quorvik::test
