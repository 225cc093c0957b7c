/*
 * Helpers shared by the viewer's GUI tests. They show the main window, work Qt's file dialog and
 * message boxes from timers while those run modal, build an outline from text, and read it back.
 * The file dialog helpers find children by Qt's internal object names and quietly do nothing when
 * a child or entry is missing. Dump and LevelsAndTexts both walk the model through ForEachItem,
 * which keeps an explicit stack of frames instead of recursing.
 */
#include "viewer_test_support.h"

#include "chain_text.h"
#include "main.h"
#include "string_list.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <vector>

namespace qel::test {

namespace {
QLineEdit* FileNameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}
QDialogButtonBox* ButtonBox(QFileDialog* dialog) {
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}
QComboBox* FileTypeCombo(QFileDialog* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// Calls visit(index, level) for every item of model in pre-order; iterative, so that an outline of
// any depth is walked without deep recursion.
template <typename Visit> void ForEachItem(const QAbstractItemModel& model, Visit&& visit) {
    // One frame per parent whose children are being visited: the next row to visit, and the level
    // those children sit at.
    struct Frame {
        QModelIndex parent;
        int row;
        int level;
    };
    std::vector<Frame> pending{{QModelIndex(), 0, 0}};
    while (!pending.empty()) {
        // top refers into pending, so it is read and advanced only before push_back below, which
        // may reallocate the vector.
        Frame& top = pending.back();
        if (top.row >= model.rowCount(top.parent)) {
            pending.pop_back();
            continue;
        }
        // The row is advanced before the child's frame is pushed, so once that subtree is popped
        // the walk resumes at the next sibling. For example, with Root having children A and B,
        // the order is Root 0, A 1, then (after A's empty frame pops) B 1.
        const QModelIndex index = model.index(top.row++, 0, top.parent);
        const int level = top.level;
        visit(index, level);
        pending.push_back({index, 0, level + 1});
    }
}
} // namespace

std::unique_ptr<TFrmMain> ShowMainWindow() {
    auto window = std::make_unique<TFrmMain>();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

bool PressF3AndDrive(QWidget* window, const std::function<void(QFileDialog*)>& drive) {
    bool driven = false;
    // A local scope ends any poll still pending from WhenModal when this function returns, so the
    // lambda's references to driven and drive never dangle.
    const QObject scope;
    WhenModal<QFileDialog>(&scope, [&driven, &drive](QFileDialog* dialog) {
        driven = true;
        drive(dialog);
    });
    // The dialog's modal loop runs inside this call, so the timer fires and drive runs before
    // keyClick returns; driven is set only if a QFileDialog became the active modal widget.
    QTest::keyClick(window, Qt::Key_F3);
    return driven;
}

void TypeFileName(QFileDialog* dialog, const QString& name) {
    QLineEdit* edit = FileNameEdit(dialog);
    if (edit == nullptr)
        return;
    // As a user, who types once the dialog is active, into the field that has the focus: only
    // then does a typed name replace the file the dialog offered (it is still selected in the
    // list).
    (void)QTest::qWaitForWindowActive(dialog);
    edit->setFocus(Qt::MouseFocusReason);
    (void)QTest::qWaitFor([edit] { return edit->hasFocus(); });
    edit->clear();
    // Typing, rather than setText, is what runs the dialog's own reactions to a typed name.
    QTest::keyClicks(edit, name);
}

void ClickOpen(QFileDialog* dialog) {
    if (QDialogButtonBox* box = ButtonBox(dialog)) {
        if (QPushButton* open = box->button(QDialogButtonBox::Open))
            QTest::mouseClick(open, Qt::LeftButton);
    }
}

void ClickCancel(QFileDialog* dialog) {
    if (QDialogButtonBox* box = ButtonBox(dialog)) {
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
            QTest::mouseClick(cancel, Qt::LeftButton);
    }
}

void ChooseFileType(QFileDialog* dialog, const QString& description) {
    QComboBox* combo = FileTypeCombo(dialog);
    if (combo == nullptr)
        return;
    const int wanted = combo->findText(description);
    // findText gives -1 when no entry has that text, and then the current choice is left as it
    // was.
    if (wanted < 0)
        return;
    // Arrow keys move the selection one entry at a time, so from entry 0 to entry 2 takes two Down
    // presses.
    while (combo->currentIndex() < wanted)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > wanted)
        QTest::keyClick(combo, Qt::Key_Up);
}

QString TypedFileName(QFileDialog* dialog) {
    const QLineEdit* edit = FileNameEdit(dialog);
    return edit != nullptr ? edit->text() : QString();
}

void RecordNextBox(const QObject* scope, const std::shared_ptr<BoxSeen>& seen) {
    // The lambda holds its own copy of the shared pointer, so the record stays alive while polling
    // even if the caller drops theirs.
    WhenModal<QMessageBox>(scope, [seen](QMessageBox* box) {
        seen->shown = true;
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        // A box without an OK button is closed by reject instead.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
}

void ShowOutlineOf(TFrmMain& window, const QByteArray& text) {
    qel::TStringList lines;
    lines.SetText(text.toStdString());
    window.BuildOutline(lines);
}

QString Dump(const QTreeView& view) {
    QString out;
    if (const QAbstractItemModel* model = view.model()) {
        ForEachItem(*model, [&](const QModelIndex& index, int level) {
            // Two spaces per level; for example, an expanded item "x" at level 2 becomes "    x+".
            out += QString(level * 2, u' ') + index.data().toString();
            if (view.isExpanded(index))
                out += u'+';
            out += u'\n';
        });
    }
    return out;
}

QStringList LevelsAndTexts(const QAbstractItemModel& model) {
    QStringList out;
    ForEachItem(model, [&](const QModelIndex& index, int level) {
        // For example, the root item "Root" gives "0|Root".
        out.push_back(QString::number(level) + u'|' + index.data().toString());
    });
    return out;
}

QByteArray Chain(int items) {
    return QByteArray::fromStdString(ChainText(static_cast<std::size_t>(items)));
}

QModelIndex ChainItem(const QAbstractItemModel& model, int level) {
    QModelIndex index = model.index(0, 0);
    // Follows first children, stopping once an index is invalid, so any level deeper than the
    // chain yields an invalid index.
    for (int i = 0; i < level && index.isValid(); ++i)
        index = model.index(0, 0, index);
    return index;
}

int ChainLength(const QAbstractItemModel& model) {
    int length = 0;
    // Counts the first-child steps until an invalid index: a three-item chain gives 3, an empty
    // model gives 0.
    for (QModelIndex index = model.index(0, 0); index.isValid(); index = model.index(0, 0, index))
        ++length;
    return length;
}

bool PaintsSomethingIn(QWidget& widget, const QRect& area) {
    // Converting to RGB32 lets each pixel be compared as an opaque colour against the palette's
    // background. Any pixel that differs, even an antialiased edge, counts as painted.
    const QImage painted = widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = widget.palette().color(widget.backgroundRole()).rgb();
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // When the file cannot be opened, nothing is written and the call returns without reporting
    // it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace qel::test
