// The main window: how it starts, its menus and tool bar, what it refuses (context menus, help),
// Copy to Clipboard, Exit, the outline view's model and the depth to which it expands.
#include "framework/form_image.h"
#include "main.h"
#include "viewer_test_support.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>

#include <functional>
#include <memory>

using qel::outline_view::TTreeView;
using qel::test::Chain;
using qel::test::ChainItem;
using qel::test::ChainLength;
using qel::test::Dump;

// Each test gets a new main window from init and loses it in cleanup. As a result, no test sees
// another test's outline, size, focus or clipboard action.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function and every data row, and runs cleanup after each.
    void init();
    void cleanup();

    void startsCentredWithCaptionEmptyFocusedViewAndClientSize();
    void outlineViewSettings();
    void outlineFontIsCourierNew();
    void menuItems_data();
    void menuItems();
    void menusHoldTheirItemsInOrder();
    void popupMenuBelongsToNoControl();
    void toolBarIsAThinLineWithTwoSeparators();
    void assistiveTechnologyMeetsNoUnnamedControl();
    void noRightClickOpensAMenu_data();
    void noRightClickOpensAMenu();
    void helpRequestsHaveNoVisibleEffect();
    void copyToClipboardPutsTheClientAreaOnTheClipboard_data();
    void copyToClipboardPutsTheClientAreaOnTheClipboard();
    void exitEndsTheApplication_data();
    void exitEndsTheApplication();
    void regainedFocusShowsNoItemAsChosen();
    void buildOutlineShowsCaptionsByteForByte();
    void modelPassesTheItemModelTester();
    void deepChainExpandsDownToTheDisplayDepthOnly();
    void chainDeeperThanQtCanLayOutOpens();

private:
    // Shows the outline parsed from text in the window's view. modelPassesTheItemModelTester calls
    // it several times on one window.
    void Build(const QByteArray& text) { qel::test::ShowOutlineOf(*window_, text); }
    // Used after a help request to find a window the request may have opened. Takes the list of
    // top-level widgets from before the request.
    [[nodiscard]] QWidget* NewTopLevelShown(const QWidgetList& before) const;
    // The window's components by their names in the form resource; init makes sure they exist.
    [[nodiscard]] QMenuBar* MainMenu() const {
        return window_->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
    }
    [[nodiscard]] QToolBar* ToolBar() const {
        return window_->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    }
    [[nodiscard]] QMenu* Menu(const char* name) const {
        return window_->findChild<QMenu*>(QLatin1String(name));
    }
    [[nodiscard]] QAction* Action(const char* name) const {
        return window_->findChild<QAction*>(QLatin1String(name));
    }

    // The window is owned here so cleanup can destroy it, and so helpRequestsHaveNoVisibleEffect
    // can destroy it partway through.
    std::unique_ptr<TFrmMain> window_;
};

void MainWindowTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
    // The components are checked here once, so each test can use MainMenu, ToolBar, Menu and
    // Action without null checks. A missing name fails with that name as the message.
    QVERIFY(MainMenu() != nullptr);
    QVERIFY(ToolBar() != nullptr);
    for (const char* menu : {"File1", "Edit1", "Help1", "PopuptvMenu"})
        QVERIFY2(Menu(menu) != nullptr, menu);
    for (const char* action :
         {"ToolButton3", "ToolButton8", "muHelp", "About1", "CopytoClipboard1", "Exit1"})
        QVERIFY2(Action(action) != nullptr, action);
}

void MainWindowTest::cleanup() {
    window_.reset();
}

// Returns the first visible top-level widget that is not in before, or null when none appeared.
QWidget* MainWindowTest::NewTopLevelShown(const QWidgetList& before) const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !before.contains(widget))
            return widget;
    }
    return nullptr;
}

void MainWindowTest::startsCentredWithCaptionEmptyFocusedViewAndClientSize() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("QEL Viewer"));
    QCOMPARE(window_->objectName(), QStringLiteral("FrmMain"));
    // ClientRect is the area inside the window's frame. The constants are then also checked
    // against the literal 639 by 418, so changing them fails here too.
    QCOMPARE(qel::framework::ClientRect(*window_).size(),
             QSize(TFrmMain::kClientWidth, TFrmMain::kClientHeight));
    QCOMPARE(QSize(TFrmMain::kClientWidth, TFrmMain::kClientHeight), QSize(639, 418));
    const QRect screen = window_->screen()->availableGeometry();
    // The window is centred to within one pixel, which leaves room for halving an odd difference
    // in size.
    QVERIFY(qAbs(window_->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window_->frameGeometry().center().y() - screen.center().y()) <= 1);

    // The view starts with no rows and holds the keyboard focus.
    QCOMPARE(window_->tvSettings()->model()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), window_->tvSettings());
    QVERIFY(!window_->windowIcon().isNull());
    // The window has no status bar, even though Open1 and CompareWith1 carry status tips.
    QVERIFY(window_->findChild<QStatusBar*>() == nullptr);

    // The open dialog and hlpMain exist from the start as children of the window; the dialog is
    // hidden.
    QCOMPARE(window_->OpenDialog()->objectName(), QStringLiteral("OpenDialog"));
    QCOMPARE(window_->OpenDialog()->parent(), window_.get());
    QVERIFY(!window_->OpenDialog()->isVisible());
    QCOMPARE(window_->hlpMain()->objectName(), QStringLiteral("hlpMain"));
    QCOMPARE(window_->hlpMain()->parent(), window_.get());
    QCOMPARE(window_->font().family(), QStringLiteral("MS Sans Serif"));
}

void MainWindowTest::outlineViewSettings() {
    TTreeView* view = window_->tvSettings();
    QCOMPARE(view->objectName(), QStringLiteral("tvSettings"));
    QCOMPARE(window_->centralWidget(), view);
    // The outline's settings are read as they stand, before any Build.
    QCOMPARE(view->indentation(), 19);
    QVERIFY(view->uniformRowHeights());
    QVERIFY(view->rootIsDecorated());
    QVERIFY(view->itemsExpandable());
    QVERIFY(view->isHeaderHidden());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    Build("1:Root\n2:Child\n");
    // The editable flag is checked after a Build, because the empty view has no item to ask about.
    QVERIFY(!(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable));
}

// Apart from the settings above: the face the system gives for the font (in BLACKLIST for Wine).
void MainWindowTest::outlineFontIsCourierNew() {
    QCOMPARE(window_->tvSettings()->font().family(), QStringLiteral("Courier New"));
    // fontconfig puts a face of the same metrics in Courier New's place.
    QVERIFY2(QFontInfo(window_->tvSettings()->font()).fixedPitch(),
             qPrintable(QFontInfo(window_->tvSettings()->font()).family()));
}

// Each row names an object. Separators N1, N2 and Sp1 have no text. Only Open1 and CompareWith1
// carry hints, and only Open1 (F3), Exit1 (Alt+X) and muHelp (F1) have shortcuts.
void MainWindowTest::menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("separator");
    QTest::newRow("File1") << "File1"
                           << "&File" << QKeySequence() << "" << false;
    QTest::newRow("Open1") << "Open1"
                           << "&Open" << QKeySequence(Qt::Key_F3) << "Load settings from file"
                           << false;
    QTest::newRow("N1") << "N1"
                        << "" << QKeySequence() << "" << true;
    QTest::newRow("Exit1") << "Exit1"
                           << "&Exit" << QKeySequence(Qt::ALT | Qt::Key_X) << "" << false;
    QTest::newRow("N2") << "N2"
                        << "" << QKeySequence() << "" << true;
    QTest::newRow("CompareWith1") << "CompareWith1"
                                  << "Compare &With..." << QKeySequence()
                                  << "Compare the settings open with another file" << false;
    QTest::newRow("Edit1") << "Edit1"
                           << "&Edit" << QKeySequence() << "" << false;
    QTest::newRow("CopytoClipboard1") << "CopytoClipboard1"
                                      << "&Copy to Clipboard" << QKeySequence() << "" << false;
    QTest::newRow("Help1") << "Help1"
                           << "&Help" << QKeySequence() << "" << false;
    QTest::newRow("muHelp") << "muHelp"
                            << "Help" << QKeySequence(Qt::Key_F1) << "" << false;
    QTest::newRow("Sp1") << "Sp1"
                         << "" << QKeySequence() << "" << true;
    QTest::newRow("About1") << "About1"
                            << "&About" << QKeySequence() << "" << false;
    QTest::newRow("tvMenupopupExpand") << "tvMenupopupExpand"
                                       << "Expand All" << QKeySequence() << "" << false;
    QTest::newRow("tvMenuPopupRefresh") << "tvMenuPopupRefresh"
                                        << "Refresh" << QKeySequence() << "" << false;
}

void MainWindowTest::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, hint);
    QFETCH(bool, separator);
    // findChild searches every descendant by object name. Menus are QMenu objects, not QAction, so
    // they need the fallback below.
    const QAction* item = window_->findChild<QAction*>(name);
    if (item == nullptr) {
        // A menu of the menu bar is reached through its menu action.
        const auto* menu = window_->findChild<QMenu*>(name);
        QVERIFY2(menu != nullptr, qPrintable(name));
        // A menu's text and shortcut are those of the action that stands for it on the menu bar.
        item = menu->menuAction();
    }
    QCOMPARE(item->text(), text);
    QCOMPARE(item->shortcut(), shortcut);
    QCOMPARE(item->statusTip(), hint);
    QCOMPARE(item->isSeparator(), separator);
}

void MainWindowTest::menusHoldTheirItemsInOrder() {
    // Lists a submenu's action by the menu's object name and any other action by its own, so the
    // bar reads File1, Edit1, Help1.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList list;
        for (const QAction* action : actions)
            list.push_back(action->menu() != nullptr ? action->menu()->objectName()
                                                     : action->objectName());
        return list;
    };
    // The menu bar the window itself knows of is the one named MainMenu.
    QCOMPARE(window_->menuBar(), MainMenu());
    QCOMPARE(names(MainMenu()->actions()), QStringList({"File1", "Edit1", "Help1"}));
    // Compare With comes after the items File has always had.
    QCOMPARE(names(Menu("File1")->actions()),
             QStringList({"Open1", "N1", "Exit1", "N2", "CompareWith1"}));
    QCOMPARE(names(Menu("Edit1")->actions()), QStringList({"CopytoClipboard1"}));
    QCOMPARE(names(Menu("Help1")->actions()), QStringList({"muHelp", "Sp1", "About1"}));
    QCOMPARE(names(Menu("PopuptvMenu")->actions()),
             QStringList({"tvMenupopupExpand", "tvMenuPopupRefresh"}));
}

void MainWindowTest::popupMenuBelongsToNoControl() {
    // The popup menu exists but is neither on the menu bar nor shown.
    QVERIFY(!MainMenu()->actions().contains(Menu("PopuptvMenu")->menuAction()));
    QVERIFY(!Menu("PopuptvMenu")->isVisible());
    for (const QWidget* widget : window_->findChildren<QWidget*>()) {
        if (widget->window() != window_.get())
            continue; // the open dialog is a window of its own
        // No control in the main window asks Qt for a menu built from its actions or for a
        // customContextMenuRequested signal. noRightClickOpensAMenu covers the default policy.
        QVERIFY(widget->contextMenuPolicy() != Qt::ActionsContextMenu);
        QVERIFY(widget->contextMenuPolicy() != Qt::CustomContextMenu);
    }
}

void MainWindowTest::toolBarIsAThinLineWithTwoSeparators() {
    const QToolBar* bar = ToolBar();
    QCOMPARE(bar->objectName(), QStringLiteral("ToolBar"));
    QVERIFY(bar->isVisible());
    // The tool bar is a line of one to three pixels, as wide as the window, and cannot be moved or
    // floated.
    QVERIFY(bar->height() >= 1 && bar->height() <= 3);
    QCOMPARE(bar->width(), window_->width());
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
    QCOMPARE(window_->toolBarArea(ToolBar()), Qt::TopToolBarArea);
    // Between the menu bar and the outline view.
    QCOMPARE(bar->geometry().top(), MainMenu()->geometry().bottom() + 1);
    QCOMPARE(window_->tvSettings()->geometry().top(), bar->geometry().bottom() + 1);
    const QList<QAction*> actions = bar->actions();
    // The tool bar holds exactly two actions, and both are separators.
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0], Action("ToolButton3"));
    QCOMPARE(actions[1], Action("ToolButton8"));
    QVERIFY(Action("ToolButton3")->isSeparator() && Action("ToolButton8")->isSeparator());
}

void MainWindowTest::assistiveTechnologyMeetsNoUnnamedControl() {
    // Reports "(none)" for an object that has no accessible interface, so the comparison fails
    // with a readable value.
    const auto name = [](QObject* object) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
        return node != nullptr ? node->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    QCOMPARE(name(window_.get()), QStringLiteral("QEL Viewer"));
    QCOMPARE(name(window_->tvSettings()), QStringLiteral("Settings outline"));
    QCOMPARE(name(ToolBar()), QStringLiteral("Tool bar"));
    QCOMPARE(name(MainMenu()), QStringLiteral("Menu bar"));

    // Everything a screen reader can meet in the window, shown or not, has a name; separators
    // are lines, not controls. The outline view's items are the view's own (and its tests').
    QStringList unnamed;
    int walked = 0;
    // Written as a std::function so the lambda can call itself for each child node.
    std::function<void(QAccessibleInterface*, const QString&)> walk =
        [&](QAccessibleInterface* node, const QString& path) {
            ++walked;
            QObject* object = node->object();
            // A node's path is its parent's path plus "/Class(role number)". A failure then lists
            // where each unnamed node sits.
            const QString here =
                path + u'/' +
                (object != nullptr ? QString::fromLatin1(object->metaObject()->className())
                                   : QStringLiteral("?")) +
                u'(' + QString::number(node->role()) + u')';
            // Separators are exempt. Every other node, shown or hidden, needs a non-empty Name.
            if (node->role() != QAccessible::Separator && node->text(QAccessible::Name).isEmpty())
                unnamed.push_back(here);
            // The outline view is counted and checked but not entered; its items change with each
            // outline.
            if (object == window_->tvSettings())
                return;
            for (int child = 0; child < node->childCount(); ++child) {
                if (QAccessibleInterface* inner = node->child(child))
                    walk(inner, here);
            }
        };
    walk(QAccessible::queryAccessibleInterface(window_.get()), QString());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    // The menu bar, its three menus with their items, the tool bar with its own button and
    // separators, the outline view.
    QVERIFY2(walked >= 20, qPrintable(QString::number(walked)));
}

void MainWindowTest::noRightClickOpensAMenu_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("outline view") << "tvSettings";
    QTest::newRow("tool bar") << "ToolBar";
    QTest::newRow("menu bar") << "MainMenu";
    QTest::newRow("window") << "FrmMain";
}

void MainWindowTest::noRightClickOpensAMenu() {
    QFETCH(QString, where);
    Build("1:Root\n2:Child\n");
    QWidget* target =
        where == window_->objectName() ? window_.get() : window_->findChild<QWidget*>(where);
    QVERIFY(target != nullptr);
    // A scroll area receives mouse context-menu events on its viewport, so the outline view's
    // event is sent there.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
        target = view->viewport();
    // A menu would run its own loop; close it from there, noting that it showed.
    bool menuShown = false;
    // A menu opened by the event would block sendEvent in its own loop. The timer polls every 10
    // ms for an active popup, records it and closes it, so the test cannot hang.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    closer.start();
    const QPoint at(target->width() / 2, target->height() / 2);
    // The event carries the target's centre in both widget and global coordinates, as a right
    // click there would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // Waits 50 ms so the closer runs several times before menuShown is checked.
    QTest::qWait(50);
    QVERIFY(!menuShown);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void MainWindowTest::helpRequestsHaveNoVisibleEffect() {
    // The top-level widgets are noted first, so NewTopLevelShown can tell whether any help request
    // below opened one.
    const QWidgetList before = QApplication::topLevelWidgets();
    QSignalSpy helpItem(Action("muHelp"), &QAction::triggered);
    QTest::keyClick(window_.get(), Qt::Key_F1);
    QCOMPARE(helpItem.count(), 1); // the key belongs to the item, which does nothing
    // Shift+F1 on the view, the help item and About are all sent too. None of them may leave a new
    // window, popup or modal dialog, which is checked after the What's This request.
    QTest::keyClick(window_->tvSettings(), Qt::Key_F1, Qt::ShiftModifier);
    Action("muHelp")->trigger();
    Action("About1")->trigger();

    // A What's This request for a control that has a text would show it, were it not for hlpMain.
    window_->tvSettings()->setWhatsThis(QStringLiteral("What's this?"));
    const QPoint at(5, 5);
    QHelpEvent request(QEvent::WhatsThis, at, window_->tvSettings()->mapToGlobal(at));
    QApplication::sendEvent(window_->tvSettings(), &request);
    QTest::qWait(50);
    QVERIFY(NewTopLevelShown(before) == nullptr);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Gone with its window, hlpMain gives the requests back: the same request now shows.
    QWidget plain;
    plain.setWhatsThis(QStringLiteral("What's this?"));
    // Destroys the window together with its child hlpMain before the same kind of request is sent
    // to plain.
    window_.reset();
    QHelpEvent again(QEvent::WhatsThis, at, plain.mapToGlobal(at));
    QApplication::sendEvent(&plain, &again);
    // The result is read before hideText closes the What's This popup, so the popup does not carry
    // into later tests.
    const bool shownWithoutHandler =
        QApplication::activePopupWidget() != nullptr || NewTopLevelShown(before) != nullptr;
    QWhatsThis::hideText();
    QVERIFY(shownWithoutHandler);
}

void MainWindowTest::copyToClipboardPutsTheClientAreaOnTheClipboard_data() {
    QTest::addColumn<QSize>("resizeTo");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("withOutline");
    // Rows: the starting size, with an outline, resized to 800 by 500, and maximised. Only the
    // resized row checks the new width, and only the unresized, unmaximised rows check 639 by 418.
    QTest::newRow("at start, empty") << QSize() << false << false;
    QTest::newRow("with an outline") << QSize() << false << true;
    QTest::newRow("resized") << QSize(800, 500) << false << true;
    QTest::newRow("maximised") << QSize() << true << false;
}

void MainWindowTest::copyToClipboardPutsTheClientAreaOnTheClipboard() {
    QFETCH(QSize, resizeTo);
    QFETCH(bool, maximise);
    QFETCH(bool, withOutline);
    if (withOutline)
        Build("1:Root\n2:Child\n3:Grandchild\n");
    if (resizeTo.isValid())
        window_->resize(resizeTo);
    if (maximise)
        window_->showMaximized();
    // The wait and event processing let a resize or maximise reach the layout before the client
    // area is measured.
    QTest::qWait(20);
    QApplication::processEvents();
    const QRect client = qel::framework::ClientRect(*window_);
    if (resizeTo.isValid())
        QCOMPARE(client.width(), resizeTo.width());
    if (!resizeTo.isValid() && !maximise)
        QCOMPARE(client.size(), QSize(639, 418));

    // The clipboard first holds text. Finding only an image afterwards shows that Copy replaced
    // the contents rather than adding to them.
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    Action("CopytoClipboard1")->trigger();
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    QVERIFY(held != nullptr);
    QVERIFY(held->hasImage());
    QVERIFY(!held->hasText());
    const QImage image = QGuiApplication::clipboard()->image();
    // The picture is exactly the client area: 639 by 418 at the start, and 800 wide when resized.
    QCOMPARE(image.size(), client.size());

    // The outline view as it draws itself stands in the picture at its place.
    const QImage view = window_->tvSettings()->grab().toImage().convertToFormat(image.format());
    // The view's offset within the client area, since the picture starts at the client area's
    // corner, not the frame's.
    const QPoint offset = window_->tvSettings()->geometry().topLeft() - client.topLeft();
    // The grab is converted to the clipboard image's format, so the compared pixels use the same
    // layout.
    QCOMPARE(image.copy(QRect(offset, view.size())), view);
}

void MainWindowTest::exitEndsTheApplication_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Alt+X") << "key";
    QTest::newRow("File, Exit") << "menu";
    QTest::newRow("window closed") << "close";
}

void MainWindowTest::exitEndsTheApplication() {
    QFETCH(QString, how);
    TFrmMain* window = window_.get();
    // The exit is sent from the loop that exec starts below, because ending the application needs
    // a running loop to end.
    QTimer::singleShot(0, window, [window, how] {
        if (how == u"key")
            QTest::keyClick(window, Qt::Key_X, Qt::AltModifier);
        else if (how == u"menu")
            window->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        else
            window->close();
    });
    // Should the loop not end, this ends it with a code that fails the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    // exec returns 0 when Exit or the close ends the loop. If the watchdog fires instead, its exit
    // code 1 fails this comparison rather than hanging.
    QCOMPARE(QApplication::exec(), 0);
    // window was taken from window_ before the loop ran, and window_ still owns it here.
    QVERIFY(!window->isVisible());
}

void MainWindowTest::regainedFocusShowsNoItemAsChosen() {
    Build("1:Root\n2:Child\n");
    TTreeView* view = window_->tvSettings();
    // Focus moves to the menu bar, then back to the view with the reason Qt gives when a window is
    // reactivated.
    MainMenu()->setFocus(Qt::OtherFocusReason);
    view->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(view->hasFocus());
    // Coming back does not make an item current or selected.
    QVERIFY(!view->currentIndex().isValid());
    QVERIFY(!view->selectionModel()->hasSelection());
    // The keyboard still starts at the first item.
    QTest::keyClick(view, Qt::Key_Down);
    // The first Down key lands on row 0.
    QCOMPARE(view->currentIndex(), view->model()->index(0, 0));
}

void MainWindowTest::buildOutlineShowsCaptionsByteForByte() {
    // Windows-1252 bytes, each one character: e-acute, the euro sign, a UTF-8 sequence as two.
    Build("1:caf\xE9\n2:\x80 5\n2:\xC3\xA9\n");
    // Each byte becomes one character: 0xE9 is é, 0x80 is the euro sign, and 0xC3 0xA9 stays two
    // characters. Children are indented by two spaces in the dump.
    QCOMPARE(Dump(*window_->tvSettings()),
             QString::fromUtf8("caf\u00e9+\n  \u20ac 5\n  \u00c3\u00a9\n"));
}

void MainWindowTest::modelPassesTheItemModelTester() {
    // The tester watches the model through every change below. Any broken rule of
    // QAbstractItemModel fails the test through QtTest.
    QAbstractItemModelTester tester(window_->tvSettings()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each Build replaces the outline. In turn they give a comment line with a nested tree, a
    // 50-item chain, an empty outline (zero rows) and a small tree.
    Build("Comment: first\n1:Setup\n2:Scale\n3:Capacity\n3:Units\n2:Serial\n4:Baud\n3:Parity\n"
          "4:Stop bits\n2:Display\n");
    Build(Chain(50));
    Build("");
    QCOMPARE(window_->tvSettings()->model()->rowCount(), 0);
    Build("1:Root\n2:a\n2:b\n3:c\n2:d\n");
}

void MainWindowTest::deepChainExpandsDownToTheDisplayDepthOnly() {
    constexpr int kDeepest = qel::test::kDeepestShownLevel;
    // The chain goes 100 levels below the display depth, so the collapsed part is not empty.
    const int items = kDeepest + 100;
    Build(Chain(items));
    const QAbstractItemModel& model = *window_->tvSettings()->model();
    // The outline itself is whole.
    QCOMPARE(ChainLength(model), items);
    // ChainItem counts from 0 while captions count from 1. With items = K + 100, index K + 99
    // reads "Item K+100".
    QCOMPARE(ChainItem(model, items - 1).data().toString(), QStringLiteral("Item %1").arg(items));
    // Expanded down to the display depth, collapsed below.
    QVERIFY(window_->tvSettings()->isExpanded(ChainItem(model, 0)));
    QVERIFY(window_->tvSettings()->isExpanded(ChainItem(model, kDeepest - 1)));
    // Items 0 to K - 1 are expanded, so item K can be seen but is collapsed. Building expands, but
    // selects nothing.
    QVERIFY(!window_->tvSettings()->isExpanded(ChainItem(model, kDeepest)));
    QVERIFY(!window_->tvSettings()->selectionModel()->hasSelection());
    // The deepest shown item can be scrolled into view.
    const QModelIndex deepest = ChainItem(model, kDeepest);
    window_->tvSettings()->scrollTo(deepest);
    // After scrollTo, the deepest shown row overlaps the viewport.
    QVERIFY(window_->tvSettings()->viewport()->rect().intersects(
        window_->tvSettings()->visualRect(deepest)));
}

void MainWindowTest::chainDeeperThanQtCanLayOutOpens() {
    // About 26,000 expanded levels overflow the stack in QTreeView's layout.
    const int items = 30000;
    // At 30,000 items the chain is deeper than the level given in the comment above.
    Build(Chain(items));
    TTreeView& view = *window_->tvSettings();
    QCOMPARE(ChainLength(*view.model()), items);
    // The deepest row shown is drawn where it lies.
    const QModelIndex deepest = ChainItem(*view.model(), qel::test::kDeepestShownLevel);
    // The view is scrolled to the end first, then to the deepest shown row, so both the scroll
    // range and scrollTo are used on this deep chain.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.scrollTo(deepest);
    // The part of the row inside the viewport must be non-empty, and something must be painted in
    // it.
    const QRect row = view.visualRect(deepest) & view.viewport()->rect();
    QVERIFY(!row.isEmpty());
    QVERIFY(qel::test::PaintsSomethingIn(*view.viewport(), row));
}

QEL_VIEWER_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
