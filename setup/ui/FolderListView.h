// Shows a chooser's FolderList in a list widget: the folders above the open
// one and the open one itself as open folders, indented as a tree, then the
// folders in it.
#pragma once

#include "setup/shell/FolderList.h"

class QListWidget;

namespace FolderListView {

// Refills list; row i is entry i of folders.Entries(), with its full path
// as its tool tip. Emits no selection change.
void Fill(QListWidget* list, const FolderList& folders);

}  // namespace FolderListView
