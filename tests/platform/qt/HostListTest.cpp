#include "support/qt/QtTestApplication.h"

#include "platform/ExceptionGuard.h"
#include "platform/qt/HostListBox.h"
#include "platform/qt/QtHostList.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

class HostListTest : public ::testing::Test {
protected:
    HostListTest() {
        box.resize(160, 150);
        list.SetOnClick([this] { clicks.push_back(list.SelectedIndex()); });
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < list.Count(); ++i) {
            entries.push_back(list.At(i));
        }
        return entries;
    }
    void Fill(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            list.Add(name);
        }
    }
    QString Shown(int row) const { return box.model()->index(row, 0).data().toString(); }
    void ClickEntry(int row) {
        const QRect where = box.visualRect(box.model()->index(row, 0));
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
    }
    void UserSelect(int row) { // as the user would, and forget the click it gives
        ClickEntry(row);
        clicks.clear();
    }

    platform::ExceptionGuard guard;
    HostListBox box{nullptr};
    QtHostList list{box, guard};
    std::vector<int> clicks; // the selected index seen by each click event
};

TEST_F(HostListTest, AddPlacesEachNameByTheSharedRuleAndKeepsDuplicates) {
    Fill({"zulu", "beta", "Alpha", "_x", "alpha", "Beta", "10", "beta"});
    const std::vector<std::string> expected{"10", "_x", "Alpha", "alpha", "Beta", "beta", "beta", "zulu"};
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Shown(2), QStringLiteral("Alpha"));
    EXPECT_TRUE(clicks.empty()) << "the program's own additions are no user selection";
}

TEST_F(HostListTest, AddAllPlacesTheNamesAsAddOneAtATimeDoes) {
    const std::vector<std::string> names{"zulu", "beta", "Alpha", "_x", "alpha", "Beta", "10", "beta"};
    list.AddAll(names);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"10", "_x", "Alpha", "alpha", "Beta", "beta", "beta", "zulu"}));
    EXPECT_EQ(Shown(2), QStringLiteral("Alpha"));

    // Into a list with a selection, the selected entry stays selected.
    UserSelect(7);
    list.AddAll({"aa", "zz"});
    EXPECT_EQ(list.SelectedIndex(), 8);
    EXPECT_EQ(list.At(8), "zulu");
    EXPECT_EQ(list.At(9), "zz");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HostListTest, NamesComeBackByteForByte) {
    const std::string latin1Name = "caf\xe9.example.net"; // not UTF-8, as an old settings file may hold
    list.Add(latin1Name);
    list.Add("Zoë.example.net");
    EXPECT_EQ(list.At(0), latin1Name);
    EXPECT_EQ(list.At(1), "Zoë.example.net");
    EXPECT_EQ(Shown(1), QString::fromUtf8("Zoë.example.net"));
}

TEST_F(HostListTest, OutOfRangeIndexesFailLikeTheFramework) {
    Fill({"alpha"});
    EXPECT_THROW(list.At(1), std::out_of_range);
    EXPECT_THROW(list.At(-1), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
}

struct SelectionCase {
    const char* what;
    int selected;
    int removed;
    int selectedAfter;
};

TEST_F(HostListTest, RemoveAtKeepsOrDropsTheSelectionAsTheLogicExpects) {
    const SelectionCase cases[] = {
        {"the selected entry", 2, 2, -1}, {"the selected last entry", 3, 3, -1}, {"the selected first entry", 0, 0, -1},
        {"an entry before it", 2, 0, 1},  {"an entry after it", 1, 3, 1},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        while (list.Count() > 0) {
            list.RemoveAt(0);
        }
        Fill({"alpha", "bravo", "charlie", "delta"});
        UserSelect(c.selected);
        const std::string selectedName = list.At(c.selected);
        list.RemoveAt(c.removed);
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.SelectedIndex(), c.selectedAfter);
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(list.At(c.selectedAfter), selectedName);
        }
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(HostListTest, AddBeforeTheSelectionKeepsTheSameEntrySelected) {
    Fill({"bravo", "delta"});
    UserSelect(1);
    list.Add("alpha");
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(list.At(2), "delta");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HostListTest, NothingIsSelectedAtFirst) {
    Fill({"alpha", "bravo"});
    EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST_F(HostListTest, MouseClicksAreUserSelectionsAlsoOnTheSelectedEntry) {
    Fill({"alpha", "bravo", "charlie"});
    box.show();
    ClickEntry(1);
    ClickEntry(1);
    ClickEntry(2);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 2}));
}

TEST_F(HostListTest, KeysThatMoveTheSelectionAreUserSelections) {
    Fill({"alpha", "bravo", "charlie"});
    box.show();
    box.setFocus();
    UserSelect(1);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down); // already at the end: nothing changes, no event
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

TEST_F(HostListTest, AnErrorInTheClickHandlerStopsAtTheGuard) {
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    list.SetOnClick([] { throw std::runtime_error("escaped the handler"); });
    Fill({"alpha"});
    box.show();
    ClickEntry(0);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

} // namespace
} // namespace quorvik::test
