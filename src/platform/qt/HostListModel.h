#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace quorvik::qt {

// The names of a host list, byte for byte as they were added, shown as UTF-8. A list widget would
// keep an item object, a text copy and a byte copy of each name; at 100,000 hosts in two lists that
// was most of the window's memory, and every read of a name converted it back. Here a name is one
// std::string, and its text for the screen is made only for the rows that are drawn.
class HostListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit HostListModel(QObject* parent) : QAbstractListModel(parent) {}

    const std::vector<std::string>& Names() const { return names_; }
    void Insert(int row, const std::string& name);
    void Remove(int row);
    void Assign(std::vector<std::string> names);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> names_;
};

} // namespace quorvik::qt
