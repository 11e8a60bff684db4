// Draws a TreeSpec into a tree widget and reads it back: the pages find a
// clicked node by its key and take its check mark back into their TreeSpec.
#pragma once

#include "setup/grid/TreeSpec.h"
#include "setup/ui/GridSpecView.h"

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace TreeSpecView {

// Each item carries its node's key, its picture's number and its place in
// the TreeSpec's order.
inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kPictureRole = Qt::UserRole + 1;
inline constexpr int kOrderRole = Qt::UserRole + 2;

// Rebuilds tree from nothing as spec says, with drawing switched off
// meanwhile: one column without a header, the nodes in the TreeSpec's order.
void DrawTree(QTreeWidget* tree, const TreeSpec& spec, const GridSpecView::PictureSource& pictures = {});

// The tree as it stands (check marks and expansion as the user left them),
// its nodes in the order they were drawn.
TreeSpec ReadTree(const QTreeWidget* tree);

// Lets a tree break a node's text into lines where its width leaves one
// line too little room, each node as high as its lines: for a tree of a
// fixed width whose texts differ in length from language to language.
void WrapNodeTexts(QTreeWidget* tree);

std::string ItemKey(const QTreeWidgetItem* item);
// The item of the node with this key; null when there is none.
QTreeWidgetItem* FindItem(const QTreeWidget* tree, const std::string& key);

}  // namespace TreeSpecView
