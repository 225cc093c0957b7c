/*
 * Presents a shared, unchanging outline as a one-column Qt item model. Each index carries its node
 * number in its internal id, with a bit added for leaves, and every answer is read from the shared
 * TTreeNodes. The outline is replaced only whole, through Show, inside a model reset; when none is
 * given a shared empty outline takes its place, so items_ is never null. Captions are shown from
 * Windows-1252, cut to kMaxShownCaption characters with an ellipsis.
 */
#include "tree_nodes_model.h"

#include "windows1252.h"

#include <limits>

namespace qel::platform {

namespace {
// A view counts rows in int.
int ToRowCount(std::size_t count) noexcept {
    // A count of three billion, say, is shown as the largest int number of rows.
    return count > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(count);
}
// One empty outline for every model that shows none, made before anything can run short of
// memory.
const std::shared_ptr<const qel::TTreeNodes>& EmptyOutline() {
    // Made on the first call, which the constructor makes.
    static const auto empty = std::make_shared<const qel::TTreeNodes>();
    return empty;
}

} // namespace

TTreeNodesModel::TTreeNodesModel(QObject* parent)
    : QAbstractItemModel(parent), items_(EmptyOutline()) {}

void TTreeNodesModel::Show(std::shared_ptr<const qel::TTreeNodes> outline) noexcept {
    beginResetModel();
    // A null outline shows the empty one; the reset makes views drop every index of the old
    // outline.
    items_ = outline ? std::move(outline) : EmptyOutline();
    endResetModel();
}

QString TTreeNodesModel::ShownCaption(std::string_view caption) {
    // A caption of exactly kMaxShownCaption bytes is shown whole; one byte more is cut to
    // kMaxShownCaption characters followed by an ellipsis.
    if (caption.size() <= kMaxShownCaption)
        return FromWindows1252(caption);
    return FromWindows1252(caption.substr(0, kMaxShownCaption)) + QChar(u'\u2026');
}

QModelIndex TTreeNodesModel::IndexOf(qel::TTreeNode node) const {
    // kNoNode, the parent of a top-level item, and numbers past the outline give the invalid
    // index, which stands for the root.
    if (node == qel::kNoNode || node >= items_->Count())
        return {};
    return MakeIndex(static_cast<int>(items_->Row(node)), node);
}

QModelIndex TTreeNodesModel::MakeIndex(int row, qel::TTreeNode node) const {
    // Whether the node is a leaf is fixed in its index, next to the node number.
    const quintptr leaf = items_->ChildCount(node) == 0 ? kLeafBit : 0;
    return createIndex(row, 0, static_cast<quintptr>(node) | leaf);
}

QModelIndex TTreeNodesModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists, and only items of column 0 have children.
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
    // A top-level item's parent is kNoNode, which gives the invalid root index.
    return IndexOf(items_->Parent(NodeOf(child)));
}

QModelIndex TTreeNodesModel::sibling(int row, int column, const QModelIndex& idx) const {
    if (!idx.isValid() || column != 0)
        return {};
    // The same row returns idx itself, without a parent lookup.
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
    // Going through rowCount makes indexes of other columns report no children.
    return rowCount(parent) > 0;
}

QVariant TTreeNodesModel::data(const QModelIndex& index, int role) const {
    // Only the display role is answered; every other role gets an empty value.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return ShownCaption(items_->Caption(NodeOf(index)));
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

} // namespace qel::platform
