/*
 * Gives assistive technology the outline view as a tree whose children are its shown rows. The
 * factory, installed once, answers QAccessible's query for a TTreeView with a TTreeViewAccessible.
 * That interface hands out one TTreeItemAccessible per outline node, made on first request,
 * registered with QAccessible and kept in a hash until the model resets or the view's interface is
 * destroyed. Each item stores only the view and its node, and reads its index, name, description,
 * rectangle and state from the view on every call.
 */
#include "outline_view/tree_view_accessible.h"

#include "outline_view/tree_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QWindow>

namespace qel::outline_view {

QString ItemDescription(const QModelIndex& index) {
    if (!index.isValid())
        return {};
    // Levels from 1 at the root, as screen readers count them. Shown items lie at most
    // kMaxExpandedLevel levels below the root.
    const int level = LevelOf(index, kMaxExpandedLevel) + 1;
    // The row is counted from 0, so the second child gives "2"; the total is the parent's row
    // count, the number of siblings.
    QString description = QStringLiteral("level %1, %2 of %3")
                              .arg(level)
                              .arg(index.row() + 1)
                              .arg(index.model()->rowCount(index.parent()));
    // In a comparison, what became of the item.
    const QString mark = index.data(TTreeNodesModel::MarkRole).toString();
    if (!mark.isEmpty())
        description += QStringLiteral(", ") + mark;
    // Level counts from 1 here, so this holds for an item whose LevelOf reaches kMaxExpandedLevel
    // and that has children: the only items whose children stay hidden.
    if (level > kMaxExpandedLevel && index.model()->hasChildren(index))
        description += QStringLiteral(". ") + DepthNotice();
    return description;
}

namespace {

// One shown item. It stands for its outline item, which lasts until the model is reset; the view's
// interface deletes its items then, and when it goes with the view.
class TTreeItemAccessible final : public QAccessibleInterface {
public:
    TTreeItemAccessible(TTreeView& view, qel::TTreeNode node) : view_(view), node_(node) {}

    // A node stays valid while its number is below the outline's count; after a reset to a shorter
    // outline it turns invalid, and every method below then answers with empty values.
    [[nodiscard]] bool isValid() const override { return node_ < view_.Items().Items().Count(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return isValid() ? view_.window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(&view_) : nullptr;
    }
    // Items have no children for assistive technology: nesting is given by the description, not by
    // structure.
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // The name comes from AccessibleTextRole and the description from ItemDescription; any other
    // kind of text is empty.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const QModelIndex index = Index();
        if (t == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description)
            return ItemDescription(index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // visualRect is in viewport coordinates, so it is mapped to screen coordinates; an item that
    // is not laid out gives an invalid rectangle, returned as empty.
    [[nodiscard]] QRect rect() const override {
        if (!isValid())
            return {};
        const QRect item = view_.visualRect(Index());
        if (!item.isValid())
            return {};
        return QRect(view_.viewport()->mapToGlobal(item.topLeft()), item.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::TreeItem; }

    // Expandable only for an item with children, so a leaf reports neither expanded nor collapsed;
    // invisible when not laid out, offscreen when outside the viewport.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex index = Index();
        state.selectable = true;
        state.focusable = true;
        state.selected = view_.selectionModel()->isSelected(index);
        state.focused = view_.hasFocus() && view_.currentIndex() == index;
        state.readOnly = true;
        if (view_.model()->hasChildren(index)) {
            state.expandable = true;
            state.expanded = view_.isExpanded(index);
            state.collapsed = !state.expanded;
        }
        const QRect item = view_.visualRect(index);
        state.invisible = !item.isValid();
        state.offscreen = !item.intersects(view_.viewport()->rect());
        return state;
    }

    [[nodiscard]] qel::TTreeNode Node() const noexcept { return node_; }

private:
    // The index is looked up afresh on each call, so it follows the model's current layout.
    [[nodiscard]] QModelIndex Index() const { return view_.Items().IndexOf(node_); }

    TTreeView& view_;
    qel::TTreeNode node_;
};

// The view: its children are the shown rows, numbered from 0 at the top, as the view numbers
// them when it reports a change to assistive technology.
class TTreeViewAccessible final : public QAccessibleWidget {
public:
    // The view is the connection's context, so the connection is dropped with the view.
    explicit TTreeViewAccessible(TTreeView& view)
        : QAccessibleWidget(&view, QAccessible::Tree),
          // The items stand for outline items, which a reset replaces.
          reset_(QObject::connect(view.model(), &QAbstractItemModel::modelReset, &view,
                                  [this] { ForgetItems(); })) {}
    // Disconnects first, so the lambda holding this cannot run during or after destruction, then
    // deletes the item interfaces.
    ~TTreeViewAccessible() override {
        QObject::disconnect(reset_);
        ForgetItems();
    }
    TTreeViewAccessible(const TTreeViewAccessible&) = delete;
    TTreeViewAccessible& operator=(const TTreeViewAccessible&) = delete;

    [[nodiscard]] int childCount() const override { return View().ShownRowCount(); }

    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return ItemFor(View().ShownRow(index));
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        // The cast rejects interfaces of other kinds; comparing the registered interface with
        // child rejects an item of another view with the same node number.
        const auto* item = dynamic_cast<const TTreeItemAccessible*>(child);
        if (item == nullptr ||
            QAccessible::accessibleInterface(items_.value(item->Node())) != child)
            return -1; // not one of this view's items
        // -1 as well when the item is not among the shown rows.
        return View().ShownRowOf(View().Items().IndexOf(item->Node()));
    }

    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes screen coordinates; empty space gives an invalid index and so no child.
        const QPoint at = View().viewport()->mapFromGlobal(QPoint(x, y));
        return ItemFor(View().indexAt(at));
    }

    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        // No focused child while the view lacks the focus, matching the items' focused state.
        return View().hasFocus() ? ItemFor(View().currentIndex()) : nullptr;
    }

private:
    [[nodiscard]] TTreeView& View() const { return *static_cast<TTreeView*>(widget()); }

    // One interface per outline item, made when first asked for and kept until the next reset.
    [[nodiscard]] QAccessibleInterface* ItemFor(const QModelIndex& index) const {
        if (!index.isValid())
            return nullptr;
        const qel::TTreeNode node = TTreeNodesModel::NodeOf(index);
        // value() gives a default id, which tests false, for a node with no entry; a registered id
        // whose interface is gone falls through to a new one.
        if (const QAccessible::Id id = items_.value(node))
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        auto* item = new TTreeItemAccessible(View(), node); // owned by QAccessible's registry
        // insert replaces any stale id for the node.
        items_.insert(node, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    void ForgetItems() {
        // Deleting through the registry also unregisters each id.
        for (const QAccessible::Id id : std::as_const(items_))
            QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }

    // Mutable because ItemFor fills it from the const overrides.
    mutable QHash<qel::TTreeNode, QAccessible::Id> items_;
    QMetaObject::Connection reset_;
};

QAccessibleInterface* TreeViewFactory(const QString& key, QObject* object) {
    // The key is the class name Qt asks about; other classes get nullptr, so Qt's own interfaces
    // apply to them.
    if (key != QLatin1String(TTreeView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<TTreeView*>(object);
    return view != nullptr ? new TTreeViewAccessible(*view) : nullptr;
}

} // namespace

void InstallTreeViewAccessibility() {
    // A function-local static is initialised once, even across threads, so the factory is
    // installed once.
    static const bool installed = [] {
        QAccessible::installFactory(&TreeViewFactory);
        return true;
    }();
    (void)installed;
}

} // namespace qel::outline_view
