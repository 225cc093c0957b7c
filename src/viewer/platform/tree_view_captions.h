// What TTreeView's parts share about captions: the item delegate, which gives every caption the
// width of the view's one rule, and the clamping of widths to int.
#pragma once

#include "tree_view.h"

#include <QStyledItemDelegate>

namespace qel::platform {

[[nodiscard]] int ClampToInt(long long value);

// Draws captions as the style does, and gives every row the height of a row with a one-character
// caption and the width of the view's one rule, without laying out the caption's text.
class TCaptionDelegate final : public QStyledItemDelegate {
public:
    explicit TCaptionDelegate(TTreeView& view) : QStyledItemDelegate(&view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TTreeView& view_;
};

} // namespace qel::platform
