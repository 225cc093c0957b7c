#include "outline_view/branch_drawing.h"

#include <QPainter>
#include <QTreeView>

#include <algorithm>

namespace qel::outline_view {

namespace {

// The plus/minus button, in pixels at 100 %.
constexpr int kButtonSize = 9;

// Draws the button centred on the logical pixel centre, in whole device pixels: at a scale such as
// 150 % a logical pixel is one and a half device pixels, and lines one logical pixel wide would
// come out one or two device pixels wide by where they fall. Here each line is the same whole
// number of device pixels, the box is square and the bars sit in its middle.
void DrawButton(QPainter* painter, QPoint centre, bool expanded, const QPalette& palette) {
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QTransform toDevice = painter->deviceTransform();
    const int line = std::max(1, static_cast<int>(ratio));
    int side = std::max(kButtonSize, qRound(kButtonSize * ratio));
    if ((side - line) % 2 != 0)
        ++side;                           // the bars need as many pixels on either side
    const int gap = line + qRound(ratio); // the frame and a pixel of room at 100 %
    const QPointF middle = toDevice.map(QPointF(centre) + QPointF(0.5, 0.5));
    const QRect box(qRound(middle.x() - side / 2.0), qRound(middle.y() - side / 2.0), side, side);
    const int barStart = (side - line) / 2;

    painter->save();
    // From here on one unit is one device pixel.
    painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
    painter->fillRect(box, palette.color(QPalette::Base));
    const QColor frame = palette.color(QPalette::Dark);
    painter->fillRect(QRect(box.left(), box.top(), side, line), frame);
    painter->fillRect(QRect(box.left(), box.bottom() - line + 1, side, line), frame);
    painter->fillRect(QRect(box.left(), box.top(), line, side), frame);
    painter->fillRect(QRect(box.right() - line + 1, box.top(), line, side), frame);
    const QColor bars = palette.color(QPalette::Text);
    painter->fillRect(QRect(box.left() + gap, box.top() + barStart, side - 2 * gap, line), bars);
    if (!expanded)
        painter->fillRect(QRect(box.left() + barStart, box.top() + gap, line, side - 2 * gap),
                          bars);
    painter->restore();
}

} // namespace

void DrawBranches(const QTreeView& view, QPainter* painter, const QRect& rect,
                  const QModelIndex& index) {
    // Each column shows a dotted line where an item at that level continues below, and the item's
    // own column its connector and, if it has children, its button.
    const int indent = view.indentation();
    if (indent <= 0)
        return;
    const int level = rect.width() / indent - 1;
    const int midY = rect.top() + rect.height() / 2;
    const int visibleLeft = 0;
    const int visibleRight = view.viewport()->width();

    QPen dots(view.palette().color(QPalette::Dark));
    dots.setDashPattern({1.0, 1.0});
    dots.setCosmetic(true);
    painter->save();
    painter->setPen(dots);

    // The item's own column.
    const int ownLeft = rect.left() + level * indent;
    const int midX = ownLeft + indent / 2;
    const QModelIndex parentIndex = index.parent();
    const bool hasMoreSiblings = index.row() + 1 < view.model()->rowCount(parentIndex);
    if (ownLeft + indent >= visibleLeft && ownLeft <= visibleRight) {
        const bool isFirstOfAll = !parentIndex.isValid() && index.row() == 0;
        if (!isFirstOfAll)
            painter->drawLine(midX, rect.top(), midX, midY);
        if (hasMoreSiblings)
            painter->drawLine(midX, midY, midX, rect.bottom());
        painter->drawLine(midX, midY, ownLeft + indent - 1, midY);
        if (view.model()->hasChildren(index))
            DrawButton(painter, QPoint(midX, midY), view.isExpanded(index), view.palette());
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
        if (ancestor.row() + 1 < view.model()->rowCount(ancestor.parent()))
            painter->drawLine(left + indent / 2, rect.top(), left + indent / 2, rect.bottom());
        ancestor = ancestor.parent();
    }
    painter->restore();
}

} // namespace qel::outline_view
