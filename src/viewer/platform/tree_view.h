// The outline view: a read-only tree view over its own TTreeNodesModel, drawn with lines between
// the items and plus/minus buttons in a fixed-pitch font, that shows the text of a clipped caption
// as a tool tip.
//
// QTreeView lays out expanded items recursively, one call per expanded level, and the cost of that
// layout grows with the square of the depth; a chain of some 26,000 expanded levels overflows an
// 8 MB stack. So items are expanded only down to kMaxExpandedLevel. This class's expand(),
// expandAll(), expandToDepth() and expandRecursively() take the place of QTreeView's slots of the
// same names (also when a slot is invoked by name) and keep to that bound, and so do the keys and
// clicks of the view: the item at the bound stays collapsed, and a tool tip at it says why
// (DepthNotice()). An expansion past the bound that reaches QTreeView another way (setExpanded(),
// or QTreeView's expand() or expandRecursively() through a QTreeView pointer) is undone as soon as
// it is signalled. Qt's own expandAll() and expandToDepth(), called through a QTreeView pointer or
// reference, lay out before they signal anything, so those two calls bypass the bound; nothing in
// this program makes them.
#pragma once

#include "tree_nodes_model.h"

#include <QTreeView>

#include <cstddef>

namespace qel::platform {

class TTreeView : public QTreeView {
    Q_OBJECT

public:
    // Items of levels 0 (top level) to kMaxExpandedLevel - 1 can be expanded, so levels up to
    // kMaxExpandedLevel are shown. Measured with bench/viewer on a chain of 1,000,000 levels:
    // expanding and laying it out this deep takes some 45 ms. The layout's recursion needs about
    // 1.3 MB of stack (some 320 bytes a level, as 26,000 levels overflow 8 MB), well within the
    // main thread's 8 MB.
    static constexpr int kMaxExpandedLevel = 4000;

    explicit TTreeView(QWidget* parent = nullptr);

    [[nodiscard]] TTreeNodesModel& Items() const noexcept { return *items_; }

    // Expands every item down to kMaxExpandedLevel and lays the view out. Throws EOutOfMemory,
    // with nothing changed, when the memory for the layout cannot be had.
    void FullExpand();

    // The selection shows only while the view has the focus, unless show is set (while the find
    // bar, which selects the items it finds, has the focus).
    void ShowSelectionWithoutFocus(bool show);

    // What the user is told when an item at the bound is not expanded.
    [[nodiscard]] static QString DepthNotice();

    // Also scrolls sideways to the item itself, which QTreeView leaves to its column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The level of an item (0 for a top-level item), counted up to limit at most.
    [[nodiscard]] static int LevelOf(const QModelIndex& index, int limit);

    // The x coordinate, relative to where an item's caption starts, up to which the caption of
    // captionLength bytes is drawn: the one width rule for the column, scrollTo and the tool tip.
    // The font is fixed-pitch, so the width follows from the length without laying out any text.
    [[nodiscard]] int CaptionWidth(std::size_t captionLength) const;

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
    [[nodiscard]] bool AtDepthBound(const QModelIndex& index) const;
    void ShowDepthNotice(const QModelIndex& index);
    // The width the column needs for a caption of captionLength bytes at level.
    [[nodiscard]] int ItemRight(std::size_t captionLength, int level) const;
    [[nodiscard]] std::size_t CaptionLength(const QModelIndex& index) const;
    [[nodiscard]] int ShownRowHeight() const;
    void ShowToolTip(class QHelpEvent* event);
    // Replaces a proportional font by a fixed-pitch one of the same size.
    void EnsureFixedPitch();

    TTreeNodesModel* items_;
    // The advance of every character in the view's fixed-pitch font.
    double charAdvance_ = 0;
    int contentWidth_ = 0;
    bool expandingSubtree_ = false;
    bool fixingFont_ = false;
    // A tool tip hides when a mouse button goes up, so a notice due to a click waits for that.
    bool inMousePress_ = false;
    QPersistentModelIndex pendingNotice_;
    bool noticePending_ = false;
};

} // namespace qel::platform
