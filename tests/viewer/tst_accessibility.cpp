// What a screen reader meets, through QAccessible as Qt's AT-SPI bridge passes it on: each row of
// the outline tells its level and its place among its siblings; nothing claims to be on the
// screen without room there, and what is hidden says so; the error box names its icon, and only
// its OK button says it has the focus.
#include "framework/application.h"
#include "main.h"
#include "viewer_test_support.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

using qel::framework::Application;
using qel::outline_view::TTreeView;

namespace {

struct Node {
    QAccessibleInterface* node;
    QString path; // class names from the top, for messages
};

// Every node below top, top included, in pre-order; the rows of an outline view are its own.
QList<Node> Walk(QAccessibleInterface* top) {
    QList<Node> nodes;
    std::function<void(QAccessibleInterface*, const QString&)> walk =
        [&](QAccessibleInterface* node, const QString& path) {
            QObject* object = node->object();
            const QString here =
                path + u'/' +
                (object != nullptr ? QString::fromLatin1(object->metaObject()->className())
                                   : QStringLiteral("item")) +
                u'"' + node->text(QAccessible::Name).left(20) + u'"';
            nodes.push_back({node, here});
            for (int child = 0; child < node->childCount(); ++child) {
                if (QAccessibleInterface* inner = node->child(child))
                    walk(inner, here);
            }
        };
    walk(top, QString());
    return nodes;
}

// Qt's AT-SPI bridge says "showing" for a node that is neither invisible nor off the screen.
bool ClaimsToShow(const QAccessibleInterface& node) {
    const QAccessible::State state = node.state();
    return !state.invisible && !state.offscreen;
}

// The nodes of nodes that claim to show without a size of their own.
QStringList ShownWithoutSize(const QList<Node>& nodes) {
    QStringList wrong;
    for (const Node& n : nodes) {
        const QRect rect = n.node->rect();
        if (ClaimsToShow(*n.node) && (rect.width() <= 0 || rect.height() <= 0))
            wrong.push_back(n.path + QStringLiteral(" %1x%2").arg(rect.width()).arg(rect.height()));
    }
    return wrong;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsTellTheirLevelAndPlace();
    void rowAtTheDepthBoundTellsWhy();
    void nothingClaimsToShowWithoutRoom();
    void hiddenThingsSayTheyAreHidden();
    void errorBoxNamesItsIconAndFocusesOnlyItsButton();

private:
    std::unique_ptr<TFrmMain> window_;
};

void AccessibilityTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
}

void AccessibilityTest::cleanup() {
    window_.reset();
}

void AccessibilityTest::rowsTellTheirLevelAndPlace() {
    qel::test::ShowOutlineOf(*window_,
                             "1:Setup\n2:Scale\n3:Capacity\n3:Units\n2:Serial\n4:Baud\n3:Parity\n"
                             "4:Stop bits\n2:Display\n");
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window_->tvSettings());
    QVERIFY(tree != nullptr);
    QStringList rows;
    for (int row = 0; row < tree->childCount(); ++row) {
        const QAccessibleInterface* item = tree->child(row);
        QVERIFY(item != nullptr);
        rows.push_back(item->text(QAccessible::Name) + QStringLiteral(": ") +
                       item->text(QAccessible::Description));
    }
    // "Baud", a level-4 line, nests under "Serial": the level is the outline's, not the file's.
    const QStringList expected = {
        "Setup: level 1, 1 of 1",  "Scale: level 2, 1 of 3",     "Capacity: level 3, 1 of 2",
        "Units: level 3, 2 of 2",  "Serial: level 2, 2 of 3",    "Baud: level 3, 1 of 2",
        "Parity: level 3, 2 of 2", "Stop bits: level 4, 1 of 1", "Display: level 2, 3 of 3",
    };
    QCOMPARE(rows, expected);
}

void AccessibilityTest::rowAtTheDepthBoundTellsWhy() {
    constexpr int kBound = qel::test::kDeepestShownLevel;
    qel::test::ShowOutlineOf(*window_, qel::test::Chain(kBound + 3));
    TTreeView& view = *window_->tvSettings();
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    const auto description = [&](int level) {
        const QAccessibleInterface* item =
            tree->child(view.ShownRowOf(qel::test::ChainItem(*view.model(), level)));
        return item != nullptr ? item->text(QAccessible::Description) : QString();
    };
    QCOMPARE(description(kBound - 1), QStringLiteral("level 4000, 1 of 1"));
    QCOMPARE(description(kBound), QStringLiteral("level 4001, 1 of 1. ") + qel::test::kDepthNotice);
}

void AccessibilityTest::nothingClaimsToShowWithoutRoom() {
    qel::test::ShowOutlineOf(*window_, "1:Root\n2:Child\n");
    const QList<Node> nodes = Walk(QAccessible::queryAccessibleInterface(window_.get()));
    // The window, its menu bar with three menus, the tool bar with its two separators, the view
    // with its rows.
    QVERIFY2(nodes.size() >= 10, qPrintable(QString::number(nodes.size())));
    const QStringList wrong = ShownWithoutSize(nodes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // The tool bar's separators have no room in the thin bar: they are separators, not shown.
    int separators = 0;
    for (const Node& n : nodes) {
        if (n.node->object() != nullptr &&
            n.node->object()->parent() == window_->findChild<QObject*>(QStringLiteral("ToolBar")) &&
            n.node->text(QAccessible::Name) == u"Separator") {
            ++separators;
            QCOMPARE(n.node->role(), QAccessible::Separator);
            QVERIFY(!ClaimsToShow(*n.node));
        }
    }
    QCOMPARE(separators, 2);
}

void AccessibilityTest::hiddenThingsSayTheyAreHidden() {
    // Closed menus, the closed Open dialog and the tool bar's extension button are not shown,
    // and say so; the window, its menu bar and the outline view are.
    const auto invisible = [](QObject* object) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
        return node != nullptr && node->state().invisible;
    };
    for (const char* menu : {"File1", "Edit1", "Help1", "PopuptvMenu"})
        QVERIFY2(invisible(window_->findChild<QMenu*>(QLatin1String(menu))), menu);
    QVERIFY(invisible(window_->OpenDialog()));
    const auto* bar = window_->findChild<QWidget*>(QStringLiteral("ToolBar"));
    QVERIFY(bar != nullptr);
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    QVERIFY(!buttons.isEmpty());
    for (QToolButton* button : buttons)
        QVERIFY(invisible(button));
    QVERIFY(!invisible(window_.get()));
    QVERIFY(!invisible(window_->findChild<QWidget*>(QStringLiteral("MainMenu"))));
    QVERIFY(!invisible(window_->tvSettings()));
}

void AccessibilityTest::errorBoxNamesItsIconAndFocusesOnlyItsButton() {
    QStringList focused;
    QStringList wrong;
    QString iconName;
    bool shown = false;
    const QObject scope;
    qel::test::WhenModal<QMessageBox>(&scope, [&](QMessageBox* box) {
        (void)QTest::qWaitForWindowActive(box);
        QApplication::processEvents();
        shown = true;
        const QList<Node> nodes = Walk(QAccessible::queryAccessibleInterface(box));
        for (const Node& n : nodes) {
            if (n.node->state().focused)
                focused.push_back(n.path);
            if (n.node->role() == QAccessible::Graphic)
                iconName = n.node->text(QAccessible::Name);
        }
        wrong = ShownWithoutSize(nodes);
        QTest::keyClick(box, Qt::Key_Return);
    });
    Application().ShowException("Cannot open file /tmp/missing.QEL");
    QVERIFY(shown);
    QCOMPARE(iconName, QStringLiteral("Error"));
    QCOMPARE(focused.size(), 1);
    QVERIFY2(focused.front().endsWith(u"QPushButton\"OK\""), qPrintable(focused.front()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

QEL_VIEWER_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
