// What assistive technology meets in an outline view: the view as a tree whose children are its
// shown items, one per row, each named by its (shown) caption and reporting whether it can be and
// is expanded. Qt's own interface for tree views also offers the view's header as a column header
// cell, hidden or not; the outline view's header is never shown, so it is not offered.
#pragma once

namespace qel::platform {

// Makes QAccessible give every TTreeView this interface. Installs it once; later calls do nothing.
void InstallTreeViewAccessibility();

} // namespace qel::platform
