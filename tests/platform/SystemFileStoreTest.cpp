// The file store's policy on files in memory: when it writes beside the file and when in place,
// what it leaves behind when a step fails, what it removes of others' leftovers, and what it
// refuses to read or replace. Each backend's own calls are tested on real files.

#include "platform/SystemFileStore.h"

#include "support/FakeFileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// The reason a replace failed, or "replaced" when it went through.
template <typename Write> std::string Outcome(Write write) {
    // A FileChangedError comes back as a fixed word, so a case can tell it from the store's other
    // errors, which come back with their own text. An exception of another type is not caught here
    // and fails the test that let it out.
    try {
        write();
        return "replaced";
    } catch (const platform::FileChangedError&) {
        return "changed";
    } catch (const platform::FileStoreError& error) {
        return error.what();
    }
}

// Runs the real store over a file system in memory. The tests set up files, failures and hooks
// through `files`, call the store, then look through `files` again at what it did.
class SystemFileStoreTest : public ::testing::Test {
protected:
    // Drops the stamp that Replace returns. Tests that need the stamp call the store directly.
    std::string ReplaceOutcome(std::string_view contents, const std::optional<platform::FileStamp>& base) {
        return Outcome([&] { store.Replace(path, contents, base); });
    }
    // A missing file gives no value and an empty file gives an empty string, so a case can expect
    // either one.
    std::optional<std::string> BytesOf(const std::string& name) {
        const FakeFileSystem::File* file = files.Find(name);
        return file ? std::optional<std::string>(file->bytes) : std::nullopt;
    }
    // Searches the whole journal, so it also finds a step whose effect was undone later.
    bool Journaled(const std::string& entry) const {
        return std::find(files.journal.begin(), files.journal.end(), entry) != files.journal.end();
    }

    // The order of these three members matters. `files` must be bound to the object before `store`
    // takes the pointer, as owned_ is null from then on. With `store` declared before `files`, the
    // reference would be made from a null pointer.
    std::unique_ptr<FakeFileSystem> owned_ = std::make_unique<FakeFileSystem>();
    FakeFileSystem& files = *owned_;
    platform::SystemFileStore store{std::move(owned_)};
    const std::string path = "folder/quorvik.INI";
    const std::string temp = "folder/.quorvik.INI.7.tmp"; // of process 7, this one
};

TEST_F(SystemFileStoreTest, AReplaceMovesASyncedFileFromBesideOverTheVersionItWasMadeFrom) {
    files.Put(path, "old").mode = 0640;
    const auto base = store.Stat(path);
    // The lookups of the setup are journaled too. With them cleared, the first "look" in the list
    // below is Replace's own.
    files.journal.clear();

    const platform::FileStamp stamp = store.Replace(path, "new", base);

    // Written and on disk before the last look, and that look right before the move.
    EXPECT_THAT(files.journal, ElementsAre("look " + path, "create " + temp, "write " + temp, "sync " + temp,
                                           "close " + temp, "look " + path, "rename " + temp + " " + path));
    // Looked up anew, since the rename put another file under this name. Its mode 0640 was taken
    // over from the old file; the new file further down has none to take over and gets 0600.
    const FakeFileSystem::File& now = *files.Find(path);
    EXPECT_EQ(now.bytes, "new");
    EXPECT_EQ(now.mode, 0640u);
    // The returned stamp is that of the file now in place, so a caller can pass it as the base of
    // the next replace.
    EXPECT_EQ(stamp, files.StampOf(now));
    EXPECT_NE(stamp, base);
    EXPECT_THAT(files.Names("folder/"), ElementsAre("quorvik.INI"));

    // A new file is made the same way, and private.
    const platform::FileStamp made = store.Replace("folder/new.INI", "first", std::nullopt);
    EXPECT_EQ(store.Stat("folder/new.INI"), made);
    EXPECT_EQ(files.Find("folder/new.INI")->mode, 0600u);
}

// The base stamp says which version the caller worked from. Each case makes the file differ from
// it at another moment, and the store must then give up its own bytes and keep the other
// program's.
TEST_F(SystemFileStoreTest, AFileThatIsNoLongerTheBaseVersionIsLeftAsTheOtherProgramMadeIt) {
    struct Case {
        const char* name;
        bool existsBefore;
        // Runs in the middle of the replace. Null means that the edit is made before Replace is
        // called.
        std::function<void(FakeFileSystem&, const std::string&)> meanwhile;
        std::optional<std::string> left; // no value: no file
    };
    const Case cases[] = {
        {"edited while the new file was written", true,
         [](FakeFileSystem& files, const std::string& path) { files.Put(path, "edited"); }, "edited"},
        {"removed while the new file was written", true,
         [](FakeFileSystem& files, const std::string& path) { files.files.erase(path); }, std::nullopt},
        {"made while the new file was written", false,
         [](FakeFileSystem& files, const std::string& path) { files.Put(path, "made"); }, "made"},
        {"edited before the write began", true, nullptr, "edited"},
    };
    for (const Case& each : cases) {
        files.files.clear();
        files.afterEach = nullptr;
        // Without a value the base says that there was no file, so a file that turns up later
        // counts as a change as well.
        std::optional<platform::FileStamp> base;
        if (each.existsBefore) {
            base = files.StampOf(files.Put(path, "base"));
        }
        if (each.meanwhile) {
            // Closing the temporary file is the last step before the store's second look at the
            // path, as the journal in the first test shows. A change made here is therefore missed
            // by the first look and has to be caught by the second.
            files.afterEach = [&](const std::string& entry) {
                if (entry == "close " + temp) {
                    each.meanwhile(files, path);
                }
            };
        } else {
            // Here the file differs from its base from the outset, so the first look can already
            // tell.
            files.Put(path, "edited");
        }
        EXPECT_EQ(ReplaceOutcome("ours", base), "changed") << each.name;
        EXPECT_EQ(BytesOf(path), each.left) << each.name;
        // The refused bytes must not stay behind beside the file.
        EXPECT_EQ(files.Find(temp), nullptr) << each.name;
    }
}

TEST_F(SystemFileStoreTest, AWriteRemovesTheTemporaryFilesOfWritersThatNoLongerRun) {
    files.Put(path, "old");
    // Process 13 is the one writer that still runs, so its temporary file may be in use. The
    // writers 12 and 999 below are gone.
    files.runningProcesses = {13};
    const std::vector<std::string> kept = {
        "quorvik.INI",
        ".quorvik.INI.13.tmp",         // its writer runs
        ".quorvik.INI.x12.tmp",        // not a process id
        ".quorvik.INI.1234567890.tmp", // longer than any process id
        ".quorvik.INI..tmp",
        ".quorvik.INI.12.tmp.old",
        ".other.INI.12.tmp", // another file's
        "quorvik.INI.12.tmp",
    };
    for (const std::string& name : kept) {
        files.Put("folder/" + name, "");
    }
    // These two are missing from `kept` and must go. The second shows that leading zeros do not
    // keep a name from being read as a process id.
    files.Put("folder/.quorvik.INI.12.tmp", "half");
    files.Put("folder/.quorvik.INI.000999.tmp", "half");

    // The base is taken only now because the loop above also wrote an empty quorvik.INI over
    // "old"; an earlier stamp would end in a FileChangedError.
    store.Replace(path, "new", store.Stat(path));
    EXPECT_THAT(files.Names("folder/"), UnorderedElementsAreArray(kept));
}

TEST_F(SystemFileStoreTest, ATemporaryNameOfOurOwnThatIsTakenIsTakenBackOnce) {
    // Left by an earlier process with the same id.
    files.Put(path, "old");
    // The name holds this process's own id, so the store meets the leftover when it creates its
    // temporary file. It removes the leftover and tries once more.
    files.Put(temp, "half");
    EXPECT_EQ(ReplaceOutcome("new", store.Stat(path)), "replaced");
    EXPECT_EQ(files.Find(path)->bytes, "new");
    EXPECT_THAT(files.Names("folder/"), ElementsAre("quorvik.INI"));

    // Taken again at once: someone else holds it, and the file stays as it is.
    files.afterEach = [&](const std::string& entry) {
        // Fires at each create, so the name is taken again for the second try too. The store then
        // reports the error instead of removing files in a loop.
        if (entry == "create " + temp) {
            files.Put(temp, "theirs");
        }
    };
    EXPECT_EQ(ReplaceOutcome("newer", store.Stat(path)), "File exists");
    EXPECT_EQ(files.Find(path)->bytes, "new");
    // Cleaning up after the failure must not remove a file that this store did not create.
    EXPECT_EQ(files.Find(temp)->bytes, "theirs");
}

TEST_F(SystemFileStoreTest, WhereTheFolderRefusesNewFilesTheFileIsRewrittenInPlaceOrKeepsItsOldBytes) {
    struct Case {
        const char* name;
        // Bytes that the disk still takes; no value means no limit.
        std::optional<std::size_t> room;
        bool staleBase;
        const char* outcome;
        const char* left;
    };
    // In the second case the 12 bytes of "the new text" do not fit into a room of 5. The rewrite
    // fails after it has begun, and the store has to put the 3 bytes of "old" back.
    const Case cases[] = {
        {"room enough", std::nullopt, false, "replaced", "the new text"},
        {"disk full halfway", 5, false, "No space left on device", "old"},
        {"edited by another program", std::nullopt, true, "changed", "edited"},
    };
    for (const Case& each : cases) {
        files.files.clear();
        files.refuseNewFiles = true;
        // Lifts the limit of the case before, so that the setup is not bound by it. The limit of
        // this case is set only once the file and its base are ready.
        files.room = std::nullopt;
        const FakeFileSystem::File& file = files.Put(path, "old");
        // An unchanged inode shows that the same file was rewritten and no other was moved over
        // it.
        const std::uint64_t inode = file.inode;
        auto base = store.Stat(path);
        if (each.staleBase) {
            files.Put(path, "edited");
        }
        files.room = each.room;
        // Stays empty when Replace throws, so the stamp is compared only for the case that goes
        // through.
        std::optional<platform::FileStamp> stamp;
        EXPECT_EQ(Outcome([&] { stamp = store.Replace(path, "the new text", base); }), each.outcome) << each.name;
        EXPECT_EQ(file.bytes, each.left) << each.name;
        EXPECT_EQ(file.inode, inode) << each.name;
        EXPECT_THAT(files.Names("folder/"), ElementsAre("quorvik.INI")) << each.name;
        if (stamp) {
            EXPECT_EQ(*stamp, store.Stat(path)) << each.name;
        }
    }

    // Nothing to rewrite: the folder's refusal is the reason.
    files.files.clear();
    EXPECT_EQ(ReplaceOutcome("x", std::nullopt), "Permission denied");
    EXPECT_THAT(files.Names("folder/"), IsEmpty());
}

TEST_F(SystemFileStoreTest, AStepThatFailsOnTheWayLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* failing;
        std::optional<std::size_t> room;
        const char* reason;
    };
    // Each case breaks one step, in the order in which a replace takes them. An empty name fails
    // no call and leaves the failure to the room: 4 bytes for a text of 12.
    const Case cases[] = {
        {"CreateNew", std::nullopt, "Input/output error"}, // nothing was made
        {"", 4, "No space left on device"},                // the new file is cut
        {"Sync", std::nullopt, "Input/output error"},
        {"Close", std::nullopt, "Input/output error"}, // a write that the system could not finish
        {"RenameOver", std::nullopt, "Input/output error"},
    };
    for (const Case& each : cases) {
        files.files.clear();
        const FakeFileSystem::File& old = files.Put(path, "old");
        const platform::FileStamp before = files.StampOf(old);
        files.failing = {each.failing};
        files.room = each.room;
        EXPECT_EQ(ReplaceOutcome("the new text", before), each.reason) << each.failing;
        // Stricter than comparing the bytes: an old file rewritten with the same text would have
        // another stamp.
        EXPECT_EQ(store.Stat(path), before) << each.failing;
        EXPECT_EQ(files.Find(path)->bytes, "old") << each.failing;
        EXPECT_THAT(files.Names("folder/"), ElementsAre("quorvik.INI")) << each.failing;
    }
}

// What stands in the file's place, made from a plain file, and why the store refuses it.
struct Refused {
    const char* name;
    // Changes the file where it lies in the fake, so the name and its bytes stay as they were put.
    std::function<void(FakeFileSystem::File&)> make;
    const char* reason;
};
// Shared by the write test and the read test, as both must refuse it with the same words.
const Refused kNoRegularFile{"FIFO, device or folder", [](FakeFileSystem::File& file) { file.regular = false; },
                             "Not a regular file"};

TEST_F(SystemFileStoreTest, WhatIsNoRegularFileOrIsReadOnlyIsRefusedBeforeAnythingIsWritten) {
    const Refused cases[] = {
        kNoRegularFile,
        {"read-only file", [](FakeFileSystem::File& file) { file.readOnly = true; }, "Permission denied"},
    };
    for (const Refused& each : cases) {
        files.files.clear();
        files.journal.clear();
        FakeFileSystem::File& file = files.Put(path, "old");
        each.make(file);
        // The base is taken after the file was altered, so it is current and the refusal cannot
        // come from a changed version.
        EXPECT_EQ(ReplaceOutcome("new", files.StampOf(file)), each.reason) << each.name;
        EXPECT_EQ(file.bytes, "old") << each.name;
        // The folder's names alone would not show a temporary file that was made and removed
        // again.
        EXPECT_FALSE(Journaled("create " + temp)) << each.name;
        EXPECT_THAT(files.Names("folder/"), ElementsAre("quorvik.INI")) << each.name;
    }
}

TEST_F(SystemFileStoreTest, AReadTakesInOnlyRegularFilesOfBoundedSize) {
    // A missing file is an ordinary answer without a value, not an error.
    EXPECT_FALSE(store.Read(path));
    EXPECT_FALSE(store.Stat(path));

    const FakeFileSystem::File& file = files.Put(path, "[h]\nk=1\n");
    const auto read = store.Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "[h]\nk=1\n");
    EXPECT_EQ(read->stamp, files.StampOf(file));
    EXPECT_EQ(store.Stat(path), read->stamp);

    // The limit is 128 MiB, and the second case states one byte more, 134,217,729, though it holds
    // only 8. The third gives no such size and just never ends, so the bytes must also be counted
    // while they are read.
    const Refused cases[] = {
        kNoRegularFile,
        {"larger than the limit", [](FakeFileSystem::File& file) { file.statedSize = (128u << 20) + 1; },
         "Larger than 128 MiB"},
        {"growing without end while it is read", [](FakeFileSystem::File& file) { file.endless = true; },
         "Larger than 128 MiB"},
    };
    for (const Refused& each : cases) {
        each.make(files.Put("folder/" + std::string(each.name), "[h]\nk=1\n"));
        EXPECT_EQ(Outcome([&] { store.Read("folder/" + std::string(each.name)); }), each.reason) << each.name;
    }
}

TEST_F(SystemFileStoreTest, AFileIsSettledWhenUntouchedForASecondOrUnchangedAMomentLater) {
    const platform::FileStamp seen = files.StampOf(files.Put(path, "[h]\n"));
    platform::FileStamp older = seen;
    // With the clock set one nanosecond past the file's change, this stamp is 1,000,000,001 ns old
    // and the other two are 1 ns old. Only a stamp younger than a second makes the store pause and
    // look again.
    older.modifiedNs -= 1'000'000'000;
    platform::FileStamp growing = seen;
    // Stands for a look taken when the file had 3 of its 4 bytes. The second look finds 4, so the
    // file is still being written.
    growing.size -= 1;
    struct Case {
        const char* name;
        platform::FileStamp stamp;
        bool settled;
        std::size_t pauses;
    };
    // The first case also shows that age alone is enough: the file's present stamp differs from
    // `older`, and the answer is still true.
    const Case cases[] = {
        {"untouched for a second", older, true, 0},
        {"changed just now, the same a moment later", seen, true, 1},
        {"changed just now, different a moment later", growing, false, 1},
    };
    for (const Case& each : cases) {
        files.pauses.clear();
        files.nowNs = seen.modifiedNs + 1;
        EXPECT_EQ(store.IsSettled(path, each.stamp), each.settled) << each.name;
        EXPECT_EQ(files.pauses.size(), each.pauses) << each.name;
    }
    files.files.clear();
    // A file that has gone is not settled, even though the stamp was once right.
    EXPECT_FALSE(store.IsSettled(path, seen));
}

} // namespace
} // namespace quorvik::test
