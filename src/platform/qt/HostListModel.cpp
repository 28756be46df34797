#include "platform/qt/HostListModel.h"

#include "platform/qt/Utf8.h"

#include <utility>

namespace quorvik::qt {

void HostListModel::Insert(int row, const std::string& name) {
    beginInsertRows(QModelIndex(), row, row);
    names_.insert(names_.begin() + row, name);
    endInsertRows();
}

void HostListModel::Assign(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

void HostListModel::Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    names_.erase(names_.begin() + row);
    endRemoveRows();
}

int HostListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(names_.size()) || role != Qt::DisplayRole) {
        return {};
    }
    return FromUtf8(names_[static_cast<std::size_t>(index.row())]);
}

} // namespace quorvik::qt
