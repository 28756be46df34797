#pragma once

#include "platform/Widgets.h"

#include <QAbstractListModel>

namespace quorvik::qt {

// The rows of a host list, drawn from the names that the logic keeps, byte for byte, and shown as
// UTF-8. A list widget would keep an item object, a text copy and a byte copy of each name; here the
// text for the screen is made only for the rows that are drawn.
class QtHostListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit QtHostListModel(QObject* parent) : QAbstractListModel(parent) {}

    void Show(const platform::IHostNameRows& rows);
    void BeginInsertRow(int row) { beginInsertRows(QModelIndex(), row, row); }
    void EndInsertRow() { endInsertRows(); }
    void BeginRemoveRow(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemoveRow() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // The text of a row's tooltip (Qt::ToolTipRole), asked when the view shows it.
    void SetToolTips(platform::IHostListBox::RowText textOf) { toolTips_ = std::move(textOf); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const platform::IHostNameRows* rows_ = nullptr;
    platform::IHostListBox::RowText toolTips_;
};

} // namespace quorvik::qt
