#include "platform/qt/QtFolderView.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quorvik::qt {

bool QtFolderView::Open(const std::string& folder) {
    const QString path = QString::fromStdString(folder);
    // The desktop's opener reports success once it has started, whatever it then finds: a folder
    // that is not there is told here, so that the user is not left waiting for a window.
    if (folder.empty() || !QFileInfo(path).isDir()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quorvik::qt
