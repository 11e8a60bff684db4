/*
 * Rebuilds a list widget from a FolderList, one item for each entry in the same order, so a row
 * number can serve directly as an entry index.
 */
#include "setup/ui/FolderListView.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

namespace FolderListView {

void Fill(QListWidget* list, const FolderList& folders) {
    const QSignalBlocker block(list);
    list->clear();
    const QIcon open = list->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list->style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderList::Entry& entry : folders.Entries()) {
        // An entry at depth 3 gets six spaces before its name.
        const QString indent(entry.depth * 2, QLatin1Char(' '));
        auto* item = new QListWidgetItem(entry.open ? open : closed,
                                         indent + QString::fromStdString(entry.name), list);
        item->setToolTip(QString::fromStdString(entry.path));
    }
}

}  // namespace FolderListView
