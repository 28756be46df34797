#include "platform/qt/QtHostListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quorvik::qt {

QtHostListBox::QtHostListBox(QWidget* parent) : QListView(parent) {
    setModel(&names_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: the view need not measure each of many thousands.
    setUniformItemSizes(true);
}

int QtHostListBox::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void QtHostListBox::SelectRow(int row) {
    if (row < 0) {
        // Qt would keep a current entry next to a removed one; the list is left with no selection.
        selectionModel()->clear();
    } else if (row != SelectedRow()) {
        selectionModel()->setCurrentIndex(names_.index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
}

void QtHostListBox::mousePressEvent(QMouseEvent* event) {
    rowAtPress_ = SelectedRow();
    QListView::mousePressEvent(event);
}

void QtHostListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // A click on the entry that is already selected counts as a selection too, so that the
    // display refreshes at once; a drag that ends off the entries counts when it moved the selection.
    const bool onEntry = indexAt(event->position().toPoint()).isValid();
    if (onEntry || SelectedRow() != rowAtPress_) {
        NotifyUserSelect();
    }
}

void QtHostListBox::keyPressEvent(QKeyEvent* event) {
    // The Menu key comes as a context-menu event of its own; Shift+F10 is the other key for it.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        ContextMenuOfSelected();
        return;
    }
    const int before = SelectedRow();
    QListView::keyPressEvent(event);
    if (SelectedRow() != before) {
        NotifyUserSelect();
    }
}

void QtHostListBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        ContextMenuOfSelected();
        return;
    }
    const QModelIndex under = indexAt(event->pos());
    if (!under.isValid()) {
        return;
    }
    if (under.row() != SelectedRow()) {
        SelectRow(under.row());
        NotifyUserSelect();
    }
    if (onContextMenu_ && SelectedRow() != -1) {
        onContextMenu_(event->globalPos().x(), event->globalPos().y());
    }
}

void QtHostListBox::ContextMenuOfSelected() {
    const int row = SelectedRow();
    if (row < 0 || !onContextMenu_) {
        return;
    }
    scrollTo(names_.index(row, 0));
    const QRect place = visualRect(names_.index(row, 0));
    const QPoint at = viewport()->mapToGlobal(QPoint(place.left() + place.height(), place.bottom()));
    onContextMenu_(at.x(), at.y());
}

void QtHostListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() && onDoubleClick_ &&
        SelectedRow() != -1) {
        onDoubleClick_();
    }
}

void QtHostListBox::NotifyUserSelect() const {
    if (onUserSelect_ && SelectedRow() != -1) {
        onUserSelect_();
    }
}

} // namespace quorvik::qt
