// The outline view: a read-only tree view over its own TTreeNodesModel, drawn with lines between
// the items and plus/minus buttons in a fixed-pitch font, that shows the text of a clipped caption
// as a tool tip.
//
// Items are expanded down to kMaxExpandedLevel only (depth_bound.h). This class's expand(),
// expandAll(), expandToDepth() and expandRecursively() take the place of QTreeView's slots of the
// same names (also when a slot is invoked by name) and keep to that bound, and so do the keys and
// clicks of the view: the item at the bound stays collapsed, and a tool tip at it says why
// (DepthNotice()). An expansion past the bound that reaches QTreeView another way (setExpanded(),
// or QTreeView's expand() or expandRecursively() through a QTreeView pointer) is undone as soon as
// it is signalled. Qt's own expandAll() and expandToDepth(), called through a QTreeView pointer or
// reference, lay out before they signal anything, so those two calls bypass the bound; nothing in
// this program makes them.
#pragma once

#include "outline_view/caption_widths.h"
#include "outline_view/depth_bound.h"
#include "outline_view/tree_nodes_model.h"

#include <QTreeView>

#include <cstddef>

namespace qel::outline_view {

class TTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr);

    [[nodiscard]] TTreeNodesModel& Items() const noexcept { return *items_; }

    // Expands every item down to kMaxExpandedLevel and lays the view out. Throws EOutOfMemory,
    // with nothing changed, when the memory for the layout cannot be had.
    void FullExpand();

    // The selection shows only while the view has the focus, unless show is set (while the find
    // bar, which selects the items it finds, has the focus).
    void ShowSelectionWithoutFocus(bool show);

    // Also scrolls sideways to the item itself, which QTreeView leaves to its column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The x coordinate, relative to where an item's caption starts, up to which the caption of
    // captionLength bytes is drawn (caption_widths.h).
    [[nodiscard]] int CaptionWidth(std::size_t captionLength) const {
        return widths_.CaptionWidth(captionLength);
    }

    // The rows shown, top to bottom, as assistive technology meets them.
    [[nodiscard]] int ShownRowCount() const;
    [[nodiscard]] QModelIndex ShownRow(int row) const;
    // -1 for an item that is not shown.
    [[nodiscard]] int ShownRowOf(const QModelIndex& index) const;

public slots:
    // Each keeps to kMaxExpandedLevel; an error (too little memory for the layout) is reported as
    // a command's error is.
    void expand(const QModelIndex& index);
    void expandAll();
    void expandToDepth(int depth);
    void expandRecursively(const QModelIndex& index, int depth = -1);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    // Expands node (the top level for kNoNode) and its descendants of levels below untilLevel
    // (at most kMaxExpandedLevel), with level the level of node's children; widens the column to
    // what becomes visible. True when an item at kMaxExpandedLevel with children was reached.
    bool ExpandSubtree(qel::TTreeNode node, int level, int untilLevel);
    // Runs ExpandSubtree for a request of the user or of a caller, reporting an error as a
    // command's error and the bound at index (or at the view) when it was reached.
    void ExpandOnRequest(const QModelIndex& index, int untilLevel);
    void Expanded(const QModelIndex& index);
    // The width the column needs for a caption of captionLength bytes at level.
    [[nodiscard]] int ItemRight(std::size_t captionLength, int level) const {
        return widths_.ItemRight(captionLength, level, indentation());
    }
    [[nodiscard]] std::size_t CaptionLength(const QModelIndex& index) const;
    [[nodiscard]] int ShownRowHeight() const;
    void ShowToolTip(class QHelpEvent* event);
    // Replaces a proportional font by a fixed-pitch one of the same size, and measures it.
    void EnsureFixedPitch();

    TTreeNodesModel* items_;
    TCaptionWidths widths_;
    TDepthNotice depthNotice_{*this};
    // The width of the widest item shown, which the column takes.
    int contentWidth_ = 0;
    bool expandingSubtree_ = false;
    bool fixingFont_ = false;
};

} // namespace qel::outline_view
