// What the viewer's GUI tests share: a test main that runs on the viewer's application object,
// driving modal dialogs from inside their own event loops, and reading the outline as text.
#pragma once

#include "framework/application.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QTreeView;
class TFrmMain;

namespace qel::test {

// What the README promises for deep outlines and long captions, written out rather than read from
// the view, so that a change of the view's bounds fails the tests until the README follows.
// The view shows levels 0 (the root) to 4,000 and expands those down to 3,999.
inline constexpr int kDeepestShownLevel = 4000;
// Asking to expand the item at level 4,000 shows this, also as the item's accessible description.
inline const QString kDepthNotice =
    QStringLiteral("Items nested more than 4001 levels deep are not shown.");
// An item shows the first 4,096 characters of a longer caption, then "…".
inline constexpr int kMaxShownCaption = 4096;

// Calls fn with the active modal widget once one of type W shows, polling from the event loop
// (a modal dialog runs its own loop, so the call that opened it has not returned yet). Gives up
// after budgetMs, or when scope is destroyed, so that a poll never outlives what fn refers to.
template <typename W>
void WhenModal(const QObject* scope, std::function<void(W*)> fn, int budgetMs = 10000) {
    QTimer::singleShot(10, scope, [scope, fn = std::move(fn), budgetMs] {
        if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget()))
            fn(modal);
        else if (budgetMs > 0)
            WhenModal<W>(scope, fn, budgetMs - 10);
    });
}

// A new main window, shown and active as at start; null when it did not become active.
[[nodiscard]] std::unique_ptr<TFrmMain> ShowMainWindow();

// Presses F3 on window and lets drive work the file dialog from inside its event loop; false when
// F3 showed no file dialog.
[[nodiscard]] bool PressF3AndDrive(QWidget* window, const std::function<void(QFileDialog*)>& drive);

// The file dialog as a user works it. Qt's own dialog names its children; these names are Qt
// internals, not API, and this is the one place that uses them.
void TypeFileName(QFileDialog* dialog, const QString& name);
void ClickOpen(QFileDialog* dialog);
void ClickCancel(QFileDialog* dialog);
// Picks an entry of the list of file types with the keyboard, as a user would.
void ChooseFileType(QFileDialog* dialog, const QString& description);
[[nodiscard]] QString TypedFileName(QFileDialog* dialog);

// What an error box showed.
struct BoxSeen {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool shown = false;
};
// Records the next message box and closes it with its OK button.
void RecordNextBox(const QObject* scope, const std::shared_ptr<BoxSeen>& seen);

// Builds the outline of text in window, as an open of a file that holds text does.
void ShowOutlineOf(TFrmMain& window, const QByteArray& text);

// The items of a tree as indented lines, two spaces a level, with "+" after an expanded item's
// text.
[[nodiscard]] QString Dump(const QTreeView& view);

// One line per item in pre-order: its level (0 for the root), "|", its text. For outlines of any
// depth.
[[nodiscard]] QStringList LevelsAndTexts(const QAbstractItemModel& model);

// A chain of items lines, "Item 1" the root and each later item under the one before (ChainText).
[[nodiscard]] QByteArray Chain(int items);
// The item at level (0 for the root) of a chain in model; invalid below its deepest item.
[[nodiscard]] QModelIndex ChainItem(const QAbstractItemModel& model, int level);
// How many levels a chain in model has.
[[nodiscard]] int ChainLength(const QAbstractItemModel& model);

// Whether widget, as it paints itself, draws anything in area (widget coordinates) besides its
// background: a row's text, its button, its selection.
[[nodiscard]] bool PaintsSomethingIn(QWidget& widget, const QRect& area);

// Writes bytes to path, replacing the file.
void WriteFile(const QString& path, const QByteArray& bytes);

} // namespace qel::test

// A test main on the viewer's own application object, on whichever platform QT_QPA_PLATFORM
// names (ctest sets offscreen).
#define QEL_VIEWER_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char* argv[]) {                                                             \
        qel::framework::TApplication application(argc, argv);                                      \
        application.Initialize();                                                                  \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
