// What assistive technology meets in an outline view: the view as a tree whose children are its
// shown items, one per row, each named by its (shown) caption, described by its place in the
// outline (ItemDescription) and reporting whether it can be and is expanded. Qt's own interface for
// tree views also offers the view's header as a column header cell, hidden or not; the outline
// view's header is never shown, so it is not offered.
#pragma once

#include <QModelIndex>
#include <QString>

namespace qel::outline_view {

// An item's place in the outline as a screen reader speaks it: "level 3, 2 of 4" for the second of
// four items under an item of level 2, the root being of level 1. Qt's AT-SPI bridge passes on no
// level attribute nor tree relation, so the description carries it. An item at the depth bound
// adds the notice why its children are not shown.
[[nodiscard]] QString ItemDescription(const QModelIndex& index);

// Makes QAccessible give every TTreeView this interface. Installs it once; later calls do nothing.
void InstallTreeViewAccessibility();

} // namespace qel::outline_view
