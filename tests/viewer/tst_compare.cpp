// Comparing two settings files in the window: File, Compare With, the command line's OLD NEW and a
// drop of two files; the merged outline's marks, captions and screen-reader descriptions; the
// line naming the files and counts; Alt+Down / Alt+Up, F5, Find and File, Open on a comparison.
#include "command_line.h"
#include "comparison_outline.h"
#include "framework/form_image.h"
#include "main.h"
#include "viewer_test_support.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using qel::test::BoxSeen;
using qel::test::Dump;

namespace {

// A printer's settings before and after service: Copies removed, Duplex added, the section
// Network renamed Net with its children kept, a leaf under it changed.
const QByteArray kOld = "1:Printer\n"
                        "2:Copies\n"
                        "2:Network\n"
                        "3:Address\n"
                        "3:Mask\n"
                        "3:Gateway\n"
                        "2:Tray\n";
// Reload test code cuts this text with kNew.mid(10), which relies on the first line "1:Printer\n"
// being exactly 10 bytes; a different root line changes what that test writes.
const QByteArray kNew = "1:Printer\n"
                        "2:Net\n"
                        "3:Address\n"
                        "3:Mask\n"
                        "3:Router\n"
                        "2:Tray\n"
                        "2:Duplex\n";
// Its merged outline, one row a line: the text shown, and the name and description a screen reader
// hears.
const QStringList kMerged = {
    "* Printer|Printer|level 1, 1 of 1, holds changes",
    "\u2212 Copies|Copies|level 2, 1 of 4, removed",
    "~ Network \u2192 Net|Net|level 2, 2 of 4, changed from Network",
    "  Address|Address|level 3, 1 of 4",
    "  Mask|Mask|level 3, 2 of 4",
    "\u2212 Gateway|Gateway|level 3, 3 of 4, removed",
    "+ Router|Router|level 3, 4 of 4, added",
    "  Tray|Tray|level 2, 3 of 4",
    "+ Duplex|Duplex|level 2, 4 of 4, added",
};

// Calls visit with each item of model in pre-order.
void ForEachRow(const QAbstractItemModel& model,
                const std::function<void(const QModelIndex&)>& visit,
                const QModelIndex& parent = {}) {
    // Descends through column 0 of the model, not the view, so collapsed items are visited too.
    // Each parent is visited before its children, which gives the top-to-bottom order of a fully
    // expanded view.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        visit(index);
        ForEachRow(model, visit, index);
    }
}

// Each row of view, top to bottom, every item being shown: "shown text|name|description", the
// text as the view shows it and the rest as a screen reader meets it.
QStringList Merged(QTreeView& view) {
    // The model's texts in pre-order. They line up with the accessible rows only when every item
    // is expanded, and the tests check that with AllExpanded.
    QStringList shown;
    ForEachRow(*view.model(),
               [&](const QModelIndex& index) { shown.push_back(index.data().toString()); });
    QStringList lines;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    // A view without an accessible interface gives an empty list, so the comparison against the
    // expected rows fails instead of crashing.
    for (int row = 0; tree != nullptr && row < tree->childCount(); ++row) {
        const QAccessibleInterface* item = tree->child(row);
        // A row with no accessible child becomes "?", and shown.value(row) gives an empty text
        // past the model's end, so a mismatch shows up in the compared list rather than as a
        // crash.
        lines.push_back(item == nullptr ? QStringLiteral("?")
                                        : shown.value(row) + u'|' + item->text(QAccessible::Name) +
                                              u'|' + item->text(QAccessible::Description));
    }
    return lines;
}

// Whether every item with children below parent is expanded.
bool AllExpanded(const QTreeView& view, const QModelIndex& parent = {}) {
    // Leaves are skipped, and an empty model counts as all expanded. An unexpanded item anywhere
    // below parent makes the whole answer false.
    for (int row = 0; row < view.model()->rowCount(parent); ++row) {
        const QModelIndex index = view.model()->index(row, 0, parent);
        if (view.model()->hasChildren(index) &&
            (!view.isExpanded(index) || !AllExpanded(view, index)))
            return false;
    }
    return true;
}

// The data a drag of local files carries, in their order.
std::unique_ptr<QMimeData> FilesData(const QStringList& paths) {
    // Returned on the heap so the caller can keep the data alive through both the drag-enter and
    // the drop event, which only receive a pointer to it.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

} // namespace

// Each test function gets a new, shown main window from init(). The temporary folder is shared by
// the whole case, so a test rewrites the files it uses before reading them.
class CompareTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs marksAndCaptions once per row added here, fetching the columns by the names
    // given to addColumn.
    void marksAndCaptions_data();
    void marksAndCaptions();
    void longCaptionsOfAChangedRowAreClippedAsOne();
    void compareWithAsksForTheNewFile();
    void compareWithNeedsAnOpenFile();
    void lineNamesTheFilesAndCounts();
    void unreadableSecondFileLeavesTheView();
    void unreadableFileOfAPairLeavesTheView();
    void openLeavesTheComparison();
    void altDownAndUpGoFromDifferenceToDifference();
    void altDownSelectsTheShownAncestorOfADeepDifference();
    void reloadReadsBothFilesAndKeepsThePlace();
    void findSearchesTheMergedOutline();
    void copyPicturesTheComparisonAndItsLine();
    void commandLineTakesTwoFiles_data();
    void commandLineTakesTwoFiles();
    void commandLineComparesAtStart();
    void dropOfTwoFilesCompares_data();
    void dropOfTwoFilesCompares();

private:
    // Every test uses the same few names in the shared folder, so a file always holds what the
    // latest WriteFile put there.
    [[nodiscard]] QString Path(const char* name) const {
        return dir_.filePath(QLatin1String(name));
    }
    // The window takes paths as bytes. encodeName gives the local file-name encoding, which
    // decodeName in compareWithAsksForTheNewFile turns back into the same QString.
    [[nodiscard]] static std::string Bytes(const QString& path) {
        return QFile::encodeName(path).toStdString();
    }
    // Writes old.QEL and new.QEL and compares them.
    void CompareFiles(const QByteArray& oldText, const QByteArray& newText);
    // Empty when there is no current item, or when the current item is not selected.
    [[nodiscard]] QString Selected() const;
    // Dereferences the line without a check, so it is only called after a comparison has made the
    // line.
    [[nodiscard]] QString Line() const { return window_->ComparisonLine()->text(); }
    // The line does not exist until the first comparison, so a null line counts as not shown.
    [[nodiscard]] bool LineShown() const {
        return window_->ComparisonLine() != nullptr && window_->ComparisonLine()->isVisible();
    }

    // Created once for the whole case and, by QTemporaryDir's default, removed with its files when
    // the test object goes away.
    QTemporaryDir dir_;
    std::unique_ptr<TFrmMain> window_;
};

// Every test writes into dir_, so the case stops here if the folder could not be made.
void CompareTest::initTestCase() {
    QVERIFY(dir_.isValid());
}

// A new window per test keeps one test's comparison, find bar or selection from reaching the next.
void CompareTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
}

// Destroys the window before the next init() makes another, so only one main window exists at a
// time.
void CompareTest::cleanup() {
    window_.reset();
}

// Both files are overwritten every time, and the names old.QEL and new.QEL are what the comparison
// line shows.
void CompareTest::CompareFiles(const QByteArray& oldText, const QByteArray& newText) {
    qel::test::WriteFile(Path("old.QEL"), oldText);
    qel::test::WriteFile(Path("new.QEL"), newText);
    window_->CompareFiles(Bytes(Path("old.QEL")), Bytes(Path("new.QEL")));
}

// Returns the shown text, mark included, which is how the navigation tests name where Alt+Down or
// Alt+Up landed.
QString CompareTest::Selected() const {
    const QTreeView* view = window_->tvSettings();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return {};
    return current.data().toString();
}

void CompareTest::marksAndCaptions_data() {
    QTest::addColumn<QByteArray>("oldText");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<QStringList>("merged");
    // With no difference, no row has a mark: each caption is indented by two spaces and no
    // description gains a suffix.
    QTest::newRow("equal files") << QByteArray("1:Root\n2:A\n") << QByteArray("1:Root\n2:A\n")
                                 << QStringList{"  Root|Root|level 1, 1 of 1",
                                                "  A|A|level 2, 1 of 1"};
    // A leaf whose caption differs is not paired as changed. It shows as the old item removed
    // followed by the new one added, so Root has three children in the merged outline.
    QTest::newRow("changed leaf: removed, then added")
        << QByteArray("1:Root\n2:A\n2:B\n") << QByteArray("1:Root\n2:A\n2:C\n")
        << QStringList{"* Root|Root|level 1, 1 of 1, holds changes", "  A|A|level 2, 1 of 3",
                       "\u2212 B|B|level 2, 2 of 3, removed", "+ C|C|level 2, 3 of 3, added"};
    // Each item of a removed subtree carries its own mark. The sibling counts are those of the
    // merged outline, so A is "1 of 2" beside the kept B.
    QTest::newRow("removed subtree, each item marked")
        << QByteArray("1:Root\n2:A\n3:a1\n2:B\n") << QByteArray("1:Root\n2:B\n")
        << QStringList{"* Root|Root|level 1, 1 of 1, holds changes",
                       "\u2212 A|A|level 2, 1 of 2, removed",
                       "\u2212 a1|a1|level 3, 1 of 1, removed", "  B|B|level 2, 2 of 2"};
    // Two roots always pair, even with different captions. The row shows both captions, and the
    // screen reader hears the new one with "changed from" the old.
    QTest::newRow("different roots pair as changed")
        << QByteArray("1:Old\n2:Kept\n") << QByteArray("1:New\n2:Kept\n")
        << QStringList{"~ Old \u2192 New|New|level 1, 1 of 1, changed from Old",
                       "  Kept|Kept|level 2, 1 of 1"};
    QTest::newRow("renamed section with changes below") << kOld << kNew << kMerged;
    // An empty old file still compares, and every item of the new file shows as added.
    QTest::newRow("an empty old file") << QByteArray("") << QByteArray("1:Root\n")
                                       << QStringList{"+ Root|Root|level 1, 1 of 1, added"};
    // The bytes are not valid UTF-8. The expected row states the characters they are shown as, and
    // the changed row's name is the new caption.
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("1:Caf\xe9\n") << QByteArray("1:\x80 price\n")
        << QStringList{"~ Caf\u00e9 \u2192 \u20ac price|\u20ac price|level 1, 1 "
                       "of 1, changed from Caf\u00e9"};
}

void CompareTest::marksAndCaptions() {
    QFETCH(QByteArray, oldText);
    QFETCH(QByteArray, newText);
    QFETCH(QStringList, merged);
    CompareFiles(oldText, newText);
    QVERIFY(window_->Comparison() != nullptr);
    QCOMPARE(Merged(*window_->tvSettings()), merged);
    // Fully expanded, nothing selected.
    const QTreeView* view = window_->tvSettings();
    // A comparison opens fully expanded with nothing selected, whatever the rows hold.
    QVERIFY(AllExpanded(*view));
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    // Each row is measured wide enough for its whole text, mark and old caption included.
    const QFontMetricsF metrics(view->font());
    ForEachRow(*view->model(), [&](const QModelIndex& index) {
        const QString text = index.data().toString();
        QVERIFY2(view->sizeHintForIndex(index).width() >= metrics.horizontalAdvance(text),
                 qPrintable(text));
    });
    // Removed, added and changed rows have a tint besides their sign; the others none.
    ForEachRow(*view->model(), [](const QModelIndex& index) {
        const QString text = index.data().toString();
        const bool marked =
            text.startsWith(u'\u2212') || text.startsWith(u'+') || text.startsWith(u'~');
        QVERIFY2(index.data(Qt::BackgroundRole).isValid() == marked, qPrintable(text));
    });
}

// The old file has a long root with a long child and a short child x; the new file has only a long
// root over x. So the root pairs as changed, the long child is removed and x is equal.
void CompareTest::longCaptionsOfAChangedRowAreClippedAsOne() {
    // A row shows no more than one long caption does (4,096 characters and "…"): its mark and, in
    // a changed row, the start of both captions, 2,044 characters each.
    const int max = qel::test::kMaxShownCaption;
    CompareFiles("1:" + QByteArray(max, 'o') + "\n2:" + QByteArray(max, 'r') + "\n2:x\n",
                 "1:" + QByteArray(max, 'n') + "\n2:x\n");
    QTreeView* view = window_->tvSettings();
    const QModelIndex root = view->model()->index(0, 0);
    const QString changed = QStringLiteral("~ ") + QString(2044, u'o') + QChar(u'\u2026') +
                            QStringLiteral(" \u2192 ") + QString(2044, u'n') + QChar(u'\u2026');
    QCOMPARE(root.data().toString(), changed);
    // The mark and its space take two of the allowed characters, so max - 2 letters remain. With
    // max 4,096 that is 2 + 4,094 + 1 = 4,097 characters, the max + 1 the next check asks for.
    const QString removed = QStringLiteral("\u2212 ") + QString(max - 2, u'r') + QChar(u'\u2026');
    QCOMPARE(view->model()->index(0, 0, root).data().toString(), removed);
    QCOMPARE(removed.size(), max + 1);
    // Measured as shown.
    const QFontMetricsF metrics(view->font());
    // The changed row is clipped but still has to be measured at the width of what it actually
    // shows.
    QVERIFY(view->sizeHintForIndex(root).width() >= metrics.horizontalAdvance(changed));
}

void CompareTest::compareWithAsksForTheNewFile() {
    qel::test::WriteFile(Path("old.QEL"), kOld);
    qel::test::WriteFile(Path("new.QEL"), kNew);
    window_->OpenFile(Bytes(Path("old.QEL")));
    QAction* compareWith = window_->findChild<QAction*>(QStringLiteral("CompareWith1"));
    QVERIFY(compareWith->isEnabled());
    QString title;
    const QObject scope;
    // The handler is installed before trigger(), because the file dialog runs modally inside the
    // trigger and only the handler can fill in the name and close it.
    qel::test::WhenModal<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        qel::test::TypeFileName(dialog, Path("new.QEL"));
        qel::test::ClickOpen(dialog);
    });
    compareWith->trigger();
    // The dialog opened by Compare With has its own title, which tells it apart from the Open
    // dialog.
    QCOMPARE(title, QStringLiteral("Compare With"));
    QCOMPARE(Merged(*window_->tvSettings()), kMerged);
    // The old file stays the one open.
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->Document().FileName())),
             Path("old.QEL"));
}

void CompareTest::compareWithNeedsAnOpenFile() {
    QAction* compareWith = window_->findChild<QAction*>(QStringLiteral("CompareWith1"));
    // With no file open there is nothing to compare against, so the action starts out disabled.
    QVERIFY(!compareWith->isEnabled());
    qel::test::WriteFile(Path("old.QEL"), kOld);
    window_->OpenFile(Bytes(Path("old.QEL")));
    QVERIFY(compareWith->isEnabled());
}

void CompareTest::lineNamesTheFilesAndCounts() {
    // Not there at start: the client area is what it always was.
    QVERIFY(window_->ComparisonLine() == nullptr);
    // Before any comparison the outline reaches the window's bottom edge, with no room kept for
    // the line.
    QCOMPARE(window_->tvSettings()->geometry().bottom() + 1, window_->height());
    // Items are counted one by one.
    CompareFiles(kOld, kNew + "3:Tray 2\n");
    QVERIFY(LineShown());
    QCOMPARE(Line(), QStringLiteral("old.QEL \u2192 new.QEL: 2 removed, 3 added, 1 changed"));
    // Below the outline, at the window's foot.
    const QWidget* bar = window_->ComparisonLine()->parentWidget();
    // The line's bar sits at the window's foot, and the outline ends above it.
    QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
    QVERIFY(window_->tvSettings()->geometry().bottom() < bar->geometry().top());
}

void CompareTest::unreadableSecondFileLeavesTheView() {
    CompareFiles(kOld, kNew);
    const QString before = Dump(*window_->tvSettings());
    // The box is recorded before the trigger, because it is shown while the Compare With action is
    // still running.
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    const QObject scope;
    qel::test::WhenModal<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        qel::test::TypeFileName(dialog, Path("missing.QEL"));
        qel::test::ClickOpen(dialog);
    });
    window_->findChild<QAction*>(QStringLiteral("CompareWith1"))->trigger();
    QTRY_VERIFY(box->shown);
    // The missing path is shown with native separators and ends with a full stop.
    QCOMPARE(box->text, QStringLiteral("Cannot open file ") +
                            QDir::toNativeSeparators(Path("missing.QEL")) + u'.');
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(Dump(*window_->tvSettings()), before);
    QVERIFY(window_->Comparison() != nullptr);
    // The counts are still those of the first comparison: Copies and Gateway removed, Router and
    // Duplex added, Network changed.
    QCOMPARE(Line(), QStringLiteral("old.QEL \u2192 new.QEL: 2 removed, 2 added, 1 changed"));
}

// A pair from a drop or the command line: when either file cannot be read, the comparison shown
// before stays, with its line.
void CompareTest::unreadableFileOfAPairLeavesTheView() {
    CompareFiles(kOld, kNew);
    const QString before = Dump(*window_->tvSettings());
    const QString line = Line();
    qel::test::WriteFile(Path("other.QEL"), "1:Other\n");
    const std::string other = Bytes(Path("other.QEL"));
    const std::string missing = Bytes(Path("missing.QEL"));
    // Both orders are tried, so a failure to read the old file and a failure to read the new one
    // are each shown to leave the view alone.
    for (const auto& [oldPath, newPath] : {std::pair{other, missing}, std::pair{missing, other}}) {
        const auto box = std::make_shared<BoxSeen>();
        qel::test::RecordNextBox(window_.get(), box);
        window_->CompareFiles(oldPath, newPath);
        QTRY_VERIFY(box->shown);
        QCOMPARE(Dump(*window_->tvSettings()), before);
        QCOMPARE(Line(), line);
        // The document stays the old file of the first comparison; a failed pair does not replace
        // it.
        QCOMPARE(window_->Document().FileName(), Bytes(Path("old.QEL")));
    }
}

void CompareTest::openLeavesTheComparison() {
    CompareFiles(kOld, kNew);
    QVERIFY(window_->Comparison() != nullptr);
    qel::test::WriteFile(Path("one.QEL"), "1:One\n2:Child\n");
    QVERIFY(qel::test::PressF3AndDrive(window_.get(), [&](QFileDialog* dialog) {
        qel::test::TypeFileName(dialog, Path("one.QEL"));
        qel::test::ClickOpen(dialog);
    }));
    // Opening a single file ends the comparison and hides its line.
    QVERIFY(window_->Comparison() == nullptr);
    QVERIFY(!LineShown());
    // The outline takes the line's room again once the window lays itself out.
    QTRY_COMPARE(window_->tvSettings()->geometry().bottom() + 1, window_->height());
    QCOMPARE(Dump(*window_->tvSettings()), QStringLiteral("One+\n  Child\n"));
    // An empty background shows that no comparison tint stays on the newly opened file.
    QCOMPARE(window_->tvSettings()->model()->index(0, 0).data(Qt::BackgroundRole), QVariant());
    // Alt+Down does nothing on one file.
    QTest::keyClick(window_->tvSettings(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Selected(), QString());
}

void CompareTest::altDownAndUpGoFromDifferenceToDifference() {
    CompareFiles(kOld, kNew);
    QTreeView* view = window_->tvSettings();
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(view, key, Qt::AltModifier);
        return Selected();
    };
    // Where each difference starts, in order; nothing past either end.
    const QStringList forward = {"\u2212 Copies", "~ Network \u2192 Net", "\u2212 Gateway",
                                 "+ Router", "+ Duplex"};
    // The differences in merged-outline order. The unmarked items Printer, Address, Mask and Tray
    // are skipped; Printer is marked as holding changes but is not a difference.
    for (const QString& expected : forward)
        QCOMPARE(press(Qt::Key_Down), expected);
    // At the last difference Alt+Down keeps the selection where it is instead of wrapping.
    QCOMPARE(press(Qt::Key_Down), forward.back());
    for (qsizetype i = forward.size() - 2; i >= 0; --i)
        QCOMPARE(press(Qt::Key_Up), forward[i]);
    // At the first difference Alt+Up stays as well.
    QCOMPARE(press(Qt::Key_Up), forward.front());
    // From an item that is not a difference, the next one after it.
    view->setCurrentIndex(
        view->model()->index(1, 0, view->model()->index(1, 0, view->model()->index(0, 0))));
    QCOMPARE(Selected(), QStringLiteral("  Mask"));
    // From Mask, which is not a difference, Alt+Down goes to the next difference after it, not the
    // first one.
    QCOMPARE(press(Qt::Key_Down), QStringLiteral("\u2212 Gateway"));
}

void CompareTest::altDownSelectsTheShownAncestorOfADeepDifference() {
    // An item added below the depth the view shows, then one added under the root.
    const int deepest = qel::test::kDeepestShownLevel;
    // The new chain is one level longer, so its extra item is added below the deepest shown level.
    // "2:Second" adds a difference under the root after it.
    CompareFiles(qel::test::Chain(deepest + 3), qel::test::Chain(deepest + 4) + "2:Second\n");
    QTreeView* view = window_->tvSettings();
    const QModelIndex shown = qel::test::ChainItem(*view->model(), deepest);
    QVERIFY(shown.isValid());
    QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
    // The added item has no row of its own, so the current index lands on its deepest shown
    // ancestor, which carries the holds-changes mark.
    QCOMPARE(view->currentIndex(), shown);
    QCOMPARE(Selected(), QStringLiteral("* Item %1").arg(deepest + 1));
    // The next step goes on from the deep difference, not from its ancestor.
    QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Selected(), QStringLiteral("+ Second"));
    // Alt+Up from Second goes back to the deep difference, shown again through the same ancestor.
    QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(view->currentIndex(), shown);
}

void CompareTest::reloadReadsBothFilesAndKeepsThePlace() {
    CompareFiles(kOld, kNew);
    QTreeView* view = window_->tvSettings();
    // Row 2 under the root of the merged outline is Tray, after Copies and Net.
    const QModelIndex tray = view->model()->index(2, 0, view->model()->index(0, 0));
    view->setCurrentIndex(tray);
    QCOMPARE(Selected(), QStringLiteral("  Tray"));
    // Both files change: Copies comes back in the new file, Tray gains a child in the old one.
    qel::test::WriteFile(Path("old.QEL"), kOld + "3:Paper\n");
    // mid(10) drops kNew's "1:Printer\n", so the new file becomes Printer, Copies, then the rest
    // of kNew. Copies is now equal in both files.
    qel::test::WriteFile(Path("new.QEL"), "1:Printer\n2:Copies\n" + kNew.mid(10));
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QVERIFY(window_->Comparison() != nullptr);
    // After F5: removed Gateway and Paper (2), added Router and Duplex (2), changed Network (1).
    QCOMPARE(Line(), QStringLiteral("old.QEL \u2192 new.QEL: 2 removed, 2 added, 1 changed"));
    QStringList merged = Merged(*view);
    QCOMPARE(merged.at(1), QStringLiteral("  Copies|Copies|level 2, 1 of 4"));
    // Paper is a new row that appears only after the reload, which shows both files were read
    // again.
    QVERIFY(merged.contains(QStringLiteral("\u2212 Paper|Paper|level 3, 1 of 1, removed")));
    // The place: the third item under the root, now Tray again, holding the change.
    QCOMPARE(Selected(), QStringLiteral("* Tray"));
}

void CompareTest::findSearchesTheMergedOutline() {
    CompareFiles(kOld, kNew);
    // Ctrl+F opens the find bar. Typing searches as it goes, so Selected() is read right after
    // each keyClicks with no Enter.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = window_->FindBar()->Text();
    // A removed item is found (its caption from the old file), and a changed one by its new
    // caption.
    QTest::keyClicks(field, QStringLiteral("gate"));
    QCOMPARE(Selected(), QStringLiteral("\u2212 Gateway"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("net"));
    QCOMPARE(Selected(), QStringLiteral("~ Network \u2192 Net"));
    // Only the new caption Net contains "net". Network is its old caption and is not searched, so
    // there is exactly one match.
    QCOMPARE(window_->FindBar()->Notice(), QStringLiteral("1 of 1"));
    // A changed item's old caption is not searched, nor are the marks.
    for (const QString& text : {QStringLiteral("work"), QStringLiteral("~")}) {
        field->clear();
        QTest::keyClicks(field, text);
        QCOMPARE(window_->FindBar()->Notice(), QStringLiteral("No match"));
    }
}

void CompareTest::copyPicturesTheComparisonAndItsLine() {
    CompareFiles(kOld, kNew);
    window_->findChild<QAction*>(QStringLiteral("CopytoClipboard1"))->trigger();
    const QImage picture = QGuiApplication::clipboard()->image();
    // The picture covers the client area, not the whole window.
    QCOMPARE(picture.size(), qel::framework::ClientRect(*window_).size());
    // The line at the foot and the outline's first row with its mark, as the window shows them.
    const int top = window_->height() - picture.height();
    for (QWidget* part :
         {static_cast<QWidget*>(window_->ComparisonLine()), window_->tvSettings()->viewport()}) {
        // Each part's place is mapped into window coordinates and clipped to the picture, so the
        // same pixels are compared from both sources.
        const QRect place(part->mapTo(window_.get(), QPoint(0, 0)), part->size());
        const QRect shown = place.intersected(QRect(0, top, picture.width(), picture.height()));
        QVERIFY(!shown.isEmpty());
        // Both images are converted to one format, so only the pixels decide the comparison.
        QCOMPARE(picture.copy(shown.translated(0, -top)).convertToFormat(QImage::Format_RGB32),
                 part->grab(shown.translated(-place.topLeft()))
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32));
    }
}

void CompareTest::commandLineTakesTwoFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("run");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("newFile");
    QTest::newRow("none") << QStringList{} << true << ""
                          << "";
    QTest::newRow("one") << QStringList{"a.QEL"} << true << "a.QEL"
                         << "";
    QTest::newRow("two") << QStringList{"a.QEL", "b.QEL"} << true << "a.QEL"
                         << "b.QEL";
    QTest::newRow("three") << QStringList{"a.QEL", "b.QEL", "c.QEL"} << false << ""
                           << "";
}

void CompareTest::commandLineTakesTwoFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, run);
    QFETCH(QString, file);
    QFETCH(QString, newFile);
    // bytes owns the argument texts and is filled completely before argv takes pointers into it.
    // It also stays alive while ParseCommandLine reads them.
    std::vector<QByteArray> bytes{"qelview"};
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes)
        argv.push_back(argument.constData());
    const qel::viewer::CommandLine command =
        qel::viewer::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // More than two files is a misuse: the parser returns the usage text as output instead of
    // running.
    if (!run) {
        QCOMPARE(command.action, qel::viewer::CommandLine::Action::Misuse);
        QCOMPARE(command.output,
                 QStringLiteral("qelview: At most two FILEs can be given (OLD NEW to "
                                "compare).\nUsage: qelview [options] [FILE | OLD "
                                "NEW]\n"));
        return;
    }
    QCOMPARE(command.action, qel::viewer::CommandLine::Action::Run);
    // value_or("") lets a missing file compare equal to the empty expected text.
    QCOMPARE(QString::fromStdString(command.file.value_or("")), file);
    QCOMPARE(QString::fromStdString(command.newFile.value_or("")), newFile);
}

void CompareTest::commandLineComparesAtStart() {
    qel::test::WriteFile(Path("old.QEL"), kOld);
    qel::test::WriteFile(Path("new.QEL"), kNew);
    // The command-line path gives the same merged outline as the menu and shows the line at once.
    window_->CompareFilesFromCommandLine(Bytes(Path("old.QEL")), Bytes(Path("new.QEL")));
    QCOMPARE(Merged(*window_->tvSettings()), kMerged);
    QVERIFY(LineShown());
}

void CompareTest::dropOfTwoFilesCompares_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("merged"); // what shows after the drop
    QTest::newRow("two files, compared in the order given")
        << QStringList{"old.QEL", "new.QEL"} << true << kMerged;
    // Swapping the files swaps every removed and added mark, and the change now reads from Net to
    // Network.
    QTest::newRow("the other order")
        << QStringList{"new.QEL", "old.QEL"} << true
        << QStringList{"* Printer|Printer|level 1, 1 of 1, holds changes",
                       "+ Copies|Copies|level 2, 1 of 4, added",
                       "~ Net \u2192 Network|Network|level 2, 2 of 4, changed from Net",
                       "  Address|Address|level 3, 1 of 4",
                       "  Mask|Mask|level 3, 2 of 4",
                       "\u2212 Router|Router|level 3, 3 of 4, removed",
                       "+ Gateway|Gateway|level 3, 4 of 4, added",
                       "  Tray|Tray|level 2, 3 of 4",
                       "\u2212 Duplex|Duplex|level 2, 4 of 4, removed"};
    // A drop of one file opens it instead of comparing, so no merged rows are expected.
    QTest::newRow("one file opens") << QStringList{"old.QEL"} << true << QStringList{};
    // Three files are refused already at drag enter, so no drop follows.
    QTest::newRow("three files are refused")
        << QStringList{"old.QEL", "new.QEL", "old.QEL"} << false << QStringList{};
}

void CompareTest::dropOfTwoFilesCompares() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(QStringList, merged);
    qel::test::WriteFile(Path("old.QEL"), kOld);
    qel::test::WriteFile(Path("new.QEL"), kNew);
    QStringList paths;
    for (const QString& name : names)
        paths.push_back(dir_.filePath(name));
    // Held here so the mime data outlives both the enter and the drop event built from it.
    const auto data = FilesData(paths);
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    // Whether a drop is accepted is decided at drag enter; when it is refused, no drop event is
    // sent.
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted)
        return;
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    // The file may be opened after the drop event returns, so the test waits until a document is
    // open.
    QTRY_VERIFY(window_->Document().IsOpen());
    if (merged.isEmpty()) {
        QVERIFY(window_->Comparison() == nullptr);
        // With one file dropped, the outline's first line is that file's root, and no comparison
        // exists.
        QCOMPARE(Dump(*window_->tvSettings()).section(u'\n', 0, 0), QStringLiteral("Printer+"));
        return;
    }
    QCOMPARE(Merged(*window_->tvSettings()), merged);
}

QEL_VIEWER_TEST_MAIN(CompareTest)
#include "tst_compare.moc"
