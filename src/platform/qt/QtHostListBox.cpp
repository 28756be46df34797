#include "platform/qt/QtHostListBox.h"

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
    const int before = SelectedRow();
    QListView::keyPressEvent(event);
    if (SelectedRow() != before) {
        NotifyUserSelect();
    }
}

void QtHostListBox::NotifyUserSelect() const {
    if (onUserSelect_ && SelectedRow() != -1) {
        onUserSelect_();
    }
}

} // namespace quorvik::qt
