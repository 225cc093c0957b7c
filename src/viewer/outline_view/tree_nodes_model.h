// The items of an outline view: a read-only item model over an outline it is given (the outline
// store, shared with whoever gave it), one column, one model row per item, with no copy of the
// captions.
//
// A caption can be as long as the file (a line of hundreds of MB). Qt lays out, measures and draws
// whatever text an item hands it, and its text layout takes memory and time in proportion to the
// text, so an item shows only the start of a long caption, kMaxShownCaption characters and "…":
// that is all that painting, size hints, tool tips and assistive technology ever get. The store
// keeps the whole caption.
//
// A comparison (ShowComparison) is shown as its merged outline, each item with its mark before the
// caption: "−" removed, "+" added, "~" changed (then "OLD → NEW"), "*" holds changes, a blank
// otherwise; a tint behind the row (orange removed, blue added, purple changed: colours told apart
// with red-green colour blindness, translucent so that the palette's text stays legible in light
// and dark palettes); and, for assistive technology, the caption alone as the row's name
// (Qt::AccessibleTextRole) and the mark in words (MarkRole). A row shows no
// more characters than one caption does, its mark and both captions of a changed row included. The
// store holds only the caption (the new one, the old one of a removed item), so Find matches that.
#pragma once

#include "comparison_outline.h"
#include "tree_nodes.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace qel::outline_view {

class TTreeNodesModel final : public QAbstractItemModel {
public:
    // Far wider than any screen in the outline's fixed-pitch font, and cheap to lay out.
    static constexpr std::size_t kMaxShownCaption = 4096;

    explicit TTreeNodesModel(QObject* parent = nullptr);

    // What an item shows of caption: all of it when it has at most kMaxShownCaption characters,
    // otherwise its first kMaxShownCaption characters and "…".
    // The same with at most max characters before the "…".
    [[nodiscard]] static QString ShownCaption(std::string_view caption,
                                              std::size_t max = kMaxShownCaption);
    // The length of ShownCaption(caption, max), in characters, without making it.
    [[nodiscard]] static std::size_t ShownLength(std::size_t captionLength,
                                                 std::size_t max = kMaxShownCaption) noexcept {
        return captionLength > max ? max + 1 : captionLength;
    }

    // The outline shown: an empty one until Show() gives another.
    [[nodiscard]] const qel::TTreeNodes& Items() const noexcept { return *items_; }
    // Shows outline (an empty one for null) in place of the one shown, as a model reset. The
    // outline must not change while it is shown.
    void Show(std::shared_ptr<const qel::TTreeNodes> outline) noexcept;
    // Shows the merged outline of comparison with the marks of its items, as a model reset.
    void ShowComparison(std::shared_ptr<const qel::TComparisonOutline> comparison) noexcept;
    // The comparison shown, or null while one outline is shown.
    [[nodiscard]] const qel::TComparisonOutline* Comparison() const noexcept {
        return comparison_.get();
    }

    // The mark of an item in words ("removed", "added", "changed from OLD", "holds changes"), for
    // assistive technology; none for an unchanged item or outside a comparison.
    static constexpr int MarkRole = Qt::UserRole + 1;

    // The length, in characters before clipping, of what an item shows: the caption's length, and
    // in a comparison also the mark's and an old caption's; the view measures its column by it
    // (TTreeView::CaptionWidth), as the font is fixed-pitch.
    [[nodiscard]] std::size_t CaptionLength(qel::TTreeNode node) const noexcept {
        return comparison_ ? ComparedLength(node) : items_->CaptionLength(node);
    }

    [[nodiscard]] QModelIndex IndexOf(qel::TTreeNode node) const;
    [[nodiscard]] static qel::TTreeNode NodeOf(const QModelIndex& index) noexcept {
        return static_cast<qel::TTreeNode>(index.internalId());
    }

    [[nodiscard]] QModelIndex index(int row, int column,
                                    const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    [[nodiscard]] qel::TTreeNode ParentNode(const QModelIndex& parent) const noexcept {
        return parent.isValid() ? NodeOf(parent) : qel::kNoNode;
    }
    // The index of node at row: its internal id is node's number, with kLeafBit set for an item
    // without children, so that flags() reads nothing else (a view asks for an item's flags
    // several times whenever it lays the item out).
    [[nodiscard]] QModelIndex MakeIndex(int row, qel::TTreeNode node) const;
    [[nodiscard]] static bool IsLeaf(const QModelIndex& index) noexcept {
        return (index.internalId() & kLeafBit) != 0;
    }
    [[nodiscard]] std::size_t ComparedLength(qel::TTreeNode node) const noexcept;
    [[nodiscard]] QString ComparedCaption(qel::TTreeNode node) const;
    [[nodiscard]] QVariant MarkBackground(qel::TTreeNode node) const;
    [[nodiscard]] QString MarkDescription(qel::TTreeNode node) const;

    // Above the node's 32 bits; NodeOf leaves it out.
    static_assert(sizeof(quintptr) >= 8, "an index holds an item's 32-bit number and more");
    static constexpr quintptr kLeafBit = quintptr{1} << 32;

    std::shared_ptr<const qel::TTreeNodes> items_;
    std::shared_ptr<const qel::TComparisonOutline> comparison_;
};

} // namespace qel::outline_view
