#include "platform/qt/QtHostListModel.h"

#include "platform/qt/QtUtf8.h"

namespace quorvik::qt {

void QtHostListModel::Show(const platform::IHostNameRows& rows) {
    beginResetModel();
    rows_ = &rows;
    endResetModel();
}

int QtHostListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_ == nullptr ? 0 : rows_->Count();
}

QVariant QtHostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::ToolTipRole && toolTips_) {
        const std::string text = toolTips_(index.row());
        return text.empty() ? QVariant() : QVariant(FromUtf8(text));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return FromUtf8(rows_->At(index.row()));
}

} // namespace quorvik::qt
