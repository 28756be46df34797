#pragma once

#include "platform/qt/QtHostListModel.h"

#include <QListView>

#include <functional>

namespace quorvik::qt {

// A list box of host names that tells apart the user's selections from the program's own changes:
// only a mouse click or a key press that leaves an entry selected calls the selection handler.
class QtHostListBox : public QListView {
    Q_OBJECT
public:
    explicit QtHostListBox(QWidget* parent);

    QtHostListModel& Hosts() { return names_; }
    const QtHostListModel& Hosts() const { return names_; }
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects the row, or nothing for -1, as the program's own change: the handler is not called.
    void SelectRow(int row);
    void SetOnUserSelect(std::function<void()> handler) { onUserSelect_ = std::move(handler); }
    // The selected row's context menu, at a screen point: from a right click (which selects the
    // row under the pointer first), the Menu key or Shift+F10.
    void SetOnContextMenu(std::function<void(int x, int y)> handler) { onContextMenu_ = std::move(handler); }
    void SetOnDoubleClick(std::function<void()> handler) { onDoubleClick_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void NotifyUserSelect() const;
    // Opens the context menu of the selected row beside it, as for a key.
    void ContextMenuOfSelected();

    QtHostListModel names_{this};
    std::function<void()> onUserSelect_;
    std::function<void(int x, int y)> onContextMenu_;
    std::function<void()> onDoubleClick_;
    int rowAtPress_ = -1;
};

} // namespace quorvik::qt
