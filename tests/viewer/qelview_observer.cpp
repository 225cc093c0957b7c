// Linked with qelview's own entry (src/viewer/QELView.cpp) into a program that runs as qelview does
// and watches it from inside: once the window that main() shows has opened the FILE of the command
// line, or reported it in the error box (closed here with OK), this prints what the user sees on
// stdout and ends the program. So `qelview FILE` is tested through main() as it is.
#include "main.h"
#include "viewer_test_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Time for the window and the file to show before the run counts as hung.
constexpr int kBudgetMs = 20000;

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

// Polls from the event loop until the outline or the box has shown.
void WatchFor(const std::shared_ptr<qel::test::BoxSeen>& box, int budgetMs) {
    QTimer::singleShot(10, qApp, [box, budgetMs] {
        const bool outlineShown = FrmMain != nullptr && FrmMain->isVisible() &&
                                  FrmMain->tvSettings()->model()->rowCount() > 0;
        const bool boxClosed = box->shown && QApplication::activeModalWidget() == nullptr;
        if (outlineShown || boxClosed) {
            Print(QStringLiteral("window: ") + FrmMain->windowTitle() + u'\n');
            if (box->shown)
                Print(QStringLiteral("box: ") + box->text + u'\n');
            Print(qel::test::Dump(*FrmMain->tvSettings()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        } else if (budgetMs <= 0) {
            Print(QStringLiteral("neither an outline nor a box showed\n"));
            std::fflush(stdout);
            QCoreApplication::exit(3);
        } else {
            WatchFor(box, budgetMs - 10);
        }
    });
}

void StartWatching() {
    const auto box = std::make_shared<qel::test::BoxSeen>();
    qel::test::RecordNextBox(qApp, box);
    WatchFor(box, kBudgetMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWatching)
