#include "support/qt/QtTestApplication.h"

#include "app/HostLists.h"
#include "platform/ExceptionGuard.h"
#include "platform/qt/QtHostList.h"
#include "platform/qt/QtHostListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

class QtHostListTest : public ::testing::Test {
protected:
    QtHostListTest() {
        box.resize(160, 150);
        list.SetOnClick([this] { clicks.push_back(list.SelectedIndex()); });
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < list.Count(); ++i) {
            entries.emplace_back(list.At(i));
        }
        return entries;
    }
    void Fill(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            lists.Add(name);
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
    QtHostListBox box{nullptr};
    QtHostListBox otherBox{nullptr};
    QtHostList boxList{box, guard};
    QtHostList otherBoxList{otherBox, guard};
    HostLists lists{boxList, otherBoxList};
    HostListView& list = lists.Hosts();
    std::vector<int> clicks; // the selected index seen by each click event
};

TEST_F(QtHostListTest, BothViewsDrawTheSharedRowsAsUtf8) {
    Fill({"zulu", "Zo\xc3\xab.example.net", "alpha"});
    EXPECT_EQ(box.model()->rowCount(), 3);
    EXPECT_EQ(otherBox.model()->rowCount(), 3);
    EXPECT_EQ(Shown(0), QStringLiteral("alpha"));
    EXPECT_EQ(Shown(1), QString::fromUtf8("Zo\xc3\xab.example.net"));
    EXPECT_EQ(otherBox.model()->index(2, 0).data().toString(), QStringLiteral("zulu"));
    EXPECT_TRUE(clicks.empty()) << "the program's own additions are no user selection";

    lists.AddAll({"bravo"});
    lists.RemoveAt(0);
    EXPECT_EQ(Shown(0), QStringLiteral("bravo"));
    EXPECT_EQ(otherBox.model()->rowCount(), 3);
}

TEST_F(QtHostListTest, TheStartUpFillShowsEveryRowWithNothingSelected) {
    lists.AddAll({"zulu", "beta", "alpha"});
    EXPECT_EQ(box.model()->rowCount(), 3);
    EXPECT_EQ(Shown(2), QStringLiteral("zulu"));
    EXPECT_EQ(list.SelectedIndex(), -1);
}

struct SelectionCase {
    const char* what;
    int selected;
    int removed;
    int selectedAfter;
};

TEST_F(QtHostListTest, RemoveAtKeepsOrDropsTheSelectionAsTheLogicExpects) {
    const SelectionCase cases[] = {
        {"the selected entry", 2, 2, -1}, {"the selected last entry", 3, 3, -1}, {"the selected first entry", 0, 0, -1},
        {"an entry before it", 2, 0, 1},  {"an entry after it", 1, 3, 1},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        while (list.Count() > 0) {
            lists.RemoveAt(0);
        }
        Fill({"alpha", "bravo", "charlie", "delta"});
        UserSelect(c.selected);
        const std::string selectedName(list.At(c.selected));
        lists.RemoveAt(c.removed);
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.SelectedIndex(), c.selectedAfter);
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(list.At(c.selectedAfter), selectedName);
        }
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(QtHostListTest, AddBeforeTheSelectionKeepsTheSameEntrySelected) {
    Fill({"bravo", "delta"});
    UserSelect(1);
    lists.Add("alpha");
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(list.At(2), "delta");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(QtHostListTest, NothingIsSelectedAtFirst) {
    Fill({"alpha", "bravo"});
    EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST_F(QtHostListTest, MouseClicksAreUserSelectionsAlsoOnTheSelectedEntry) {
    Fill({"alpha", "bravo", "charlie"});
    box.show();
    ClickEntry(1);
    ClickEntry(1);
    ClickEntry(2);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 2}));
}

TEST_F(QtHostListTest, KeysThatMoveTheSelectionAreUserSelections) {
    Fill({"alpha", "bravo", "charlie"});
    box.show();
    box.setFocus();
    UserSelect(1);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down); // already at the end: nothing changes, no event
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

TEST_F(QtHostListTest, AnErrorInTheClickHandlerStopsAtTheGuard) {
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    list.SetOnClick([] { throw std::runtime_error("escaped the handler"); });
    Fill({"alpha"});
    box.show();
    ClickEntry(0);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

// A right click selects the row under the pointer (as the user's selection) and asks for its menu
// there; the Menu key and Shift+F10 ask for the selected row's, beside it; off the rows, or with
// none selected, nothing is asked.
TEST_F(QtHostListTest, ARightClickAndTheMenuKeysAskForTheRowsContextMenu) {
    Fill({"alpha", "bravo", "charlie"});
    box.show();
    std::vector<std::string> asked; // the selected entry when the menu was asked for
    std::vector<QPoint> at;
    list.SetOnContextMenu([&](int x, int y) {
        asked.emplace_back(list.At(list.SelectedIndex()));
        at.emplace_back(x, y);
    });
    QTest::keyClick(&box, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(asked.empty()) << "no row selected";

    const auto rightClick = [&](int row) {
        const QPoint where = box.visualRect(box.model()->index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, box.viewport()->mapToGlobal(where));
        QCoreApplication::sendEvent(box.viewport(), &event);
        return box.viewport()->mapToGlobal(where);
    };
    for (int round = 0; round < 2; ++round) {
        asked.clear();
        at.clear();
        clicks.clear();
        const QPoint pointer = rightClick(2);
        EXPECT_EQ(clicks, std::vector<int>{2}) << "the right click's selection is the user's";
        UserSelect(1);
        QTest::keyClick(&box, Qt::Key_F10, Qt::ShiftModifier);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0));
        QCoreApplication::sendEvent(box.viewport(), &menuKey);
        EXPECT_EQ(asked, (std::vector<std::string>{"charlie", "bravo", "bravo"}));
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at[0], pointer);
        EXPECT_EQ(at[1], at[2]);
        EXPECT_TRUE(box.viewport()->rect().contains(box.viewport()->mapFromGlobal(at[1])))
            << "the keys' menu opens beside the row, in the list";
        UserSelect(0);
    }
    asked.clear();
    const QPoint below(5, box.viewport()->height() - 2);
    QContextMenuEvent offTheRows(QContextMenuEvent::Mouse, below, box.viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(box.viewport(), &offTheRows);
    EXPECT_TRUE(asked.empty());
}

TEST_F(QtHostListTest, ADoubleClickOnARowTellsOfItWithTheRowSelected) {
    Fill({"alpha", "bravo"});
    box.show();
    std::vector<std::string> opened;
    list.SetOnDoubleClick([&] { opened.emplace_back(list.At(list.SelectedIndex())); });
    for (const int row : {1, 0, 1}) {
        const QPoint where = box.visualRect(box.model()->index(row, 0)).center();
        QTest::mouseDClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"bravo", "alpha", "bravo"}));
}

// The view's tooltip event asks the logic for the row under the mouse each time it shows one.
TEST_F(QtHostListTest, TheTooltipEventShowsTheLogicsTextForTheRowUnderTheMouseEachTime) {
    std::string state = "first";
    lists.SetToolTips([&](int row) {
        if (row == 2) {
            throw std::runtime_error("no tip for this row");
        }
        return row == 1 ? std::string() : std::string(list.At(row)) + " " + state;
    });
    std::vector<std::string> caught;
    guard.SetSink([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            caught.emplace_back(e.what());
        }
    });
    Fill({"alpha", "beta", "gamma"});
    box.show();
    const auto tipAt = [this](int row) {
        const QPoint at = box.visualRect(box.model()->index(row, 0)).center();
        QHelpEvent event(QEvent::ToolTip, at, box.viewport()->mapToGlobal(at));
        QApplication::sendEvent(box.viewport(), &event);
        return QToolTip::text();
    };
    for (const std::string round : {"first", "second"}) {
        state = round;
        EXPECT_EQ(tipAt(0), QString::fromStdString("alpha " + round));
        EXPECT_EQ(otherBox.model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                  QString::fromStdString("alpha " + round))
            << "the other list asks the same";
        EXPECT_FALSE(box.model()->index(1, 0).data(Qt::ToolTipRole).isValid()) << "no text, no tip";
    }
    EXPECT_FALSE(box.model()->index(2, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(caught, std::vector<std::string>{"no tip for this row"}) << "what the logic throws ends at the guard";
    EXPECT_EQ(Shown(0), "alpha") << "the rows still show their names";
}

} // namespace
} // namespace quorvik::test
