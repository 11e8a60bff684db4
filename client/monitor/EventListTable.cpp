#include "client/monitor/EventListTable.h"

#include <QBrush>
#include <QColor>

namespace eventmonitor {

EventListTable::EventListTable(EventRows& rows, const mainviewer::ImageList& pictures, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_pictures(pictures) {
    m_rows.SetObserver(this);
}

EventListTable::~EventListTable() {
    m_rows.SetObserver(nullptr);
}

int EventListTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.Count();
}

int EventListTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kEventColumns;
}

QVariant EventListTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.Count()) return {};
    const EventRow& row = m_rows.At(index.row());
    const int c = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return c == colEventMode ? QVariant() : QString::fromStdString(row.cells[size_t(c)]);
        case Qt::DecorationRole:
            if (c == colEventMode && row.picture > 0) return m_pictures.Picture(row.picture);
            return {};
        case Qt::BackgroundRole:
            return QBrush(row.Opened() ? QColor(kOpenedBackground) : QColor(Qt::white));
        case Qt::ForegroundRole:
            return QBrush(row.grey ? QColor(kGreyText) : QColor(Qt::black));
        case Qt::TextAlignmentRole:
            return int(c == colItem || c == colChannelName ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignCenter);
        default:
            return {};
    }
}

QVariant EventListTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kEventColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(m_rows.Header()[size_t(section)]);
    return {};
}

void EventListTable::BeginInsertRows(int first, int last) {
    beginInsertRows({}, first, last);
}

void EventListTable::EndInsertRows() {
    endInsertRows();
}

void EventListTable::BeginRemoveRows(int first, int last) {
    beginRemoveRows({}, first, last);
}

void EventListTable::EndRemoveRows() {
    endRemoveRows();
}

void EventListTable::RowsChanged(int first, int last, int firstColumn, int lastColumn) {
    emit dataChanged(index(first, firstColumn), index(last, lastColumn));
}

void EventListTable::HeaderChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, kEventColumns - 1);
}

void EventListTable::BeginReset() {
    beginResetModel();
}

void EventListTable::EndReset() {
    endResetModel();
}

}  // namespace eventmonitor
