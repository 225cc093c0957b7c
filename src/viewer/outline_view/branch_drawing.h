// The outline view's branches: the dotted lines between items and the plus/minus buttons, drawn
// as the Windows tree view draws them, whatever the style.
#pragma once

class QModelIndex;
class QPainter;
class QRect;
class QTreeView;

namespace qel::outline_view {

// Draws the branches of index's row in rect, which spans the row's indentation (one column of
// view.indentation() per level, the item's own last). Only the columns within view's viewport are
// drawn, so that deep rows cost no more than what shows of their indentation.
void DrawBranches(const QTreeView& view, QPainter* painter, const QRect& rect,
                  const QModelIndex& index);

} // namespace qel::outline_view
