// How wide the outline view's captions are. The view draws them in a fixed-pitch font, so a
// caption's width follows from its length, without laying out any text: one rule for the column,
// the rows, scrolling and the tool tip, which stays fast for captions of any length.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include <cstddef>

namespace qel::outline_view {

class TTreeNodesModel;

// value, or the largest int where it is larger.
[[nodiscard]] int ClampToInt(long long value);

// font when it is fixed-pitch, else a fixed-pitch font of the same size: the system's, or one of
// the usual monospaced families where the system's is not fixed-pitch after all.
[[nodiscard]] QFont FixedPitchFont(const QFont& font);

class TCaptionWidths {
public:
    // Takes the advance of every character from font, which is fixed-pitch. Advances can be
    // fractions of a pixel, which add up over a long caption, so they are kept as they are.
    void Measure(const QFont& font);

    // The x coordinate, relative to where an item's caption starts, up to which the caption of
    // captionLength bytes is drawn.
    [[nodiscard]] int CaptionWidth(std::size_t captionLength) const;

    // The right edge of an item at level (0 for the top level) with a caption of captionLength
    // bytes, in a view that indents each level by indentation.
    [[nodiscard]] int ItemRight(std::size_t captionLength, int level, int indentation) const;

private:
    double charAdvance_ = 0;
};

// Draws captions as the style does, and gives every row the height of a row with a one-character
// caption and the width of its caption by widths, without laying out the caption's text.
class TCaptionDelegate final : public QStyledItemDelegate {
public:
    TCaptionDelegate(const TCaptionWidths& widths, const TTreeNodesModel& items, QObject* parent)
        : QStyledItemDelegate(parent), widths_(widths), items_(items) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TCaptionWidths& widths_;
    const TTreeNodesModel& items_;
};

} // namespace qel::outline_view
