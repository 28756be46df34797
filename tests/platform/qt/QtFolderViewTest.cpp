/*
 * Checks which paths QtFolderView passes on to the desktop and which it turns down, with a catcher
 * that records file URLs for as long as it lives.
 */
#include "platform/qt/QtFolderView.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

// Takes the desktop's file URLs in place of the file manager, which a test must not start.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt finds the slot by its name at run time, so renaming Take or changing its QUrl parameter
    // would still compile but break the delivery.
    FileUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Take"); }
    ~FileUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    std::vector<QUrl> urls;

public slots:
    void Take(const QUrl& url) { urls.push_back(url); }
};

TEST(QtFolderViewTest, HandsTheDesktopTheFolderAsALocalFileUrlTwiceInARow) {
    TempFolder folder;
    FileUrlCatcher desktop;
    QtFolderView view;
    EXPECT_TRUE(view.Open(folder.Path()));
    // The second path differs by its trailing slash, which has to survive the way into the URL and
    // back.
    EXPECT_TRUE(view.Open(folder.Path() + "/"));
    ASSERT_EQ(desktop.urls.size(), 2u);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(QString::fromStdString(folder.Path())));
    EXPECT_EQ(desktop.urls[1].toLocalFile().toStdString(), folder.Path() + "/");
}

TEST(QtFolderViewTest, AFolderThatIsNotThereIsRefusedWithoutAskingTheDesktop) {
    TempFolder folder;
    folder.Write("quorvik.INI", "");
    FileUrlCatcher desktop;
    QtFolderView view;
    EXPECT_FALSE(view.Open(folder.PathOf("gone")));
    EXPECT_FALSE(view.Open(folder.PathOf("quorvik.INI"))) << "a file is no folder";
    EXPECT_FALSE(view.Open(""));
    // Checked after all three refusals: none may have reached the handler.
    EXPECT_TRUE(desktop.urls.empty());
}

} // namespace
} // namespace quorvik::test

#include "QtFolderViewTest.moc"
