// TTreeView's captions: the fixed-pitch font and the one width rule for a caption, which the
// column, the delegate, scrolling and the tool tip all use.
#include "tree_view_captions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qel::platform {

namespace {
// Room the item delegate leaves around a caption.
constexpr int kTextMargins = 8;
} // namespace

int ClampToInt(long long value) {
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

QSize TCaptionDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    sample.text = QStringLiteral("M");
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget);
    size.setWidth(view_.CaptionWidth(view_.Items().CaptionLength(TTreeNodesModel::NodeOf(index))));
    return size;
}

int TTreeView::CaptionWidth(std::size_t captionLength) const {
    const double length = static_cast<double>(TTreeNodesModel::ShownLength(captionLength));
    return ClampToInt(static_cast<long long>(std::ceil(length * charAdvance_)) + kTextMargins);
}

int TTreeView::ItemRight(std::size_t captionLength, int level) const {
    return ClampToInt(static_cast<long long>(indentation()) * (level + 1) +
                      CaptionWidth(captionLength));
}

std::size_t TTreeView::CaptionLength(const QModelIndex& index) const {
    return items_->CaptionLength(TTreeNodesModel::NodeOf(index));
}

void TTreeView::EnsureFixedPitch() {
    // Advances can be fractions of a pixel, which add up over a long caption.
    charAdvance_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
    if (fixingFont_ || QFontInfo(font()).fixedPitch())
        return;
    const QScopedValueRollback<bool> fixing(fixingFont_, true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const QString& family :
         {QString(), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}) {
        if (!family.isEmpty())
            fixed.setFamily(family);
        if (QFontInfo(fixed).fixedPitch())
            break;
    }
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    else
        fixed.setPixelSize(font().pixelSize());
    setFont(fixed);
    charAdvance_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
}

void TTreeView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        EnsureFixedPitch();
}

void TTreeView::updateGeometries() {
    // One column as wide as the widest visible item, so that deep items scroll into view.
    const int wanted = std::max(contentWidth_, viewport()->width());
    if (header()->sectionSize(0) != wanted)
        header()->resizeSection(0, wanted);
    QTreeView::updateGeometries();
}

} // namespace qel::platform
