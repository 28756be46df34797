#include "platform/qt/HostListModel.h"

#include "platform/qt/Utf8.h"

namespace quorvik::qt {

void HostListModel::Show(const platform::IHostNameRows& rows) {
    beginResetModel();
    rows_ = &rows;
    endResetModel();
}

int HostListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_ == nullptr ? 0 : rows_->Count();
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return FromUtf8(rows_->At(index.row()));
}

} // namespace quorvik::qt
