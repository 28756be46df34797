// The settings file's reading and editing rules, on real files in a temporary folder.

#include "settings/SettingsFile.h"
#include "platform/AsciiText.h"
#include "settings/SectionNameRoundTrips.h"
#include "support/RealFileStore.h"
#include "support/RealTextCodec.h"
#include "support/TempFolder.h"
#include "support/Utf16Bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using test::TempFolder;
using ::testing::ElementsAre;

// Without QUORVIK_FIXTURES the path is relative, so the tests then have to run from the folder
// that holds tests/fixtures.
std::string Fixture(const std::string& name) {
    const char* root = std::getenv("QUORVIK_FIXTURES");
    return test::ReadWholeFile(std::string(root ? root : "tests/fixtures") + "/windows-profile/" + name);
}

// A test starts either with Open, which puts given bytes on disk, or with Settings, which leaves
// the file missing. settings_ is declared last so that it is destroyed before the store and the
// codec it was given.
class SettingsFileTest : public ::testing::Test {
protected:
    // The bytes are written before the first SettingsFile is made. A second call in one test would
    // replace the file but keep the same object.
    SettingsFile& Open(const std::string& bytes) {
        folder_.Write("quorvik.INI", bytes);
        return Settings();
    }
    // Built at the first call and then kept, so one test's reads and writes go through the same
    // object and whatever it remembers. "\n" is the line end for a file that has none yet.
    SettingsFile& Settings() {
        if (!settings_) {
            settings_ = std::make_unique<SettingsFile>(store_, folder_.PathOf("quorvik.INI"), "\n", &codec_);
        }
        return *settings_;
    }
    std::string OnDisk() const { return folder_.Read("quorvik.INI"); }

    TempFolder folder_;
    RealFileStore store_;
    RealTextCodec codec_;
    std::unique_ptr<SettingsFile> settings_;
};

// Section and key names match in either letter case, blanks around "=" do not count, and one pair
// of quotes around a value is taken off. Lines without a usable key, such as "just words", answer
// to no name.
TEST_F(SettingsFileTest, ReadsAHandWrittenFileAsTheWindowsReaderDoes) {
    SettingsFile& settings = Open(Fixture("hand-written.INI"));
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"config", "connection", "1"},          {"CONFIG", "Connection", "1"},     {"config", "language", "nl"},
        {"Alpha", "pointsto", "10.0.0.1"},      {"alpha", "PASSWORD", "quoted"},   {"zulu", "x", "y"},
        {"config", "just words", std::nullopt}, {"Alpha", "# hash", std::nullopt}, {"nosuch", "x", std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(settings.ReadValue(each.section, each.key), each.value) << each.section << "/" << each.key;
    }
    EXPECT_EQ(settings.ReadString("Alpha", "lasttried", "nada"), "nada");
    // The default of -1 cannot be mistaken for the stored 1, so the value must have come from the
    // file.
    EXPECT_EQ(settings.ReadInteger("config", "connection", -1), 1);
    // Sections come in file order and in the spelling of their headers, whatever spelling was used
    // to ask for them.
    EXPECT_THAT(settings.ReadSections(), ElementsAre("config", "Alpha", "zulu"));
}

TEST_F(SettingsFileTest, ReadsAFileTheWindowsWriterWrote) {
    SettingsFile& settings = Open(Fixture("after-windows-writes.INI"));
    // The key is present without a value, which is an answer in itself; the default is for keys
    // that are missing.
    EXPECT_EQ(settings.ReadString("config", "empty", "default"), "");
    EXPECT_EQ(settings.ReadString("alpha", "pointsto", "nada"), "10.0.0.7");
    EXPECT_EQ(settings.ReadString("ALPHA", "lastupdate", "Never"), "Mar 5 2003 14:07");
    EXPECT_EQ(settings.ReadString("newhost", "password", "nada"), "p");
    EXPECT_THAT(settings.ReadSections(), ElementsAre("config", "Alpha", "newhost"));
}

// The Windows writer's own steps, which rewrite its whole file; this writer touches only its lines.
TEST_F(SettingsFileTest, TheWindowsWriterStepsKeepEveryUntouchedByte) {
    SettingsFile& settings = Open(Fixture("hand-written.INI"));
    settings.WriteString("Alpha", "pointsto", "10.0.0.7");
    settings.WriteString("alpha", "lastupdate", "Mar 5 2003 14:07");
    settings.WriteString("newhost", "password", "p");
    settings.EraseSection("zulu");
    // The replaced line keeps its indent, its spelling "PointsTo" and the blanks around "=".
    // lastupdate is new and goes after the section's last key, ahead of "# hash"; newhost goes to
    // the end.
    EXPECT_EQ(OnDisk(), "; comment\n[config]\nconnection = 1\nlanguage=nl\n\njust words\n[Alpha]\n"
                        "password=\"quoted\"\n  PointsTo = 10.0.0.7\nlastupdate=Mar 5 2003 14:07\n# hash\n"
                        "[newhost]\npassword=p\n");

    SettingsFile windows(store_, folder_.PathOf("windows.INI"));
    folder_.Write("windows.INI", Fixture("after-windows-writes.INI"));
    for (const char* key : {"password", "pointsto", "lastupdate"}) {
        // The two files differ in their bytes, since one writer rewrote everything, so they are
        // compared by what a reader gets from them.
        EXPECT_EQ(settings.ReadValue("alpha", key), windows.ReadValue("alpha", key)) << key;
    }
    EXPECT_EQ(settings.ReadSections(), windows.ReadSections());
}

TEST_F(SettingsFileTest, ANewFileEndsAsTheWindowsOneDidButWithLineFeeds) {
    SettingsFile& settings = Settings();
    settings.WriteInteger("config", "connection", 0);
    settings.WriteString("alpha", "lasttried", "10.0.0.1");
    settings.WriteString("alpha", "lastupdate", "Mar 5 2003 14:07");
    // The other spelling must find the section and key written before and change that line, not
    // add a second one.
    settings.WriteString("ALPHA", "LastTried", "10.0.0.2");
    settings.EraseSection("alpha");
    std::string windows = Fixture("new-file-after-erase.INI");
    // The Windows file ends its lines with CRLF; without the CRs it has to match this file byte
    // for byte.
    std::erase(windows, '\r');
    EXPECT_EQ(OnDisk(), windows);
}

TEST_F(SettingsFileTest, ANewFileTakesTheLineEndItIsGivenAndAnOldOneKeepsItsOwn) {
    // The Windows build creates its files with CRLF, as the system's own writer did byte for byte.
    SettingsFile created(store_, folder_.PathOf("new.INI"), "\r\n");
    created.WriteInteger("config", "connection", 0);
    created.WriteString("alpha", "lasttried", "10.0.0.1");
    created.WriteString("alpha", "lastupdate", "Mar 5 2003 14:07");
    created.WriteString("ALPHA", "LastTried", "10.0.0.2");
    created.EraseSection("alpha");
    EXPECT_EQ(folder_.Read("new.INI"), Fixture("new-file-after-erase.INI"));

    folder_.Write("old.INI", "[config]\nconnection=1\n");
    // The CRLF given here is for files without a line end of their own. This file has LF, so the
    // new section must be written with LF too.
    SettingsFile old(store_, folder_.PathOf("old.INI"), "\r\n");
    old.WriteString("alpha", "pointsto", "10.0.0.1");
    EXPECT_EQ(folder_.Read("old.INI"), "[config]\nconnection=1\n[alpha]\npointsto=10.0.0.1\n");
}

// One edit of a whole file. The name becomes part of the test's name, so it has to be unique and
// made of letters and digits.
struct EditCase {
    const char* name;
    const char* before;
    std::function<void(SettingsFile&)> edit;
    const char* after;
};

// GoogleTest finds this by its name when it describes a parameter; without it, the structure would
// be printed as raw bytes.
void PrintTo(const EditCase& each, std::ostream* out) {
    *out << each.name;
}

class SettingsFileEditTest : public SettingsFileTest, public ::testing::WithParamInterface<EditCase> {};

// The complete file is compared, so a change to a line that the edit does not concern fails the
// test as well.
TEST_P(SettingsFileEditTest, ChangesOnlyItsOwnLine) {
    SettingsFile& settings = Open(GetParam().before);
    GetParam().edit(settings);
    EXPECT_EQ(OnDisk(), GetParam().after);
}

// The helpers return the edit as a function to be run later. They capture the pointers by value,
// and these stay valid because the table passes string literals, which live as long as the
// program.
auto Write(const char* section, const char* key, const char* value) {
    return [=](SettingsFile& settings) { settings.WriteString(section, key, value); };
}
auto Erase(const char* section) {
    return [=](SettingsFile& settings) { settings.EraseSection(section); };
}
auto EraseKey(const char* section, const char* key) {
    return [=](SettingsFile& settings) { settings.EraseKey(section, key); };
}
// The list of edits is copied into the function. An edit without a value removes its key.
auto WriteKeys(const char* section, std::vector<SettingsFile::KeyEdit> edits) {
    return [=](SettingsFile& settings) { settings.WriteKeys(section, edits); };
}

// Some results need a trace. WriteKeysEditsInOrder sets k to 9, drops r, adds n as 4, finds no
// "gone" and turns n into 5, so one n line remains. In DuplicateSection the first [a] is the one
// read, so m is added there although [A] has an m; erasing a section, in contrast, takes both. A
// value with quotes of its own gets another pair, because the reader takes one pair off.
INSTANTIATE_TEST_SUITE_P(
    Edits, SettingsFileEditTest,
    ::testing::Values(
        EditCase{"ReplaceKeepsSpellingAndBlanks", "[A]\n  Key = old  \n", Write("a", "KEY", "new"),
                 "[A]\n  Key = new\n"},
        EditCase{"ReplaceEmptyValue", "[a]\nk=\nz=1\n", Write("a", "k", "v"), "[a]\nk=v\nz=1\n"},
        EditCase{"NewKeyAfterLastKeyBeforeBlankAndComment", "[a]\nk=1\n\n; about b\n[b]\n", Write("a", "n", "2"),
                 "[a]\nk=1\nn=2\n\n; about b\n[b]\n"},
        EditCase{"NewKeyInSectionWithoutKeys", "[a]\n; note\n[b]\n", Write("a", "n", "2"), "[a]\nn=2\n; note\n[b]\n"},
        EditCase{"NewKeyAtUnterminatedEnd", "[a]\nk=1", Write("a", "n", "2"), "[a]\nk=1\nn=2\n"},
        EditCase{"NewSectionAtUnterminatedEnd", "[a]\nk=1", Write("b", "n", "2"), "[a]\nk=1\n[b]\nn=2\n"},
        EditCase{"CrLfKeptForNewKey", "[a]\r\nk=1\r\n", Write("a", "n", "2"), "[a]\r\nk=1\r\nn=2\r\n"},
        EditCase{"CrLfKeptForNewSection", "[a]\r\nk=1\r\n", Write("b", "n", "2"), "[a]\r\nk=1\r\n[b]\r\nn=2\r\n"},
        EditCase{"CrLfKeptOnReplacedLine", "[a]\r\nk=1\r\nm=2\r\n", Write("a", "k", "9"), "[a]\r\nk=9\r\nm=2\r\n"},
        EditCase{"ConfigInAnotherCase", "[Config]\nconnection=0\n",
                 [](SettingsFile& s) { s.WriteInteger("config", "connection", 1); }, "[Config]\nconnection=1\n"},
        EditCase{"ValueWithOuterBlanksIsQuoted", "[a]\n", Write("a", "k", " padded "), "[a]\nk=\" padded \"\n"},
        EditCase{"QuotedValueKeepsItsQuotes", "[a]\n", Write("a", "k", "\"q\""), "[a]\nk=\"\"q\"\"\n"},
        EditCase{"DuplicateSectionFirstOneWins", "[a]\nk=1\n[A]\nm=3\n", Write("a", "m", "4"),
                 "[a]\nk=1\nm=4\n[A]\nm=3\n"},
        EditCase{"EraseKeepsTheRestByteForByte", "; top\n[a]\nk=1\n\n[b]\r\nx = y \njunk\n", Erase("A"),
                 "; top\n[b]\r\nx = y \njunk\n"},
        EditCase{"EraseRemovesEverySectionOfTheName", "[a]\nk=1\n[b]\nx=1\n[A]\nk=2\n", Erase("a"), "[b]\nx=1\n"},
        EditCase{"EraseOfMissingSectionChangesNothing", "[b]\nx=1", Erase("a"), "[b]\nx=1"},
        EditCase{"EraseKeyTakesItsLineAndTerminatorOnly",
                 "[a]\r\nk=1\r\n  Refused = x \r\n; note\r\n[b]\r\nrefused=y\r\n", EraseKey("A", "refused"),
                 "[a]\r\nk=1\r\n; note\r\n[b]\r\nrefused=y\r\n"},
        EditCase{"EraseKeyTakesEveryCopyInTheSectionThatIsRead", "[a]\nr=1\nk=1\nr=2\n[A]\nr=3\n", EraseKey("a", "r"),
                 "[a]\nk=1\n[A]\nr=3\n"},
        EditCase{"EraseKeyAtUnterminatedEndLeavesTheHeader", "[a]\nr=1", EraseKey("a", "r"), "[a]\n"},
        EditCase{"Utf8MarkStaysInFront", "\xEF\xBB\xBF[a]\r\nk=1\r\n", Write("a", "k", "2"),
                 "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        EditCase{"EraseOfMissingKeyChangesNothing", "[a]\n;r=1\nrr=2\n[b]\nr=1\n", EraseKey("a", "r"),
                 "[a]\n;r=1\nrr=2\n[b]\nr=1\n"},
        EditCase{"WriteKeysEditsInOrderAsEachWriteWould", "[a]\r\nk=1\r\nr=2\r\n; note\r\n[b]\r\nr=3\r\n",
                 WriteKeys("A", {{"k", "9"}, {"r", std::nullopt}, {"n", "4"}, {"gone", std::nullopt}, {"n", "5"}}),
                 "[a]\r\nk=9\r\nn=5\r\n; note\r\n[b]\r\nr=3\r\n"},
        EditCase{"WriteKeysMakesTheSection", "[b]\nr=3\n", WriteKeys("a", {{"k", "1"}, {"m", "2"}}),
                 "[b]\nr=3\n[a]\nk=1\nm=2\n"},
        EditCase{"WriteKeysThatChangeNothingWriteNothing", "[a]\nk=1", WriteKeys("a", {{"gone", std::nullopt}}),
                 "[a]\nk=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ValuesAsTheReaderSeesThem) {
    SettingsFile& settings = Open("k=before any section\n[h]\nempty=\nblank=   \nq=\"x\"\nqq=\"\"\nhalf=\"x\n"
                                  "in=a=b\n inner = a  b \nk=first\nk=second\n[other]\n");
    struct Case {
        const char* key;
        std::optional<std::string> value;
    };
    // A lone quote is part of the value, so "half" keeps it. The first "=" ends the key, so
    // "in=a=b" has the key "in" and the value "a=b". Blanks inside a value stay, those around it
    // go, and of two equal keys the first counts.
    const Case cases[] = {{"empty", ""},
                          {"blank", ""},
                          {"q", "x"},
                          {"qq", ""},
                          {"half", "\"x"},
                          {"in", "a=b"},
                          {"inner", "a  b"},
                          {"k", "first"},
                          {"gone", std::nullopt},
                          // Only the whole name matches: not a part of it, nor more than it.
                          {"inn", std::nullopt},
                          {"inner ", std::nullopt},
                          {"in=a", std::nullopt},
                          {"INNER", "a  b"}};
    for (const Case& each : cases) {
        EXPECT_EQ(settings.ReadValue("h", each.key), each.value) << each.key;
    }
    EXPECT_EQ(settings.ReadString("h", "empty", "nada"), "");
    EXPECT_EQ(settings.ReadString("h", "gone", "nada"), "nada");
    EXPECT_EQ(settings.ReadString("other", "k", "nada"), "nada");
    // The line ahead of the first header belongs to no section, so asking for the empty section
    // name does not find it either.
    EXPECT_EQ(settings.ReadString("", "k", "nada"), "nada");
}

TEST_F(SettingsFileTest, WrittenValuesReadBackExactly) {
    SettingsFile& settings = Settings();
    // Outer blanks and outer quotes are what the reader strips, so these values survive only if
    // the writer quotes them. The last three look like syntax but are harmless after "k=".
    for (const char* value : {"", " ", "  a b  ", "\"", "\"\"", "\"x\"", "'x'", "a=b", "; not a comment", "[x]"}) {
        settings.WriteString("h", "k", value);
        EXPECT_EQ(settings.ReadValue("h", "k"), value);
        // A second object has nothing remembered and reads the disk, so this checks the written
        // bytes and not just the first object's memory.
        SettingsFile fresh(store_, folder_.PathOf("quorvik.INI"));
        EXPECT_EQ(fresh.ReadValue("h", "k"), value);
    }
}

TEST_F(SettingsFileTest, ReadsOnlyWholeIntegersThatFitAnInt) {
    struct Case {
        const char* text;
        int expected; // -1 is the default passed
    };
    // The text must be a number from end to end. 2147483647 is the largest int, and one more gives
    // the default instead of wrapping round; the last case is too long even for 64 bits. Blanks
    // and quotes in " 1 " and "\"5\"" are gone before the number is read. No case expects a stored
    // -1, so -1 here means the default.
    const Case cases[] = {
        {"2", 2},
        {"-7", -7},
        {"+3", 3},
        {"007", 7},
        {" 1 ", 1},
        {"\"5\"", 5},
        {"abc", -1},
        {"1x", -1},
        {"", -1},
        {"1 2", -1},
        {"0x10", -1},
        {"1.0", -1},
        {"+", -1},
        {"-", -1},
        {"+-1", -1},
        {"2147483647", INT_MAX},
        {"2147483648", -1},
        {"-2147483648", INT_MIN},
        {"-2147483649", -1},
        {"99999999999999999999", -1},
    };
    std::string file = "[n]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case has a key of its own, k0, k1 and so on, so one file holds them all.
        file += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    }
    SettingsFile& settings = Open(file);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(settings.ReadInteger("n", "k" + std::to_string(i), -1), cases[i].expected) << cases[i].text;
    }
    EXPECT_EQ(settings.ReadInteger("n", "missing", -1), -1);
}

TEST_F(SettingsFileTest, ListsSectionsInFileOrderOncePerName) {
    // Names that are empty or hold a control character are not listed: they could not be shown,
    // and an empty one would send an update without a host.
    using namespace std::string_literals;
    // The trailing s makes a std::string of the full length; as a plain literal the text would end
    // at the NUL inside [nu\0l]. The byte mark at the start is skipped, [CONFIG] repeats the first
    // name, and "[broken" has no closing bracket. Bytes above 0x7F are not control characters, so
    // the last name is listed.
    SettingsFile& settings = Open("\xEF\xBB\xBF[config]\n[Host.Example]\n[ b ]\n[CONFIG]\n[a[b]\n[broken\n"
                                  "[]\n[ \t ]\n[t\tab]\n[nu\0l]\n[del\x7f]\n[\xC3\xA9t\xC3\xA9]\n"s);
    EXPECT_THAT(settings.ReadSections(), ElementsAre("config", "Host.Example", "b", "a[b", "\xC3\xA9t\xC3\xA9"));
}

// Sections are found by a hash over words of the folded name: every length, in the other letter
// case, must find its own section and only that.
TEST_F(SettingsFileTest, FindsEverySectionInAnyCaseWhateverItsLength) {
    std::string file;
    std::vector<std::string> names;
    // Lengths from 1 to 20 include names shorter than a word, names that fill words exactly and
    // names with a few bytes left over.
    for (std::size_t size = 1; size <= 20; ++size) {
        std::string name;
        for (std::size_t i = 0; i < size; ++i) {
            // Steps of 3 through eight characters reach each of them before repeating, so long
            // names mix both letter cases, a digit, signs and a byte above 0x7F. For size 3 the
            // indexes are 3, 6 and 1, which gives "t-O".
            name += "hO5t.\xC4-x"[(i * 3 + size) % 8];
        }
        names.push_back(name);
        // The section stores its own length. No two names are equally long, so the value read back
        // tells which section was found.
        file += "[" + name + "]\npointsto=" + std::to_string(size) + "\n";
    }
    SettingsFile& settings = Open(file);
    for (const std::string& name : names) {
        std::string otherCase = name;
        for (char& c : otherCase) {
            // In ASCII the two cases of a letter differ in the bit 0x20 alone: h is 0x68 and H is
            // 0x48.
            c = ascii::IsLetter(c) ? static_cast<char>(c ^ 0x20) : c;
        }
        EXPECT_EQ(settings.ReadString(otherCase, "POINTSTO", "none"), std::to_string(name.size())) << name;
        // Changes just the last byte. A lookup that skipped the bytes left over after the last
        // full word would still find the section.
        std::string lastDiffers = name;
        lastDiffers.back() = lastDiffers.back() == '-' ? '+' : '-';
        EXPECT_EQ(settings.ReadString(lastDiffers, "pointsto", "none"), "none") << lastDiffers;
    }
}

TEST_F(SettingsFileTest, EveryListedSectionCanBeWrittenToUnderItsOwnHeader) {
    // The reader takes the last "]" as the end of the name, so these names could not be written as
    // new headers; they stand in the file already, so their keys go under the header they have.
    const std::string before = "[a]b]\npassword=pw\n[[x]\n[ spaced ]\n[q]]\n[last]\n";
    SettingsFile& settings = Open(before);
    const std::vector<std::string> listed = settings.ReadSections();
    ASSERT_THAT(listed, ElementsAre("a]b", "[x", "spaced", "q]", "last"));
    for (const std::string& name : listed) {
        // The name is passed back just as ReadSections gave it, trimmed, so " spaced " is found by
        // "spaced".
        EXPECT_NO_THROW(settings.WriteString(name, "lasttried", "10.0.0.7")) << name;
        EXPECT_EQ(settings.ReadString(name, "lasttried", "nada"), "10.0.0.7") << name;
    }
    // An unchanged list shows that the keys went under the existing headers and that no second
    // header was made.
    EXPECT_EQ(settings.ReadSections(), listed) << OnDisk();
    EXPECT_EQ(OnDisk(), "[a]b]\npassword=pw\nlasttried=10.0.0.7\n[[x]\nlasttried=10.0.0.7\n[ spaced ]\n"
                        "lasttried=10.0.0.7\n[q]]\nlasttried=10.0.0.7\n[last]\nlasttried=10.0.0.7\n");
    // A new section still needs a name that reads back as written.
    EXPECT_THROW(settings.WriteString("new]one", "k", "v"), SettingsError);
    EXPECT_THROW(settings.WriteString("", "k", "v"), SettingsError);
}

TEST_F(SettingsFileTest, EachKindOfLineEndEndsALineAndWritesKeepTheFilesOwn) {
    // Old Mac editors end lines with a lone CR; read as one line, a section name would swallow the
    // rest of the file, a password with it.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        // A folder for each line end, so that one round does not start from the file the last one
        // wrote.
        TempFolder folder;
        // The last line has no line end. Before the new section can be added, the writer has to
        // finish this line in the file's own way.
        folder.Write("quorvik.INI", "[alpha]" + eol + "password=secret" + eol + "[beta]" + eol + "pointsto=10.0.0.1");
        SettingsFile settings(store_, folder.PathOf("quorvik.INI"));
        // PrintToString shows the line end as an escape; a raw CR would garble the failure
        // message.
        const std::string shown = ::testing::PrintToString(eol);
        EXPECT_THAT(settings.ReadSections(), ElementsAre("alpha", "beta")) << shown;
        EXPECT_EQ(settings.ReadString("alpha", "password", ""), "secret") << shown;
        EXPECT_EQ(settings.ReadString("beta", "pointsto", ""), "10.0.0.1") << shown;
        settings.WriteString("alpha", "lasttried", "10.0.0.7");
        settings.WriteString("gamma", "pointsto", "10.0.0.8");
        EXPECT_EQ(folder.Read("quorvik.INI"), "[alpha]" + eol + "password=secret" + eol + "lasttried=10.0.0.7" + eol +
                                                  "[beta]" + eol + "pointsto=10.0.0.1" + eol + "[gamma]" + eol +
                                                  "pointsto=10.0.0.8" + eol)
            << shown;
    }
}

TEST_F(SettingsFileTest, MissingFileReadsAsEmptyAndErasingCreatesNothing) {
    SettingsFile& settings = Settings();
    EXPECT_EQ(settings.ReadInteger("config", "connection", -1), -1);
    EXPECT_TRUE(settings.ReadSections().empty());
    // There is nothing to erase, so the file must not come into being; the folder's empty listing
    // also rules out a leftover temporary file.
    settings.EraseSection("alpha");
    settings.EraseKey("alpha", "refused");
    EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(SettingsFileTest, RefusesWhatOneLineCannotHoldAndLeavesTheFileAlone) {
    const std::string before = "[a]\r\nk=1\r\n";
    SettingsFile& settings = Open(before);
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    };
    // Each of these would read back as something else. A line break or NUL does not fit in one
    // line, "a]b" and outer blanks are no good for a new header, "k=v" would be split at its "=",
    // and a key starting with "[" looks like a header. The length of 3 keeps the NUL in the
    // string.
    const Case cases[] = {
        {"a", "k", "x\ny"}, {"a", "k", "x\ry"}, {"a", "k", std::string("x\0y", 3)},
        {"a]b", "k", "v"},  {" a", "k", "v"},   {"a\t", "k", "v"},
        {"a\nb", "k", "v"}, {"a", "k=v", "v"},  {"a", " k", "v"},
        {"a", "", "v"},     {"a", "k\n", "v"},  {"a", "[k", "v"},
    };
    for (const Case& each : cases) {
        try {
            settings.WriteString(each.section, each.key, each.value);
            ADD_FAILURE() << "accepted " << each.section << "/" << each.key;
        } catch (const SettingsError& error) {
            // The refused value must not be repeated in the message, since a value may be a
            // password.
            EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("x\ny")));
        }
        // Among other edits, in one write: none of them is made.
        EXPECT_THROW(settings.WriteKeys(each.section, {{"k", "2"}, {each.key, each.value}, {"n", "3"}}), SettingsError);
    }
    // Not even the valid edits k=2 and n=3 that stood around the refused one have left a trace.
    EXPECT_EQ(OnDisk(), before);
}

TEST_F(SettingsFileTest, AReadBatchLooksAtTheDiskOnceAndSeesItsOwnWrites) {
    SettingsFile& settings = Open("[h]\npointsto=10.0.0.1\n");
    {
        // The inner braces set the batch's lifetime: while it exists, reads are answered from one
        // look at the disk, and its destructor ends that.
        SettingsFile::ReadBatch batch(settings);
        ASSERT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.1");
        // Another program's edit during the batch waits for the next look at the disk...
        folder_.Write("quorvik.INI", "[h]\npointsto=10.0.0.22\n");
        EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.1");
        // ...but the batch's own writes are read back at once (the write itself sees the edit).
        settings.WriteString("h", "lasttried", "10.0.0.9");
        EXPECT_EQ(settings.ReadString("h", "lasttried", "nada"), "10.0.0.9");
        EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.22");
        folder_.Write("quorvik.INI", "[h]\npointsto=10.0.0.3\n");
    }
    // The batch has ended, so this read looks at the disk again. The last outside edit replaced
    // the whole file, which is why lasttried is gone.
    EXPECT_EQ(settings.ReadString("h", "pointsto", "nada"), "10.0.0.3");
    EXPECT_EQ(settings.ReadString("h", "lasttried", "nada"), "nada");
}

TEST_F(SettingsFileTest, AWriteAppliesToTheFileAsItIsNow) {
    SettingsFile& settings = Open("[h]\nk=1\n");
    ASSERT_EQ(settings.ReadString("h", "k", ""), "1");
    folder_.Write("quorvik.INI", "[h]\nk=1\n; added by hand\n[mine]\nx=1\n");
    // The object last saw a file without the comment and [mine]. Writing from that memory would
    // lose both, so the write has to start from the current bytes.
    settings.WriteString("h", "m", "2");
    EXPECT_EQ(folder_.Read("quorvik.INI"), "[h]\nk=1\nm=2\n; added by hand\n[mine]\nx=1\n");
}

// The program's own text for a UTF-16 one: UTF-8 on Linux, the ANSI code page on Windows.
std::string Local(std::u16string_view text) {
    // value() throws if the text has no form in the program's own encoding, so the test stops
    // instead of going on with a wrong name.
    return RealTextCodec().FromUtf16(text).value();
}

TEST_F(SettingsFileTest, AFileSavedAsUnicodeIsWrittenBackInUtf16LeChangingOnlyItsLines) {
    SettingsFile& settings = Open(Fixture("unicode.INI"));
    // The file stores the name in UTF-16, but callers work with the program's own text, so the
    // expected name is converted the same way.
    const std::string host = Local(u"caf\u00e9.example");
    EXPECT_EQ(settings.ReadInteger("config", "connection", -1), 1);
    EXPECT_THAT(settings.ReadSections(), ElementsAre("config", host, "zulu"));
    EXPECT_EQ(settings.ReadString(host, "password", ""), "geheim");

    settings.WriteString(host, "pointsto", "10.0.0.7");
    settings.WriteString(host, "lastupdate", Local(u"M\u00e4r 5 2003 14:07"));
    EXPECT_EQ(OnDisk(), Fixture("unicode-after-writes.INI"));
    // A fresh object has to decode the written file itself, which shows that the non-ASCII text
    // survived the way to disk and back.
    SettingsFile reader(store_, folder_.PathOf("quorvik.INI"), "\n", &codec_);
    EXPECT_EQ(reader.ReadString(host, "lastupdate", ""), Local(u"M\u00e4r 5 2003 14:07"));

    // Saved again as UTF-8 by hand, it stays UTF-8.
    folder_.Write("quorvik.INI", "[config]\r\nconnection=0\r\n");
    // The same object met this file as UTF-16 before. The encoding goes by the file as it is at
    // the time of the write, not by what it was earlier.
    settings.WriteString("config", "connection", "1");
    EXPECT_EQ(OnDisk(), "[config]\r\nconnection=1\r\n");
}

TEST_F(SettingsFileTest, AUnicodeFileWithoutLinesTakesTheNewLineEndAndKeepsItsMark) {
    // Nothing but the UTF-16 LE mark. There is no line to take a line end from, so the one given
    // to the constructor applies, while the mark still decides the encoding.
    folder_.Write("quorvik.INI", "\xFF\xFE");
    SettingsFile settings(store_, folder_.PathOf("quorvik.INI"), "\r\n", &codec_);
    settings.WriteInteger("config", "connection", 0);
    settings.WriteString("alpha", "pointsto", "10.0.0.1");
    settings.EraseSection("alpha");
    EXPECT_EQ(OnDisk(), Utf16LeFile("[config]\r\nconnection=0\r\n"));
}

// Counts the conversions of a UTF-16 file.
class CountingCodec : public platform::ITextCodec {
public:
    // Both directions add to one count, so a test sees the total cost of reading and writing.
    std::optional<std::string> FromUtf16(std::u16string_view text) const override {
        ++conversions;
        return real.FromUtf16(text);
    }
    std::optional<std::u16string> ToUtf16(std::string_view text) const override {
        ++conversions;
        return real.ToUtf16(text);
    }
    RealTextCodec real;
    // The interface's methods are const, so the counter has to be mutable to be raised in them.
    mutable int conversions = 0;
};

TEST_F(SettingsFileTest, AUnicodeFileIsConvertedOncePerChangeNotPerRead) {
    // The file is looked at every second: a read of an unchanged file must not convert it again.
    folder_.Write("quorvik.INI", Utf16LeFile("[h]\r\npointsto=10.0.0.1\r\n"));
    CountingCodec codec;
    SettingsFile settings(store_, folder_.PathOf("quorvik.INI"), "\n", &codec);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(settings.ReadString("h", "pointsto", ""), "10.0.0.1");
    }
    // The first read converts the file, and the other 99 find it unchanged and use the text
    // already converted.
    EXPECT_EQ(codec.conversions, 1);
    settings.WriteString("h", "lasttried", "10.0.0.2");
    // The value is not looked at; the read is here for its effect on the count.
    settings.ReadString("h", "lasttried", "");
    EXPECT_EQ(codec.conversions, 2) << "one to write, none to read its own write back";
    folder_.Write("quorvik.INI", Utf16LeFile("[h]\r\npointsto=10.0.0.3\r\n"));
    EXPECT_EQ(settings.ReadString("h", "pointsto", ""), "10.0.0.3");
    settings.ReadString("h", "pointsto", "");
    // The edit from outside cost one conversion at the first read, and the second read added none:
    // 1 for the first look, 1 for the write, 1 for the new contents.
    EXPECT_EQ(codec.conversions, 3);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenBackInItsOwnEncodingIsNeverWrittenOver) {
    // Plain ASCII, so each character has a zero byte in UTF-16. That is what gives away the files
    // without a mark.
    const std::string text = "[config]\r\nconnection=1\r\n[alpha]\r\npassword=pw\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one must
    // not be taken for the shorter. The added "x" makes the number of bytes odd. 3D D8 is the unit
    // 0xD83D, the first half of a pair whose second half is absent. The explicit lengths keep the
    // zero bytes in the strings.
    const Case cases[] = {
        {"Utf16Be", "\xFE\xFF" + Utf16Bytes(text, true), "Saved as UTF-16 BE; save it as UTF-8 or UTF-16 LE"},
        {"Utf32Le", std::string("\xFF\xFE\0\0", 4) + Utf16Bytes(text) + std::string(2, '\0'), "Saved as UTF-32"},
        {"Utf32Be", std::string("\0\0\xFE\xFF", 4) + Utf16Bytes(text, true), "Saved as UTF-32"},
        {"Utf16WithoutMark", Utf16Bytes(text), "Holds NUL bytes"},
        {"Utf16BeWithoutMark", Utf16Bytes(text, true), "Holds NUL bytes"},
        {"Utf16LeCutInHalf", Utf16LeFile(text) + "x", "Ends in half a UTF-16 character"},
        {"Utf16LeHalfASurrogatePair", Utf16LeFile(text) + std::string("\x3D\xD8", 2),
         "cannot be written back to UTF-16 unchanged"},
    };
    for (const Case& each : cases) {
        TempFolder folder;
        folder.Write("quorvik.INI", each.bytes);
        SettingsFile settings(store_, folder.PathOf("quorvik.INI"), "\n", &codec_);
        std::vector<std::string> reports;
        // Registered before the first read, so that the report from that read is caught.
        settings.OnUnreadable([&](const std::string& reason) { reports.push_back(reason); });
        // To a reader a refused file looks empty: it gives the default and no sections.
        EXPECT_EQ(settings.ReadInteger("config", "connection", -1), -1) << each.name;
        EXPECT_TRUE(settings.ReadSections().empty()) << each.name;
        // Twice: a refused file is not read again until it changes, and still refuses the write.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                settings.WriteInteger("config", "connection", 0);
                ADD_FAILURE() << each.name << " was written over";
            } catch (const SettingsError& error) {
                EXPECT_THAT(error.what(), ::testing::HasSubstr(each.reason)) << each.name;
            }
        }
        // Exactly one report, although the file was asked for twice and written to twice: the same
        // contents are not reported again.
        EXPECT_THAT(reports, ElementsAre(::testing::HasSubstr(each.reason))) << each.name;
        EXPECT_EQ(folder.Read("quorvik.INI"), each.bytes) << each.name;
    }
}

// The name ends at the last "]" of the header, so "[x" survives, and "=" means nothing there.
// "a]b" is refused as a new name even though the reader accepts it in a header that already
// exists. Outer blanks would be trimmed, and line breaks or NUL cannot stand in a name.
TEST(SectionNameRoundTripsTest, TellsWhichNamesTheFileHoldsUnchanged) {
    const std::pair<std::string, bool> cases[] = {
        {"host.example.com", true},
        {"Config", true},
        {"a b", true},
        {"[x", true},
        {"a=b", true},
        {"a]b", false},
        {" a", false},
        {"a ", false},
        {"a\r", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(SectionNameRoundTrips(name), expected) << name;
    }
}

} // namespace
} // namespace quorvik::test
