/*
 * Estimates caption widths for the outline view without laying out each caption. Measure stores
 * the advance of 'M' in the given font, and a caption's width is its shown length times that
 * advance plus the delegate's margins, as if every character were as wide as in a fixed-pitch
 * font, which FixedPitchFont supplies. TCaptionDelegate takes its height from the style for a
 * one-character sample and its width from these estimates, so Measure must run with the view's
 * font first.
 */
#include "outline_view/caption_widths.h"

#include "outline_view/tree_nodes_model.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qel::outline_view {

namespace {
// Room the item delegate leaves around a caption.
constexpr int kTextMargins = 8;
} // namespace

// Saturates at the largest int, so that long captions or deep levels do not overflow.
int ClampToInt(long long value) {
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

QFont FixedPitchFont(const QFont& font) {
    if (QFontInfo(font).fixedPitch())
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font first, then two named families; the first that reports fixed pitch
    // is kept, else the last.
    for (const QString& family :
         {QString(), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}) {
        if (!family.isEmpty())
            fixed.setFamily(family);
        if (QFontInfo(fixed).fixedPitch())
            break;
    }
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    if (font.pointSizeF() > 0)
        fixed.setPointSizeF(font.pointSizeF());
    else
        fixed.setPixelSize(font.pixelSize());
    return fixed;
}

void TCaptionWidths::Measure(const QFont& font) {
    charAdvance_ = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
}

int TCaptionWidths::CaptionWidth(std::size_t captionLength) const {
    const double length = static_cast<double>(TTreeNodesModel::ShownLength(captionLength));
    // For example, a shown length of 10 at an advance of 7.2 gives ceil(72) + 8 = 80.
    return ClampToInt(static_cast<long long>(std::ceil(length * charAdvance_)) + kTextMargins);
}

int TCaptionWidths::ItemRight(std::size_t captionLength, int level, int indentation) const {
    return ClampToInt(static_cast<long long>(indentation) * (level + 1) +
                      CaptionWidth(captionLength));
}

QSize TCaptionDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    sample.text = QStringLiteral("M");
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget);
    size.setWidth(widths_.CaptionWidth(items_.CaptionLength(TTreeNodesModel::NodeOf(index))));
    return size;
}

} // namespace qel::outline_view
