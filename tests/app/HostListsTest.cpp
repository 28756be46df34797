// Both host lists over one store: the shared order, the selection of each box kept on its entry,
// the start-up fill. The fake boxes keep their selection at its row number, as a plain list box
// does, so that every selection the test sees is the bookkeeping's own.

#include "app/HostLists.h"
#include "support/FakeWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;

class HostListsTest : public ::testing::Test {
protected:
    void Fill(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            lists.Add(name);
        }
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < lists.Hosts().Count(); ++i) {
            entries.emplace_back(lists.Hosts().At(i));
        }
        return entries;
    }

    FakeHostList hostsBox;
    FakeHostList statusBox;
    HostLists lists{hostsBox, statusBox};
};

TEST_F(HostListsTest, NamesTakeTheSharedOrderInBothBoxesAndKeepDuplicates) {
    Fill({"zulu", "beta", "Alpha", "_x", "alpha", "Beta", "10", "beta"});
    const std::vector<std::string> expected{"10", "_x", "Alpha", "alpha", "Beta", "beta", "beta", "zulu"};
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(hostsBox.Items(), expected);
    EXPECT_EQ(statusBox.Items(), expected);
    EXPECT_EQ(lists.StatusHosts().At(2), "Alpha");
}

TEST_F(HostListsTest, NamesComeBackByteForByte) {
    const std::string latin1Name = "caf\xe9.example.net"; // not UTF-8, as an old settings file may hold
    const std::string withNul("a\0b", 3);
    Fill({"Zo\xc3\xab.example.net"});
    lists.Add(latin1Name);
    lists.Add(withNul);
    EXPECT_EQ(lists.Hosts().At(0), withNul);
    EXPECT_EQ(lists.Hosts().At(1), latin1Name);
    EXPECT_EQ(lists.Hosts().At(2), "Zo\xc3\xab.example.net");
}

TEST_F(HostListsTest, AddAllIntoEmptyListsSortsOnceAsAddWould) {
    const std::vector<std::string> names{"zulu", "beta", "Alpha", "_x", "alpha", "Beta", "10", "beta"};
    lists.AddAll({names.begin(), names.end()});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"10", "_x", "Alpha", "alpha", "Beta", "beta", "beta", "zulu"}));
    EXPECT_EQ(hostsBox.Items(), Entries());
    EXPECT_EQ(statusBox.Items(), Entries());
    EXPECT_EQ(hostsBox.SelectedIndex(), -1);

    // Into lists that hold names, each selection stays on its entry.
    hostsBox.UserSelect("zulu");
    statusBox.UserSelect("10");
    lists.AddAll({"aa", "zz"});
    EXPECT_EQ(lists.Hosts().At(hostsBox.SelectedIndex()), "zulu");
    EXPECT_EQ(lists.Hosts().At(statusBox.SelectedIndex()), "10");
    EXPECT_EQ(statusBox.Items(), Entries());
}

TEST_F(HostListsTest, AddKeepsEachBoxOnTheEntryItHadSelected) {
    Fill({"bravo", "delta", "foxtrot"});
    hostsBox.UserSelect("delta");
    statusBox.UserSelect("bravo");
    lists.Add("charlie"); // between the two selections
    lists.Add("alpha");   // before both
    lists.Add("golf");    // after both
    EXPECT_EQ(lists.Hosts().At(lists.Hosts().SelectedIndex()), "delta");
    EXPECT_EQ(lists.StatusHosts().At(lists.StatusHosts().SelectedIndex()), "bravo");
}

struct SelectionCase {
    const char* what;
    int selected;
    int removed;
    int selectedAfter;
};

TEST_F(HostListsTest, RemoveAtKeepsOrDropsEachSelection) {
    const SelectionCase cases[] = {
        {"the selected entry", 2, 2, -1}, {"the selected last entry", 3, 3, -1}, {"the selected first entry", 0, 0, -1},
        {"an entry before it", 2, 0, 1},  {"an entry after it", 1, 3, 1},        {"nothing selected", -1, 1, -1},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        while (lists.Hosts().Count() > 0) {
            lists.RemoveAt(0);
        }
        Fill({"alpha", "bravo", "charlie", "delta"});
        hostsBox.UserSelect(c.selected);
        statusBox.UserSelect(3 - c.removed); // the other box's selection moves by its own rule
        const std::string statusSelected(lists.StatusHosts().At(3 - c.removed));
        lists.RemoveAt(c.removed);
        EXPECT_EQ(hostsBox.Items(), statusBox.Items());
        EXPECT_EQ(lists.Hosts().Count(), 3);
        EXPECT_EQ(lists.Hosts().SelectedIndex(), c.selectedAfter);
        EXPECT_EQ(lists.StatusHosts().At(lists.StatusHosts().SelectedIndex()), statusSelected);
    }
}

TEST_F(HostListsTest, AnIndexThatIsNotThereFailsAndChangesNothing) {
    Fill({"alpha"});
    const std::uint64_t version = lists.Version();
    EXPECT_THROW(lists.Hosts().At(1), std::out_of_range);
    EXPECT_THROW(lists.Hosts().At(-1), std::out_of_range);
    EXPECT_THROW(lists.RemoveAt(1), std::out_of_range);
    EXPECT_THAT(hostsBox.Items(), ElementsAre("alpha"));
    EXPECT_EQ(lists.Version(), version);
}

TEST_F(HostListsTest, EveryChangeGivesANewVersion) {
    std::vector<std::uint64_t> versions{lists.Version()};
    lists.AddAll({"alpha", "bravo"});
    versions.push_back(lists.Version());
    lists.Add("alpha"); // the same name again is a change too
    versions.push_back(lists.Version());
    lists.RemoveAt(0);
    versions.push_back(lists.Version());
    for (std::size_t i = 1; i < versions.size(); ++i) {
        EXPECT_NE(versions[i], versions[i - 1]) << i;
    }
}

} // namespace
} // namespace quorvik::test
