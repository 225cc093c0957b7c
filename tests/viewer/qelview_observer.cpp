// Linked with qelview's own entry (src/viewer/QELView.cpp) into a program that runs as qelview does
// and watches it from inside: once the window that main() shows has opened the FILE of the command
// line, or reported it in the error box (closed here with OK), this prints what the user sees on
// stdout, and in which order the window, the outline and the box showed, and ends the program. So
// `qelview FILE` is tested through main() as it is.
#include "main.h"
#include "viewer_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// Time for the window and the file to show before the run counts as hung.
constexpr int kBudgetMs = 20000;

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

// Sees every event of the program before its receiver does, and notes in order what first showed:
// "window" at the main window's show event, "box" at a message box's, and "outline" at the first
// event after the outline got its items (noted before that event's own, so that an outline built
// before the window showed comes first).
class ShowOrder : public QObject {
public:
    QStringList seen;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!Saw(u"outline") && FrmMain != nullptr && FrmMain->tvSettings()->model() != nullptr &&
            FrmMain->tvSettings()->model()->rowCount() > 0)
            seen.push_back(QStringLiteral("outline"));
        if (event->type() == QEvent::Show) {
            if (receiver == FrmMain && !Saw(u"window"))
                seen.push_back(QStringLiteral("window"));
            else if (qobject_cast<QMessageBox*>(receiver) != nullptr)
                seen.push_back(QStringLiteral("box"));
        }
        return false;
    }

private:
    [[nodiscard]] bool Saw(QStringView what) const { return seen.contains(what); }
};

// Polls from the event loop until the outline or the box has shown.
void WatchFor(const std::shared_ptr<qel::test::BoxSeen>& box, ShowOrder* order, int budgetMs) {
    QTimer::singleShot(10, qApp, [box, order, budgetMs] {
        const bool outlineShown = FrmMain != nullptr && FrmMain->isVisible() &&
                                  FrmMain->tvSettings()->model()->rowCount() > 0;
        const bool boxClosed = box->shown && QApplication::activeModalWidget() == nullptr;
        if (outlineShown || boxClosed || budgetMs <= 0) {
            // Nothing more to note, and FrmMain's teardown, which the filter would read, comes
            // after the event loop.
            qApp->removeEventFilter(order);
        }
        if (outlineShown || boxClosed) {
            Print(QStringLiteral("window: ") + FrmMain->windowTitle() + u'\n');
            if (box->shown)
                Print(QStringLiteral("box: ") + box->text + u'\n');
            Print(qel::test::Dump(*FrmMain->tvSettings()));
            Print(QStringLiteral("order: ") + order->seen.join(QStringLiteral(", ")) + u'\n');
            std::fflush(stdout);
            QCoreApplication::exit(0);
        } else if (budgetMs <= 0) {
            Print(QStringLiteral("neither an outline nor a box showed\n"));
            std::fflush(stdout);
            QCoreApplication::exit(3);
        } else {
            WatchFor(box, order, budgetMs - 10);
        }
    });
}

void StartWatching() {
    // Owned by the application, which sends it events until the program ends.
    auto* order = new ShowOrder;
    order->setParent(qApp);
    qApp->installEventFilter(order);
    const auto box = std::make_shared<qel::test::BoxSeen>();
    qel::test::RecordNextBox(qApp, box);
    WatchFor(box, order, kBudgetMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWatching)
