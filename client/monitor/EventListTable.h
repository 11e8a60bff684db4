// One event list of the event monitor as a table model: it shows the rows
// of an EventRows list (texts, the kind's picture in column 6, light red
// once opened, grey text before the channel's recordings) and passes each
// insertion, removal and change on as it happens, so the view repaints the
// row that came, not the whole list.
#pragma once

#include "client/monitor/EventRows.h"
#include "client/viewer/ViewerPictures.h"

#include <QAbstractTableModel>

namespace eventmonitor {

inline constexpr QRgb kOpenedBackground = qRgb(255, 128, 128);
inline constexpr QRgb kGreyText = qRgb(175, 175, 175);

class EventListTable final : public QAbstractTableModel, private EventRowsObserver {
    Q_OBJECT

public:
    // `pictures`: the event picture list, numbers 1 to 14.
    EventListTable(EventRows& rows, const mainviewer::ImageList& pictures, QObject* parent = nullptr);
    ~EventListTable() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void EndRemoveRows() override;
    void RowsChanged(int first, int last, int firstColumn, int lastColumn) override;
    void HeaderChanged() override;
    void BeginReset() override;
    void EndReset() override;

    EventRows& m_rows;
    const mainviewer::ImageList& m_pictures;
};

}  // namespace eventmonitor
