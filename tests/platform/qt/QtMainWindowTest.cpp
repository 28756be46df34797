#include "support/qt/QtTestApplication.h"

#include "app/HostLists.h"
#include "platform/ExceptionGuard.h"
#include "platform/MainWindowLayout.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPictures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTabWidget>

#include <string>
#include <string_view>

namespace quorvik::test {
namespace {

using namespace qt;

namespace layout = platform::layout;
using platform::Picture;

class QtMainWindowTest : public ::testing::Test {
protected:
    QWidget* Find(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
    QTabWidget* Pages() { return window.findChild<QTabWidget*>(QStringLiteral("PageControl1")); }

    platform::ExceptionGuard guard;
    QtMainWindow window{guard};
};

TEST_F(QtMainWindowTest, WindowIsFixedAtItsDesignedSizeWithoutMaximise) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvik"));
    EXPECT_EQ(window.size(), QSize(253, 193));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.font().pixelSize(), 11);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().pixmap(32, 32).toImage(),
              IconFor(Picture::TrafficLightGreen).pixmap(32, 32).toImage());
}

TEST_F(QtMainWindowTest, PageControlFillsTheWindowWithStatusFirst) {
    QTabWidget* pages = Pages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->geometry(), QRect(0, 0, 253, 193));
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Status"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Hosts"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Debug"));
    EXPECT_EQ(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
    EXPECT_EQ(pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));
    EXPECT_EQ(pages->widget(2)->objectName(), QStringLiteral("TabSheet3"));
    EXPECT_EQ(pages->currentIndex(), 0);
}

QString CaptionOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    return {};
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

TEST_F(QtMainWindowTest, EveryControlStandsWhereDesignedAndFitsItsPage) {
    window.show();
    for (const layout::ControlDesign& expected : layout::kControls) {
        SCOPED_TRACE(std::string(expected.name));
        QWidget* control = Find(std::string(expected.name).c_str());
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->parentWidget(), nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), Latin1(expected.parent));
        EXPECT_EQ(control->pos(), QPoint(expected.place.left, expected.place.top));
        if (expected.place.width > 0) {
            EXPECT_EQ(control->size(), QSize(expected.place.width, expected.place.height));
        } else {
            EXPECT_FALSE(control->size().isEmpty()) << "a caption takes the size of its text";
        }
        EXPECT_EQ(CaptionOf(*control), Latin1(expected.caption));
        EXPECT_EQ(control->isHidden(), !expected.visible);
        if (!expected.names.empty()) {
            const QWidget* named = qobject_cast<QLabel*>(control)->buddy();
            EXPECT_EQ(named ? named->objectName() : QString(), Latin1(expected.names)) << "the field it names";
        }
        // Nothing may be cut off by a page that came out smaller than the design.
        const QRect within = control->parentWidget()->rect();
        EXPECT_TRUE(within.contains(control->geometry()))
            << "outside its parent of size " << within.width() << "x" << within.height();
    }
}

TEST_F(QtMainWindowTest, PictureSourcesAreHiddenAndTheStatusLightStartsUnlit) {
    const platform::MainWindowControls controls = window.Controls();
    EXPECT_EQ(controls.imgStatus.CurrentPicture(), Picture::TrafficLightUnlit);
    EXPECT_EQ(controls.imgGreen.CurrentPicture(), Picture::TrafficLightGreen);
    EXPECT_EQ(controls.imgYellow.CurrentPicture(), Picture::TrafficLightYellow);
    EXPECT_EQ(controls.imgRed.CurrentPicture(), Picture::TrafficLightRed);

    window.show();
    for (const char* name : {"imgGreen", "imgYellow", "imgRed"}) {
        EXPECT_FALSE(Find(name)->isVisible()) << name;
    }
    auto* status = qobject_cast<QLabel*>(Find("imgStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->pixmap().toImage(), IconFor(Picture::TrafficLightUnlit).pixmap(32, 32).toImage());

    controls.imgStatus.SetPicture(Picture::TrafficLightYellow);
    EXPECT_EQ(status->pixmap().toImage(), IconFor(Picture::TrafficLightYellow).pixmap(32, 32).toImage());
    EXPECT_EQ(controls.imgStatus.CurrentPicture(), Picture::TrafficLightYellow);
}

TEST_F(QtMainWindowTest, TextFieldsAreEditableAndKeepTheirText) {
    const platform::MainWindowControls controls = window.Controls();
    controls.txtCurrentIP.SetText("10.0.0.7");
    auto* field = qobject_cast<QLineEdit*>(Find("txtCurrentIP"));
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(field->text(), QStringLiteral("10.0.0.7"));
    field->setText(QStringLiteral("typed by the user"));
    EXPECT_EQ(controls.txtCurrentIP.Text(), "typed by the user");
}

TEST_F(QtMainWindowTest, DebugListKeepsItsNewestLinesInTheOrderAppended) {
    const platform::MainWindowControls controls = window.Controls();
    controls.lstDebug.Append("Updating Host: \"zulu\"");
    controls.lstDebug.Append("   Update Successful");
    controls.lstDebug.Append("Updating Host: \"alpha\"");
    auto* list = qobject_cast<QListWidget*>(Find("lstDebug"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Updating Host: \"zulu\""));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Updating Host: \"alpha\""));

    // Past the bound the oldest lines go first.
    constexpr int kMax = platform::IDebugList::kMaxLines;
    for (int i = 0; i < kMax; ++i) {
        controls.lstDebug.Append("line " + std::to_string(i));
    }
    ASSERT_EQ(list->count(), kMax);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("line 0"));
    EXPECT_EQ(list->item(kMax - 1)->text(), QString::fromStdString("line " + std::to_string(kMax - 1)));
}

TEST_F(QtMainWindowTest, DebugListFollowsItsNewestLineUnlessScrolledBackAndTipsEachWholeLine) {
    const platform::MainWindowControls controls = window.Controls();
    window.show();
    Pages()->setCurrentIndex(2);
    auto* list = qobject_cast<QListWidget*>(Find("lstDebug"));
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            controls.lstDebug.Append("   Failure: a reply far too long for the page to show " +
                                     std::to_string(list->count()));
        }
        QCoreApplication::processEvents();
    };
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        append(40);
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is in view";
        // The user scrolls back: new lines leave the view where the user put it.
        bar->setValue(3);
        append(5);
        EXPECT_EQ(bar->value(), 3);
        // Back at the end, it follows again.
        bar->setValue(bar->maximum());
        append(5);
        EXPECT_EQ(bar->value(), bar->maximum());
    }
    const QListWidgetItem* last = list->item(list->count() - 1);
    EXPECT_EQ(last->data(Qt::ToolTipRole).toString(), last->text());
    EXPECT_TRUE(last->text().startsWith(QStringLiteral("   Failure: a reply far too long")));
}

TEST_F(QtMainWindowTest, ButtonClickReachesTheHandlerAndItsErrorStopsAtTheGuard) {
    int clicks = 0;
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    window.Controls().cmdAdd.SetOnClick([&] {
        ++clicks;
        throw std::runtime_error("escaped the handler");
    });
    qobject_cast<QAbstractButton*>(Find("cmdAdd"))->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(errors, 1);
}

// Screenshots for a person to look at; they are kept, not compared.
TEST_F(QtMainWindowTest, SavesAScreenshotOfEachPage) {
    const platform::MainWindowControls controls = window.Controls();
    HostLists lists(controls.lstHosts, controls.lstStatusHosts);
    lists.AddAll({"home.example.net", "office.example.net", "Cabin.example.org"});
    controls.txtLastUpdate.SetText("Mar 5 2003 14:07");
    controls.txtPointsTo.SetText("10.0.0.7");
    controls.txtCurrentIP.SetText("10.0.0.7");
    controls.imgStatus.SetPicture(Picture::TrafficLightGreen);
    controls.lstDebug.Append("Updating Host: \"home.example.net\"");
    controls.lstDebug.Append("   Update Successful");
    window.show();
    const char* files[] = {"main-window-status.png", "main-window-hosts.png", "main-window-debug.png"};
    for (int page = 0; page < 3; ++page) {
        Pages()->setCurrentIndex(page);
        const QPixmap shot = window.grab();
        EXPECT_EQ(shot.size(), QSize(253, 193));
        EXPECT_TRUE(shot.save(test::ArtifactPath(QString::fromLatin1(files[page]))));
    }
}

} // namespace
} // namespace quorvik::test
