#include "outline_view/tree_nodes_model.h"

#include "outline_view/windows1252.h"

#include <QColor>

#include <limits>

namespace qel::outline_view {

namespace {
// A view counts rows in int.
int ToRowCount(std::size_t count) noexcept {
    return count > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(count);
}
// One empty outline for every model that shows none, made before anything can run short of
// memory.
const std::shared_ptr<const qel::TTreeNodes>& EmptyOutline() {
    static const auto empty = std::make_shared<const qel::TTreeNodes>();
    return empty;
}

// A mark and the blank after it; the arrow between the old and the new caption of a changed item.
constexpr std::size_t kMarkLength = 2;
constexpr char16_t kChangedArrow[] = u" \u2192 ";
constexpr std::size_t kChangedArrowLength = 3;
// A row is no longer than one caption shown (kMaxShownCaption and "…"), its mark included; a
// changed row shows each of its captions clipped to half the room, so that the start of both shows.
constexpr std::size_t kChangedCaptionMax =
    (TTreeNodesModel::kMaxShownCaption - kMarkLength - kChangedArrowLength) / 2 - 1;
static_assert(kMarkLength + 2 * (kChangedCaptionMax + 1) + kChangedArrowLength <=
              TTreeNodesModel::kMaxShownCaption);

QString MarkOf(qel::DiffState state, bool holdsChanges) {
    switch (state) {
    case qel::DiffState::Removed:
        return QStringLiteral("\u2212 ");
    case qel::DiffState::Added:
        return QStringLiteral("+ ");
    case qel::DiffState::Changed:
        return QStringLiteral("~ ");
    case qel::DiffState::Same:
        break;
    }
    return holdsChanges ? QStringLiteral("* ") : QStringLiteral("  ");
}

} // namespace

TTreeNodesModel::TTreeNodesModel(QObject* parent)
    : QAbstractItemModel(parent), items_(EmptyOutline()) {}

void TTreeNodesModel::Show(std::shared_ptr<const qel::TTreeNodes> outline) noexcept {
    beginResetModel();
    items_ = outline ? std::move(outline) : EmptyOutline();
    comparison_.reset();
    endResetModel();
}

void TTreeNodesModel::ShowComparison(
    std::shared_ptr<const qel::TComparisonOutline> comparison) noexcept {
    if (!comparison) {
        Show(nullptr);
        return;
    }
    beginResetModel();
    items_ = comparison->Nodes();
    comparison_ = std::move(comparison);
    endResetModel();
}

std::size_t TTreeNodesModel::ComparedLength(qel::TTreeNode node) const noexcept {
    if (comparison_->State(node) != qel::DiffState::Changed)
        return kMarkLength +
               ShownLength(items_->CaptionLength(node), kMaxShownCaption - kMarkLength);
    return kMarkLength + ShownLength(comparison_->ChangedFrom(node).size(), kChangedCaptionMax) +
           kChangedArrowLength + ShownLength(items_->CaptionLength(node), kChangedCaptionMax);
}

QString TTreeNodesModel::ComparedCaption(qel::TTreeNode node) const {
    const qel::DiffState state = comparison_->State(node);
    QString text = MarkOf(state, comparison_->HoldsChanges(node));
    if (state == qel::DiffState::Changed) {
        text += ShownCaption(comparison_->ChangedFrom(node), kChangedCaptionMax);
        text += QStringView(kChangedArrow, kChangedArrowLength);
        text += ShownCaption(items_->Caption(node), kChangedCaptionMax);
        return text;
    }
    return text + ShownCaption(items_->Caption(node), kMaxShownCaption - kMarkLength);
}

QVariant TTreeNodesModel::MarkBackground(qel::TTreeNode node) const {
    // Okabe and Ito's colours, which stay apart for the common colour blindnesses; about a quarter
    // opaque, so that the palette's base shows through and its text stays legible on it.
    constexpr int kAlpha = 72;
    switch (comparison_->State(node)) {
    case qel::DiffState::Removed:
        return QColor(230, 159, 0, kAlpha);
    case qel::DiffState::Added:
        return QColor(0, 114, 178, kAlpha);
    case qel::DiffState::Changed:
        return QColor(204, 121, 167, kAlpha);
    case qel::DiffState::Same:
        break;
    }
    return {};
}

QString TTreeNodesModel::MarkDescription(qel::TTreeNode node) const {
    switch (comparison_->State(node)) {
    case qel::DiffState::Removed:
        return QStringLiteral("removed");
    case qel::DiffState::Added:
        return QStringLiteral("added");
    case qel::DiffState::Changed:
        return QStringLiteral("changed from ") + ShownCaption(comparison_->ChangedFrom(node));
    case qel::DiffState::Same:
        break;
    }
    return comparison_->HoldsChanges(node) ? QStringLiteral("holds changes") : QString();
}

QString TTreeNodesModel::ShownCaption(std::string_view caption, std::size_t max) {
    if (caption.size() <= max)
        return FromWindows1252(caption);
    return FromWindows1252(caption.substr(0, max)) + QChar(u'\u2026');
}

QModelIndex TTreeNodesModel::IndexOf(qel::TTreeNode node) const {
    if (node == qel::kNoNode || node >= items_->Count())
        return {};
    return MakeIndex(static_cast<int>(items_->Row(node)), node);
}

QModelIndex TTreeNodesModel::MakeIndex(int row, qel::TTreeNode node) const {
    const quintptr leaf = items_->ChildCount(node) == 0 ? kLeafBit : 0;
    return createIndex(row, 0, static_cast<quintptr>(node) | leaf);
}

QModelIndex TTreeNodesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const qel::TTreeNode parentNode = ParentNode(parent);
    if (static_cast<std::size_t>(row) >= items_->ChildCount(parentNode))
        return {};
    return MakeIndex(row, items_->Child(parentNode, static_cast<std::size_t>(row)));
}

QModelIndex TTreeNodesModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return IndexOf(items_->Parent(NodeOf(child)));
}

QModelIndex TTreeNodesModel::sibling(int row, int column, const QModelIndex& idx) const {
    if (!idx.isValid() || column != 0)
        return {};
    if (row == idx.row())
        return idx;
    return index(row, column, parent(idx));
}

int TTreeNodesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return ToRowCount(items_->ChildCount(ParentNode(parent)));
}

int TTreeNodesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() && parent.column() != 0 ? 0 : 1;
}

bool TTreeNodesModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant TTreeNodesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const qel::TTreeNode node = NodeOf(index);
    if (!comparison_) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return ShownCaption(items_->Caption(node));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ComparedCaption(node);
    case Qt::AccessibleTextRole:
        // The caption alone: the description says in words what the sign and the old caption show.
        return ShownCaption(items_->Caption(node));
    case Qt::BackgroundRole:
        return MarkBackground(node);
    case MarkRole:
        return MarkDescription(node);
    default:
        return {};
    }
}

Qt::ItemFlags TTreeNodesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The items change only through a model reset, so a leaf stays one; the view then keeps no
    // expansion state for it.
    if (IsLeaf(index))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

} // namespace qel::outline_view
