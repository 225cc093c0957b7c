// TTreeView's branches: the dotted lines between items and the plus/minus buttons, drawn for
// the columns of a row only, so that deep rows cost no more than their own indentation.
#include "tree_view.h"

#include <QPainter>

namespace qel::platform {

namespace {
// The plus/minus button.
constexpr int kButtonSize = 9;
} // namespace

void TTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    // rect spans the indentation of the row: one column of indentation() per level, the item's
    // own level last. Each column shows a dotted line where an item at that level continues
    // below, and the item's own column its connector and, if it has children, its button.
    const int indent = indentation();
    if (indent <= 0)
        return;
    const int level = rect.width() / indent - 1;
    const int midY = rect.top() + rect.height() / 2;
    const int visibleLeft = 0;
    const int visibleRight = viewport()->width();

    QPen dots(palette().color(QPalette::Dark));
    dots.setDashPattern({1.0, 1.0});
    dots.setCosmetic(true);
    painter->save();
    painter->setPen(dots);

    // The item's own column.
    const int ownLeft = rect.left() + level * indent;
    const int midX = ownLeft + indent / 2;
    const QModelIndex parentIndex = index.parent();
    const bool hasMoreSiblings = index.row() + 1 < model()->rowCount(parentIndex);
    if (ownLeft + indent >= visibleLeft && ownLeft <= visibleRight) {
        const bool isFirstOfAll = !parentIndex.isValid() && index.row() == 0;
        if (!isFirstOfAll)
            painter->drawLine(midX, rect.top(), midX, midY);
        if (hasMoreSiblings)
            painter->drawLine(midX, midY, midX, rect.bottom());
        painter->drawLine(midX, midY, ownLeft + indent - 1, midY);
        if (model()->hasChildren(index)) {
            const QRect button(midX - kButtonSize / 2, midY - kButtonSize / 2, kButtonSize,
                               kButtonSize);
            painter->setPen(palette().color(QPalette::Dark));
            painter->setBrush(palette().color(QPalette::Base));
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->setPen(palette().color(QPalette::Text));
            painter->drawLine(button.left() + 2, midY, button.right() - 2, midY);
            if (!isExpanded(index))
                painter->drawLine(midX, button.top() + 2, midX, button.bottom() - 2);
            painter->setPen(dots);
        }
    }

    // The ancestors' columns, from the parent's outwards.
    QModelIndex ancestor = parentIndex;
    for (int column = level - 1; column >= 0 && ancestor.isValid(); --column) {
        const int left = rect.left() + column * indent;
        if (left > visibleRight) {
            ancestor = ancestor.parent();
            continue;
        }
        if (left + indent < visibleLeft)
            break; // this and every outer column lie left of the viewport
        if (ancestor.row() + 1 < model()->rowCount(ancestor.parent()))
            painter->drawLine(left + indent / 2, rect.top(), left + indent / 2, rect.bottom());
        ancestor = ancestor.parent();
    }
    painter->restore();
}

} // namespace qel::platform
