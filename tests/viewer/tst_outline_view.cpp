// The outline view as a user and assistive technology meet it: the first key after an open, the
// items that assistive technology is offered, the fixed-pitch font and the one rule for a caption's
// width, the depth bound whichever way an expansion is asked for, and expansions that follow the
// tree whatever order its items were added in.
#include "main.h"
#include "viewer_test_support.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using qel::outline_view::TTreeNodesModel;
using qel::outline_view::TTreeView;
using qel::test::Chain;
using qel::test::ChainItem;

namespace {

// A root with children "Child 001" ..., more than fit on one page.
QByteArray RootWithChildren(int children) {
    QByteArray text = "1:Root\n";
    for (int n = 1; n <= children; ++n)
        text += "2:Child " + QByteArray::number(n).rightJustified(3, '0') + '\n';
    return text;
}

// A family of the font database that is not fixed-pitch; empty when the machine has none.
QString ProportionalFamily() {
    for (const QString& family : QFontDatabase::families()) {
        QFont font(family);
        if (!QFontDatabase::isFixedPitch(family) && !QFontInfo(font).fixedPitch())
            return family;
    }
    return {};
}

// Sets a proportional font on view; false when the machine has none.
bool SetProportionalFont(QWidget& view) {
    const QString proportional = ProportionalFamily();
    if (proportional.isEmpty())
        return false;
    view.setFont(QFont(proportional));
    return true;
}

// Dump's text for model, with "+" after the items that expanded picks.
QString ExpectedDump(const QAbstractItemModel& model,
                     const std::function<bool(const QModelIndex&)>& expanded,
                     const QModelIndex& parent = {}, int level = 0) {
    QString out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        out += QString(level * 2, u' ') + item.data().toString();
        if (expanded(item))
            out += u'+';
        out += u'\n' + ExpectedDump(model, expanded, item, level + 1);
    }
    return out;
}

// How many levels below ancestor index lies: 0 for ancestor itself, -1 when it is not below it.
int LevelsBelow(const QModelIndex& index, const QModelIndex& ancestor) {
    int levels = 0;
    for (QModelIndex up = index; up.isValid(); up = up.parent(), ++levels) {
        if (up == ancestor)
            return levels;
    }
    return -1;
}

} // namespace

class OutlineViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstKeyAfterAnOpenActsAsInANativeTreeView_data();
    void firstKeyAfterAnOpenActsAsInANativeTreeView();
    void assistiveTechnologyMeetsTheItemsOnly();
    void assistiveTechnologyIsToldWhichItemIsCurrent();
    void fontIsFixedPitchWhateverFontIsSet();
    void oneWidthRuleForColumnScrollAndToolTip_data();
    void oneWidthRuleForColumnScrollAndToolTip();
    void toolTipShowsACaptionThatDoesNotFit_data();
    void toolTipShowsACaptionThatDoesNotFit();
    void everyWayOfExpandingKeepsTheDepthBound_data();
    void everyWayOfExpandingKeepsTheDepthBound();
    void itemAtTheBoundSaysWhyOnHover();
    void captionsAreShownUpToTheBoundOnly_data();
    void captionsAreShownUpToTheBoundOnly();
    void expansionFollowsTheTreeWhateverOrderItemsWereAddedIn_data();
    void expansionFollowsTheTreeWhateverOrderItemsWereAddedIn();
    void expandButtonIsDrawnEvenlyAtEveryScale_data();
    void expandButtonIsDrawnEvenlyAtEveryScale();

private:
    void Build(const QByteArray& text) { qel::test::ShowOutlineOf(*window_, text); }
    TTreeView& View() const { return *window_->tvSettings(); }

    QTemporaryDir dir_;
    std::unique_ptr<TFrmMain> window_;
};

void OutlineViewTest::initTestCase() {
    QVERIFY(dir_.isValid());
}

void OutlineViewTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
}

void OutlineViewTest::cleanup() {
    QToolTip::hideText();
    window_.reset();
}

void OutlineViewTest::firstKeyAfterAnOpenActsAsInANativeTreeView_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("End") << int(Qt::Key_End);
    QTest::newRow("Home") << int(Qt::Key_Home);
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown);
}

void OutlineViewTest::firstKeyAfterAnOpenActsAsInANativeTreeView() {
    QFETCH(int, key);
    const QString path = dir_.filePath("children.QEL");
    qel::test::WriteFile(path, RootWithChildren(200));
    QVERIFY(qel::test::PressF3AndDrive(window_.get(), [&](QFileDialog* dialog) {
        qel::test::TypeFileName(dialog, path);
        qel::test::ClickOpen(dialog);
    }));
    TTreeView& view = View();
    QCOMPARE(view.model()->rowCount(view.model()->index(0, 0)), 200);
    QVERIFY(QTest::qWaitFor([&] { return view.hasFocus(); }));
    // Nothing chosen after the open, nothing shown as chosen.
    QVERIFY(!view.currentIndex().isValid());
    QVERIFY(!view.selectionModel()->hasSelection());
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    // What a native tree view with nothing selected goes to, worked out from the rows on screen.
    const QModelIndex root = view.model()->index(0, 0);
    const QModelIndex last = view.model()->index(199, 0, root);
    QModelIndex bottomOfFirstPage = root;
    for (QModelIndex below = view.indexBelow(root);
         below.isValid() && view.visualRect(below).bottom() < view.viewport()->height();
         below = view.indexBelow(below))
        bottomOfFirstPage = below;
    QVERIFY(bottomOfFirstPage != root);

    QModelIndex expected;
    switch (key) {
    case Qt::Key_End:
        expected = last;
        break;
    case Qt::Key_PageDown:
        expected = bottomOfFirstPage;
        break;
    default:
        expected = root;
    }
    QTest::keyClick(&view, static_cast<Qt::Key>(key));
    QCOMPARE(view.currentIndex(), expected);
    QVERIFY(view.selectionModel()->isSelected(expected));
    QVERIFY(view.viewport()->rect().contains(view.visualRect(expected)));
}

void OutlineViewTest::assistiveTechnologyMeetsTheItemsOnly() {
    Build("1:Root\n2:Child A\n3:Grandchild\n2:Child B\n");
    TTreeView& view = View();
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(tree != nullptr);
    QCOMPARE(tree->role(), QAccessible::Tree);
    QVERIFY(!tree->text(QAccessible::Name).isEmpty());

    const auto children = [tree] {
        QStringList names;
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            if (child == nullptr) {
                names.push_back(QStringLiteral("<null>"));
                continue;
            }
            // Items only: no header cell, no other part of the view.
            names.push_back(child->role() == QAccessible::TreeItem
                                ? child->text(QAccessible::Name)
                                : QStringLiteral("<role %1>").arg(int(child->role())));
            if (tree->indexOfChild(child) != i)
                names.push_back(QStringLiteral("<index %1>").arg(tree->indexOfChild(child)));
            if (child->parent() != tree)
                names.push_back(QStringLiteral("<parent>"));
        }
        return names;
    };
    QCOMPARE(children(), QStringList({"Root", "Child A", "Grandchild", "Child B"}));

    const auto state = [tree](int row) { return tree->child(row)->state(); };
    QVERIFY(state(0).expandable && state(0).expanded);
    QVERIFY(state(1).expandable && state(1).expanded);
    QVERIFY(!state(2).expandable && !state(2).expanded);
    QVERIFY(!state(3).expandable);

    // Collapsed, an item says so, and its children are no longer met.
    view.collapse(view.model()->index(0, 0, view.model()->index(0, 0)));
    QCOMPARE(children(), QStringList({"Root", "Child A", "Child B"}));
    QVERIFY(state(1).expandable && !state(1).expanded && state(1).collapsed);

    // The item under a point is the one drawn there.
    const QRect childB = view.visualRect(view.model()->index(1, 0, view.model()->index(0, 0)));
    const QPoint at = view.viewport()->mapToGlobal(childB.center());
    QAccessibleInterface* hit = tree->childAt(at.x(), at.y());
    QVERIFY(hit != nullptr);
    QCOMPARE(hit->text(QAccessible::Name), QStringLiteral("Child B"));
    QVERIFY(hit->rect().contains(at));

    // A new outline replaces the items.
    Build("1:Other\n");
    QCOMPARE(children(), QStringList({"Other"}));
}

void OutlineViewTest::assistiveTechnologyIsToldWhichItemIsCurrent() {
    // The view reports a new current item by its row number (ShownRowOf), which must name the
    // same item as the interface's child of that number. (Qt's offscreen platform keeps
    // QAccessible inactive, so the events themselves are not sent here.)
    Build(RootWithChildren(50));
    TTreeView& view = View();
    view.setFocus();
    QVERIFY(QTest::qWaitFor([&] { return view.hasFocus(); }));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(tree->focusChild() == nullptr);
    QStringList reported;
    QStringList focused;
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) {
        QTest::keyClick(&view, key);
        QAccessibleInterface* child = tree->child(view.ShownRowOf(view.currentIndex()));
        reported.push_back(child != nullptr ? child->text(QAccessible::Name) : QString());
        QAccessibleInterface* focus = tree->focusChild();
        focused.push_back(focus != nullptr && focus->state().focused
                              ? focus->text(QAccessible::Name)
                              : QString());
    }
    QCOMPARE(reported.size(), 4);
    QCOMPARE(reported[0], QStringLiteral("Child 050"));
    QCOMPARE(reported[1], QStringLiteral("Child 049"));
    QVERIFY(reported[2].startsWith(QStringLiteral("Child 0")));
    QCOMPARE(reported[3], QStringLiteral("Root"));
    QCOMPARE(focused, reported);
}

void OutlineViewTest::fontIsFixedPitchWhateverFontIsSet() {
    TTreeView& view = View();
    QVERIFY(QFontInfo(view.font()).fixedPitch());
    const QString proportional = ProportionalFamily();
    if (proportional.isEmpty())
        QSKIP("no proportional font on this machine");
    QFont wanted(proportional);
    wanted.setPointSize(13);
    view.setFont(wanted);
    QVERIFY2(QFontInfo(view.font()).fixedPitch(), qPrintable(QFontInfo(view.font()).family()));
    QCOMPARE(view.font().pointSize(), 13);
}

void OutlineViewTest::oneWidthRuleForColumnScrollAndToolTip_data() {
    QTest::addColumn<bool>("proportionalSet");
    QTest::newRow("the form's font") << false;
    QTest::newRow("a proportional font set") << true;
}

void OutlineViewTest::oneWidthRuleForColumnScrollAndToolTip() {
    QFETCH(bool, proportionalSet);
    TTreeView& view = View();
    if (proportionalSet && !SetProportionalFont(view))
        QSKIP("no proportional font on this machine");
    // Narrow and wide letters, Windows-1252 bytes and a caption wider than the view.
    const QByteArray narrow = QByteArray(60, 'i');
    const QByteArray wide = QByteArray(60, 'M');
    const QByteArray mixed = "caf\xE9 \x80 \x85 Wj|.";
    const QByteArray longest = "Long " + QByteArray(400, 'x');
    Build("1:Root\n2:" + narrow + "\n2:" + wide + "\n2:" + mixed + "\n2:" + longest + "\n");
    const QModelIndex root = view.model()->index(0, 0);

    // The rule agrees with the text as the font lays it out, within a pixel.
    const QFontMetricsF metrics(view.font());
    for (int row = 0; row < 4; ++row) {
        const QModelIndex item = view.model()->index(row, 0, root);
        const QString text = item.data().toString();
        const double laidOut = metrics.horizontalAdvance(text);
        const int ruled =
            view.CaptionWidth(static_cast<std::size_t>(text.size())) - view.CaptionWidth(0);
        QVERIFY2(qAbs(ruled - laidOut) <= 1.0,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(text).arg(ruled).arg(laidOut)));
    }

    // The column is as wide as the widest item by the rule.
    const QModelIndex longItem = view.model()->index(3, 0, root);
    const int itemLeft = view.visualRect(longItem).left() + view.horizontalScrollBar()->value();
    QCOMPARE(view.columnWidth(0), itemLeft + view.CaptionWidth(std::size_t(longest.size())));

    // scrollTo brings the end of a caption into view when that keeps its start in view: a
    // caption a little wider than the view, at level 1.
    view.horizontalScrollBar()->setValue(0);
    const int childLeft = view.visualRect(root).left() + view.indentation();
    const int room = view.viewport()->width() - childLeft - view.CaptionWidth(0);
    const auto fitting = static_cast<std::size_t>(room / metrics.horizontalAdvance(u'M'));
    Build("1:Root\n2:" + QByteArray(qsizetype(fitting) + 1, 'M') + "\n");
    const QModelIndex wider = view.model()->index(0, 0, view.model()->index(0, 0));
    view.horizontalScrollBar()->setValue(0);
    view.scrollTo(wider);
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    QCOMPARE(view.visualRect(wider).left() + view.CaptionWidth(fitting + 1),
             view.viewport()->width());
}

void OutlineViewTest::toolTipShowsACaptionThatDoesNotFit_data() {
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("proportionalSet");
    QTest::addColumn<bool>("shown");
    const QByteArray fits = "caf\xE9 \x80 \x85 Wj|.";
    const QByteArray wide = "Long " + QByteArray(300, 'x');
    const QByteArray wider = "Long " + QByteArray(400, 'x');
    QTest::newRow("short caption") << QByteArray("Short") << false << false;
    QTest::newRow("Windows-1252 caption that fits") << fits << false << false;
    QTest::newRow("caption wider than the view") << wide << false << true;
    QTest::newRow("caption of 405 characters") << wider << false << true;
    QTest::newRow("fits, a proportional font set") << fits << true << false;
    QTest::newRow("wider than the view, a proportional font set") << wider << true << true;
}

void OutlineViewTest::toolTipShowsACaptionThatDoesNotFit() {
    QFETCH(QByteArray, caption);
    QFETCH(bool, proportionalSet);
    QFETCH(bool, shown);
    TTreeView& view = View();
    if (proportionalSet && !SetProportionalFont(view))
        QSKIP("no proportional font on this machine");
    Build("1:Root\n2:" + caption + "\n");
    const QModelIndex item = view.model()->index(0, 0, view.model()->index(0, 0));
    QToolTip::hideText();
    const QPoint at = view.visualRect(item).topLeft() + QPoint(5, 3);
    QHelpEvent request(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &request);
    QCOMPARE(QToolTip::isVisible(), shown);
    // Broken into lines that fit the screen (tst_tool_tip.cpp), the caption's characters all there.
    if (shown)
        QCOMPARE(QToolTip::text().remove(u'\n'), QString::fromLatin1(caption));
}

void OutlineViewTest::everyWayOfExpandingKeepsTheDepthBound_data() {
    QTest::addColumn<QString>("how");
    // Whether the chain is collapsed first, so that a way that expands many levels shows that it
    // expands everything above the bound; otherwise the chain is as an open left it.
    QTest::addColumn<bool>("collapsedFirst");
    QTest::newRow("expand() on the item at the bound") << "expand" << false;
    QTest::newRow("Right key") << "right" << false;
    QTest::newRow("+ key") << "plus" << false;
    QTest::newRow("* key on the root") << "asterisk" << false;
    QTest::newRow("click on the button") << "click" << false;
    QTest::newRow("double click") << "doubleclick" << false;
    QTest::newRow("expand() after collapseAll()") << "expand" << true;
    QTest::newRow("setExpanded()") << "setExpanded" << true;
    QTest::newRow("expandAll()") << "expandAll" << true;
    QTest::newRow("expandAll() by name") << "expandAllByName" << true;
    QTest::newRow("expandToDepth(past the bound)") << "expandToDepth" << true;
    QTest::newRow("expandToDepth(-1)") << "expandToDepthAll" << true;
    QTest::newRow("expandRecursively(root)") << "expandRecursively" << true;
    QTest::newRow("expandRecursively() by name") << "expandRecursivelyByName" << true;
    QTest::newRow("QTreeView::expand() through a QTreeView pointer") << "baseExpand" << true;
}

void OutlineViewTest::everyWayOfExpandingKeepsTheDepthBound() {
    QFETCH(QString, how);
    QFETCH(bool, collapsedFirst);
    constexpr int kDeepest = qel::test::kDeepestShownLevel;
    Build(Chain(kDeepest + 10));
    TTreeView& view = View();
    const QAbstractItemModel& model = *view.model();
    const QModelIndex root = ChainItem(model, 0);
    const QModelIndex limit = ChainItem(model, kDeepest);
    QVERIFY(!view.isExpanded(limit));
    if (collapsedFirst)
        view.collapseAll();
    QToolTip::hideText();

    bool expandsAll = false;
    if (how == u"expand") {
        view.expand(limit);
    } else if (how == u"setExpanded") {
        view.setExpanded(limit, true);
    } else if (how == u"expandAll") {
        view.expandAll();
        expandsAll = true;
    } else if (how == u"expandAllByName") {
        QVERIFY(QMetaObject::invokeMethod(&view, "expandAll"));
        expandsAll = true;
    } else if (how == u"expandToDepth") {
        view.expandToDepth(kDeepest + 5);
        expandsAll = true;
    } else if (how == u"expandToDepthAll") {
        view.expandToDepth(-1);
        expandsAll = true;
    } else if (how == u"expandRecursively") {
        view.expandRecursively(root);
        expandsAll = true;
    } else if (how == u"expandRecursivelyByName") {
        QVERIFY(QMetaObject::invokeMethod(&view, "expandRecursively", Q_ARG(QModelIndex, root),
                                          Q_ARG(int, -1)));
        expandsAll = true;
    } else if (how == u"baseExpand") {
        QTreeView& base = view;
        base.expand(limit);
    } else if (how == u"asterisk") {
        view.collapse(root);
        view.setCurrentIndex(root);
        QTest::keyClick(&view, Qt::Key_Asterisk);
        expandsAll = true;
    } else if (how == u"right" || how == u"plus") {
        view.setCurrentIndex(limit);
        QTest::keyClick(&view, how == u"right" ? Qt::Key_Right : Qt::Key_Plus);
    } else {
        view.scrollTo(limit);
        const QRect item = view.visualRect(limit);
        QVERIFY(view.viewport()->rect().contains(item.topLeft()));
        if (how == u"click") {
            const QPoint button(item.left() - view.indentation() / 2, item.center().y());
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
        } else {
            // As a mouse does it: the first click, then the second press, which comes as a
            // double click, and its release. (A double click alone, Qt takes for a first press.)
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, item.center());
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, item.center());
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, item.center());
        }
    }
    QApplication::processEvents();
    QVERIFY(!view.isExpanded(limit));
    if (expandsAll) {
        // Everything above the bound was expanded.
        QVERIFY(view.isExpanded(root));
        QVERIFY(view.isExpanded(ChainItem(model, kDeepest - 1)));
    }
    // The user is told why.
    QVERIFY(QToolTip::isVisible());
    // A small screen breaks the notice into lines; its words stay.
    QCOMPARE(QToolTip::text().remove(u'\n'), qel::test::kDepthNotice);
    QToolTip::hideText();
    // An item above the bound can still be collapsed and expanded by the user.
    const QModelIndex above = ChainItem(model, kDeepest - 1);
    view.expand(above);
    view.collapse(above);
    QVERIFY(!view.isExpanded(above));
    view.expand(above);
    QVERIFY(view.isExpanded(above));
}

void OutlineViewTest::itemAtTheBoundSaysWhyOnHover() {
    constexpr int kDeepest = qel::test::kDeepestShownLevel;
    Build(Chain(kDeepest + 3));
    TTreeView& view = View();
    const QModelIndex limit = ChainItem(*view.model(), kDeepest);
    view.scrollTo(limit);
    QToolTip::hideText();
    const QPoint at = view.visualRect(limit).topLeft() + QPoint(2, 3);
    QHelpEvent request(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &request);
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().remove(u'\n').endsWith(qel::test::kDepthNotice),
             qPrintable(QToolTip::text()));
    // Assistive technology is told the same.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    QAccessibleInterface* item = tree->child(view.ShownRowOf(limit));
    QVERIFY(item != nullptr);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Item %1").arg(kDeepest + 1));
    // After its place in the outline (tst_accessibility.cpp).
    QCOMPARE(item->text(QAccessible::Description),
             QStringLiteral("level %1, 1 of 1. ").arg(kDeepest + 1) + qel::test::kDepthNotice);
    QVERIFY(item->state().expandable && !item->state().expanded);
}

void OutlineViewTest::captionsAreShownUpToTheBoundOnly_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    constexpr int kBound = qel::test::kMaxShownCaption;
    QTest::newRow("short") << 10 << false;
    QTest::newRow("at the bound") << kBound << false;
    QTest::newRow("one past the bound") << kBound + 1 << true;
    QTest::newRow("a megabyte") << (1 << 20) << true;
}

void OutlineViewTest::captionsAreShownUpToTheBoundOnly() {
    QFETCH(int, length);
    QFETCH(bool, cut);
    QByteArray caption(length, 'x');
    caption[0] = 'A';
    caption[length - 1] = 'Z';
    Build("1:" + caption + "\n2:short\n");
    TTreeView& view = View();
    const QModelIndex root = view.model()->index(0, 0);
    const QString shown = root.data().toString();
    // The store keeps the whole caption; the item shows its start.
    QCOMPARE(view.Items().Items().Caption(0).size(), std::size_t(length));
    QVERIFY(shown.startsWith(u'A'));
    if (cut) {
        QCOMPARE(shown.size(), qsizetype(qel::test::kMaxShownCaption) + 1);
        QVERIFY(shown.endsWith(QChar(u'\u2026')));
    } else {
        QCOMPARE(shown, QString::fromLatin1(caption));
    }
    QCOMPARE(qsizetype(TTreeNodesModel::ShownLength(std::size_t(length))), shown.size());
    // Assistive technology gets the same.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    QCOMPARE(tree->child(0)->text(QAccessible::Name), shown);
    // Rows keep one height: that of a row with a one-letter caption.
    const int rowHeight = view.visualRect(root).height();
    Build("1:x\n");
    QCOMPARE(view.visualRect(view.model()->index(0, 0)).height(), rowHeight);
}

void OutlineViewTest::expansionFollowsTheTreeWhateverOrderItemsWereAddedIn_data() {
    QTest::addColumn<bool>("fileOrder");
    // Below kWholeOutline: the whole outline expanded as an open does it; otherwise the outline is
    // collapsed and then expandRecursively(A, depth) is called.
    QTest::addColumn<int>("depth");
    constexpr int kWholeOutline = -2;
    for (const bool fileOrder : {true, false}) {
        const char* order = fileOrder ? "file order" : "children added after later siblings";
        QTest::addRow("%s, opened", order) << fileOrder << kWholeOutline;
        for (const int depth : {0, 1, -1})
            QTest::addRow("%s, expandRecursively(A, %d)", order, depth) << fileOrder << depth;
    }
}

void OutlineViewTest::expansionFollowsTheTreeWhateverOrderItemsWereAddedIn() {
    QFETCH(bool, fileOrder);
    QFETCH(int, depth);
    // Root with A (C (D, whose caption is wider than the view), F) and B (E): in file order, or
    // added as Root, A, B, C, E, D, F, so that items come after later siblings of their parents.
    const std::string wide = "D" + std::string(300, 'x');
    TTreeView& view = View();
    if (fileOrder) {
        Build("1:Root\n2:A\n3:C\n4:" + QByteArray::fromStdString(wide) + "\n3:F\n2:B\n3:E\n");
    } else {
        auto nodes = std::make_shared<qel::TTreeNodes>();
        const auto content = qel::Content::FromBytes("RootABCEF" + wide);
        nodes->ShareContent(content);
        const std::string_view text = content->Bytes();
        const qel::TTreeNode root = nodes->Add(text.substr(0, 4));
        const qel::TTreeNode a = nodes->AddChild(root, text.substr(4, 1));
        const qel::TTreeNode b = nodes->AddChild(root, text.substr(5, 1));
        const qel::TTreeNode c = nodes->AddChild(a, text.substr(6, 1));
        nodes->AddChild(b, text.substr(7, 1));
        nodes->AddChild(c, text.substr(9));
        nodes->AddChild(a, text.substr(8, 1));
        view.Items().Show(std::move(nodes));
        view.FullExpand();
    }
    const QAbstractItemModel& model = *view.model();
    const QModelIndex root = model.index(0, 0);
    const QModelIndex a = model.index(0, 0, root);
    QCOMPARE(a.data().toString(), QStringLiteral("A"));
    QCOMPARE(qel::test::Dump(view).remove(u'+'),
             QStringLiteral("Root\n  A\n    C\n      %1\n    F\n  B\n    E\n")
                 .arg(QString::fromStdString(wide)));

    if (depth >= -1) {
        view.collapseAll();
        view.expandRecursively(a, depth);
        // a and its descendants down to depth levels below it (all of them for -1).
        QCOMPARE(qel::test::Dump(view), ExpectedDump(model, [&](const QModelIndex& item) {
                     const int below = LevelsBelow(item, a);
                     return model.hasChildren(item) && below >= 0 && (depth < 0 || below <= depth);
                 }));
        return;
    }
    // Every item with children, and the column as wide as the widest item shown.
    QCOMPARE(qel::test::Dump(view),
             ExpectedDump(model, [&](const QModelIndex& item) { return model.hasChildren(item); }));
    int widest = view.viewport()->width();
    const int scrolled = view.horizontalScrollBar()->value();
    for (int row = 0; row < view.ShownRowCount(); ++row) {
        const QModelIndex item = view.ShownRow(row);
        const auto length = static_cast<std::size_t>(item.data().toString().size());
        widest =
            std::max(widest, view.visualRect(item).left() + scrolled + view.CaptionWidth(length));
    }
    QCOMPARE(view.ShownRowCount(), 7);
    QVERIFY(widest > view.viewport()->width());
    QCOMPARE(view.columnWidth(0), widest);
}

void OutlineViewTest::expandButtonIsDrawnEvenlyAtEveryScale_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("expanded");
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        const QByteArray percent = QByteArray::number(qRound(scale * 100)) + " %";
        QTest::newRow(percent + ", minus") << scale << true;
        QTest::newRow(percent + ", plus") << scale << false;
    }
}

void OutlineViewTest::expandButtonIsDrawnEvenlyAtEveryScale() {
    // The root's button, on a screen of the given scale: every line of the box and its bars as
    // many device pixels thick as every other, the box square, the bars in its middle. (Lines
    // drawn one logical pixel wide come out one or two pixels wide at 150 %.)
    QFETCH(double, scale);
    QFETCH(bool, expanded);
    Build("1:Root\n2:Child\n");
    TTreeView& view = View();
    const QModelIndex root = view.model()->index(0, 0);
    view.setExpanded(root, expanded);
    QWidget* viewport = view.viewport();
    QImage image(viewport->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(view.palette().color(QPalette::Base));
    viewport->render(&image);

    const QRgb frame = view.palette().color(QPalette::Dark).rgb();
    const QRgb bar = view.palette().color(QPalette::Text).rgb();
    const QRect row = view.visualRect(root);
    const QPointF logical(row.left() - view.indentation() + view.indentation() / 2 + 0.5,
                          row.top() + row.height() / 2 + 0.5);
    const QPoint centre(static_cast<int>(logical.x() * scale),
                        static_cast<int>(logical.y() * scale));
    const auto at = [&](int x, int y) {
        return image.rect().contains(x, y) ? image.pixel(x, y) | 0xff000000u : 0u;
    };
    QCOMPARE(at(centre.x(), centre.y()), bar);
    // The run of colour from (x, y) onwards in steps of (dx, dy): how many pixels.
    const auto run = [&](int x, int y, int dx, int dy, QRgb colour) {
        int n = 0;
        while (at(x + n * dx, y + n * dy) == colour)
            ++n;
        return n;
    };
    // Walks from the centre in direction (dx, dy) past the bar and the room inside the box: the
    // first pixel of the frame.
    const auto frameFrom = [&](int dx, int dy) {
        int n = 0;
        while (n < 100 && at(centre.x() + n * dx, centre.y() + n * dy) != frame)
            ++n;
        return centre + QPoint(n * dx, n * dy);
    };
    const QPoint left = frameFrom(-1, 0), right = frameFrom(1, 0);
    const QPoint top = frameFrom(0, -1), bottom = frameFrom(0, 1);
    const int thickness = run(top.x(), top.y(), 0, -1, frame);
    QVERIFY(thickness >= 1);
    QCOMPARE(run(bottom.x(), bottom.y(), 0, 1, frame), thickness);
    // Left and right just inside the top frame, where no line to the caption runs.
    const int inside = top.y() + 1;
    QCOMPARE(run(left.x(), inside, -1, 0, frame), thickness);
    QCOMPARE(run(right.x(), inside, 1, 0, frame), thickness);
    // Square, by the outer edges.
    const int width = right.x() - left.x() + 1 + 2 * (thickness - 1);
    const int height = bottom.y() - top.y() + 1 + 2 * (thickness - 1);
    QCOMPARE(width, height);
    QCOMPARE(run(left.x() - thickness + 1, top.y() - thickness + 1, 1, 0, frame), width);
    // The minus bar, as thick as the frame, with as much room left as right, above as below.
    const int barLeft = centre.x() - run(centre.x(), centre.y(), -1, 0, bar) + 1;
    const int barRight = centre.x() + run(centre.x(), centre.y(), 1, 0, bar) - 1;
    const int barTop = centre.y() - run(barLeft, centre.y(), 0, -1, bar) + 1;
    const int barBottom = centre.y() + run(barLeft, centre.y(), 0, 1, bar) - 1;
    QCOMPARE(barBottom - barTop + 1, thickness);
    QCOMPARE(barLeft - left.x(), right.x() - barRight);
    QCOMPARE(barTop - top.y(), bottom.y() - barBottom);
    if (!expanded) {
        // The plus's upright, as thick and as long as the bar, in the middle too.
        const int uprightTop = centre.y() - run(centre.x(), centre.y(), 0, -1, bar) + 1;
        const int uprightBottom = centre.y() + run(centre.x(), centre.y(), 0, 1, bar) - 1;
        const int uprightLeft = centre.x() - run(centre.x(), uprightTop, -1, 0, bar) + 1;
        const int uprightRight = centre.x() + run(centre.x(), uprightTop, 1, 0, bar) - 1;
        QCOMPARE(uprightRight - uprightLeft + 1, thickness);
        QCOMPARE(uprightBottom - uprightTop, barRight - barLeft);
        QCOMPARE(uprightTop - top.y(), bottom.y() - uprightBottom);
        QCOMPARE(uprightLeft - left.x(), right.x() - uprightRight);
    }
}

QEL_VIEWER_TEST_MAIN(OutlineViewTest)
#include "tst_outline_view.moc"
