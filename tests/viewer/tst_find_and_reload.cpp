// Find (Ctrl+F) and Reload (F5) in the window, driven by keys as a user drives them.
#include "errors.h"
#include "main.h"
#include "outline_view/windows1252.h"
#include "viewer_test_support.h"
#include "windows1252_table.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using qel::test::BoxSeen;
using qel::test::Dump;

namespace {

const QByteArray kPrinter = "1:Printer\n"
                            "2:Serial\n"
                            "3:Baud rate\n"
                            "3:Parity\n"
                            "2:Network\n"
                            "3:BAUD (unused)\n"
                            "3:Caf\xe9 address\n"      // é
                            "2:Price \x80 per page\n"; // €

// Reads the item's display role, which is the caption the tests compare with the selection, the
// search targets and the expected results.
QString Caption(const QModelIndex& index) {
    return index.data().toString();
}

// The item with caption, searched in pre-order among the items shown.
QModelIndex Find(const QAbstractItemModel& model, const QString& caption,
                 const QModelIndex& parent = {}) {
    // Recurses into each row's children straight after the row itself, so the first match in
    // pre-order wins, and an invalid index comes back when no caption matches. reload() passes
    // that straight to setCurrentIndex, which leaves nothing selected when the item is not found.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (Caption(index) == caption)
            return index;
        if (const QModelIndex inner = Find(model, caption, index); inner.isValid())
            return inner;
    }
    return {};
}

// Types text as a keyboard does, one character a key press (QTest::keyClicks takes Latin-1 only).
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key_unknown with the character as the event's text makes the line edit insert exactly
        // that character. sendEvent delivers it at once, so the field already holds the text when
        // Type returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// init() gives each test function a fresh main window and cleanup() destroys it, so find bar
// state, selection and open document never carry from one test row to the next. The temporary
// folder lives for the whole test case.
class FindAndReloadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findIgnoresCaseAsQtDoes();
    void findBarIsHiddenUntilCtrlF();
    void find_data();
    void find();
    void escapeReturnsToTheOutline();
    void copyPicturesTheFindBarOnlyWhileShown();

    void reload_data();
    void reload();
    void reloadKeepsTheViewWhereItWas();
    void reloadWithNothingOpenDoesNothing();
    void failedOpenKeepsTheDocument();
    void documentTellsItsListenersOfEachOutline();

private:
    // Every file a test writes or opens lies in the temporary folder, so reload and open tests
    // never touch real files.
    [[nodiscard]] QString Path(const char* name) const {
        return dir_.filePath(QLatin1String(name));
    }
    [[nodiscard]] QString Selected() const;
    void Open(const QString& path);

    QTemporaryDir dir_;
    std::unique_ptr<TFrmMain> window_;
};

void FindAndReloadTest::initTestCase() {
    QVERIFY(dir_.isValid());
}

void FindAndReloadTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
}

void FindAndReloadTest::cleanup() {
    window_.reset();
}

QString FindAndReloadTest::Selected() const {
    const QTreeView* view = window_->tvSettings();
    const QModelIndex current = view->currentIndex();
    // A current index that is not also selected counts as nothing selected. That is why rows
    // expecting no selection, such as "no match, Enter" or "the selected item removed", compare
    // with an empty string.
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return {};
    return Caption(current);
}

void FindAndReloadTest::Open(const QString& path) {
    window_->OpenFileFromCommandLine(QFile::encodeName(path).toStdString());
}

void FindAndReloadTest::findIgnoresCaseAsQtDoes() {
    // Every byte's lower case, where the code page holds it, is the one Qt's Unicode tables give;
    // and what is typed turns back into the bytes shown.
    for (int byte = 0; byte < 256; ++byte) {
        // Each of the 256 single bytes is taken through the code page and back. It must survive
        // the round trip unchanged, or typed text could not be matched against the bytes of the
        // outline.
        const std::string bytes(1, static_cast<char>(byte));
        const QString shown = qel::outline_view::FromWindows1252(bytes);
        QCOMPARE(qel::outline_view::ToWindows1252(shown), std::optional<std::string>(bytes));
        const std::optional<std::string> lower = qel::outline_view::ToWindows1252(shown.toLower());
        const auto folded =
            static_cast<char>(qel::Windows1252Lower(static_cast<unsigned char>(byte)));
        // When the lower case of the shown character maps back to one byte, the table's lower case
        // of the byte must be that byte. Otherwise the byte must stay as it is, since the code
        // page holds no lower-case form for it.
        QCOMPARE(folded, lower && lower->size() == 1 ? lower->front() : bytes.front());
    }
    // A string holding a character outside the code page converts to nothing at all, not to a
    // partial result. The row "a character the code page lacks" relies on this to expect "No
    // match".
    QCOMPARE(qel::outline_view::ToWindows1252(QStringLiteral("a\u03a9")), std::nullopt);
}

void FindAndReloadTest::findBarIsHiddenUntilCtrlF() {
    qel::viewer::TFindBar* bar = window_->FindBar();
    QVERIFY(!bar->isVisible());
    QCOMPARE(window_->toolBarArea(bar), Qt::BottomToolBarArea);
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->Text()->hasFocus());
    // At the foot of the window, below the outline.
    QCOMPARE(bar->geometry().top(), window_->tvSettings()->geometry().bottom() + 1);
    QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
    // Ctrl+F again selects what was typed, to type it anew.
    Type(bar->Text(), QStringLiteral("abc"));
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bar->Text()->selectedText(), QStringLiteral("abc"));
    // Each of the bar's four named children must exist and carry a tooltip. A missing child would
    // make findChild return null here.
    for (const char* name : {"FindPrevious", "FindNext", "FindClose", "FindText"})
        QVERIFY2(!bar->findChild<QWidget*>(QLatin1String(name))->toolTip().isEmpty(), name);
}

void FindAndReloadTest::find_data() {
    QTest::addColumn<QByteArray>("outline");
    QTest::addColumn<QString>("text");
    // The item is looked up by caption with Find before Ctrl+F. The search then starts from it,
    // not from the top.
    QTest::addColumn<QString>("start"); // the item selected before; none when empty
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("notice");
    using Keys = QStringList;
    QTest::newRow("typing finds the first match") << kPrinter << "baud"
                                                  << "" << Keys{} << "Baud rate"
                                                  << "1 of 2";
    QTest::newRow("typing starts at the item selected") << kPrinter << "BAUD"
                                                        << "Network" << Keys{} << "BAUD (unused)"
                                                        << "2 of 2";
    QTest::newRow("the item selected itself matches") << kPrinter << "par"
                                                      << "Parity" << Keys{} << "Parity"
                                                      << "1 of 1";
    QTest::newRow("Enter goes to the next") << kPrinter << "baud"
                                            << "" << Keys{"Enter"} << "BAUD (unused)"
                                            << "2 of 2";
    QTest::newRow("Enter wraps round to the top") << kPrinter << "baud"
                                                  << "" << Keys{"Enter", "Enter"} << "Baud rate"
                                                  << "1 of 2, continued from the top";
    QTest::newRow("Shift+Enter wraps round to the bottom")
        << kPrinter << "baud"
        << "" << Keys{"Shift+Enter"} << "BAUD (unused)"
        << "2 of 2, continued from the bottom";
    // Six captions contain "a" in any case: Serial, Baud rate, Parity, BAUD (unused), Café address
    // and Price € per page. Typing selects Serial (1), Enter gives Baud rate (2), Enter gives
    // Parity (3), and Shift+Enter returns to Baud rate, so the notice reads 2 of 6.
    QTest::newRow("Shift+Enter goes back")
        << kPrinter << "a"
        << "" << Keys{"Enter", "Enter", "Shift+Enter"} << "Baud rate"
        << "2 of 6";
    // Only Network contains "k". Starting at the last item, the search has to wrap past the end,
    // which adds the "continued from the top" note to the notice.
    QTest::newRow("typing from the item after the last match wraps")
        << kPrinter << "k"
        << "Price \u20ac per page" << Keys{} << "Network"
        << "1 of 1, continued from the top";
    // Each key typed searches on from the item the text typed so far found.
    QTest::newRow("typing goes on from what the text so far found")
        << kPrinter << "par"
        << "Serial" << Keys{} << "Parity"
        << "1 of 1";
    QTest::newRow("no match leaves the selection") << kPrinter << "xyz"
                                                   << "Parity" << Keys{} << "Parity"
                                                   << "No match";
    // "p" finds Printer, "pa" and "par" move on to Parity, and "part" matches nothing. The
    // selection stays on the last item found while the notice turns to No match.
    QTest::newRow("no match after a match leaves the item found") << kPrinter << "part"
                                                                  << "" << Keys{} << "Parity"
                                                                  << "No match";
    QTest::newRow("no match, Enter") << kPrinter << "zz"
                                     << "" << Keys{"Enter"} << ""
                                     << "No match";
    QTest::newRow("\u00e9 typed finds byte 0xE9")
        << kPrinter << QStringLiteral("caf\u00e9") << "" << Keys{} << "Caf\u00e9 address"
        << "1 of 1";
    QTest::newRow("\u00c9 typed finds byte 0xE9")
        << kPrinter << QStringLiteral("\u00c9") << "" << Keys{} << "Caf\u00e9 address"
        << "1 of 1";
    QTest::newRow("\u20ac typed finds byte 0x80")
        << kPrinter << QStringLiteral("\u20ac") << "" << Keys{} << "Price \u20ac per page"
        << "1 of 1";
    QTest::newRow("a character the code page lacks")
        << kPrinter << QStringLiteral("\u03a9") << "Serial" << Keys{} << "Serial"
        << "No match";

    // A chain of 4,010 items: "Item 4001" is at the deepest level shown, 4,000.
    const QByteArray chain = qel::test::Chain(4010);
    const QString deeper = QStringLiteral("; nested deeper than shown, its ancestor is selected");
    // The search is case-blind, so "item 4005" finds an item below the deepest level the view
    // shows. The view selects that item's shown ancestor, Item 4001, and the notice explains why.
    QTest::newRow("a match below the deepest level shown") << chain << "item 4005"
                                                           << "" << Keys{} << "Item 4001"
                                                           << "1 of 1" + deeper;
    QTest::newRow("on from a match below the deepest level shown")
        << chain << "Item 400"
        << "" << Keys{"Enter", "Enter", "Enter", "Enter"} << "Item 4001"
        << "5 of 11" + deeper;
    // Three Enters followed by one Shift+Enter land on the third of the eleven matches. That match
    // is Item 4001 itself, so the notice carries no "nested deeper" suffix.
    QTest::newRow("back to the shown ancestor itself")
        << chain << "Item 400"
        << "" << Keys{"Enter", "Enter", "Enter", "Shift+Enter"} << "Item 4001"
        << "3 of 11";
    QTest::newRow("a match below the deepest level shown, alone, again")
        << chain << "Item 4010"
        << "" << Keys{"Enter"} << "Item 4001"
        << "1 of 1, continued from the top" + deeper;
}

void FindAndReloadTest::find() {
    QFETCH(QByteArray, outline);
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QString, selected);
    QFETCH(QString, notice);
    qel::test::ShowOutlineOf(*window_, outline);
    QTreeView* view = window_->tvSettings();
    if (!start.isEmpty()) {
        const QModelIndex index = Find(*view->model(), start);
        QVERIFY(index.isValid());
        view->setCurrentIndex(index);
    }
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = window_->FindBar()->Text();
    Type(field, text);
    // Only "Shift+Enter" adds a modifier; every other entry in keys is sent as a plain Return.
    for (const QString& key : keys)
        QTest::keyClick(field, Qt::Key_Return,
                        key == u"Shift+Enter" ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(Selected(), selected);
    QCOMPARE(window_->FindBar()->Notice(), notice);
    // Enter and Shift+Enter must leave the focus in the field, so the user can keep typing or keep
    // stepping through matches.
    QVERIFY(field->hasFocus());
}

void FindAndReloadTest::escapeReturnsToTheOutline() {
    qel::test::ShowOutlineOf(*window_, kPrinter);
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    Type(window_->FindBar()->Text(), QStringLiteral("parity"));
    // The item found shows selected while the focus is in the bar.
    QTreeView* view = window_->tvSettings();
    const QRect row = view->visualRect(view->currentIndex());
    const QImage shown = view->viewport()->grab().toImage();
    // The pixel inside the row's right edge must use the Active highlight colour. The selection
    // has to look active even though the focus is in the bar, not in the tree.
    QCOMPARE(shown.pixelColor(row.right() - 1, row.center().y()),
             view->palette().color(QPalette::Active, QPalette::Highlight));
    QTest::keyClick(window_->FindBar()->Text(), Qt::Key_Escape);
    QVERIFY(!window_->FindBar()->isVisible());
    // Escape hands the focus back to the tree. The Up key that follows only moves the selection if
    // the tree holds the focus.
    QVERIFY(window_->tvSettings()->hasFocus());
    QCOMPARE(Selected(), QStringLiteral("Parity"));
    // The outline has the keys again: Up goes to the item above the one found.
    QTest::keyClick(window_->tvSettings(), Qt::Key_Up);
    QCOMPARE(Selected(), QStringLiteral("Baud rate"));
    // The close button does the same.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::mouseClick(window_->FindBar()->findChild<QWidget*>(QStringLiteral("FindClose")),
                      Qt::LeftButton);
    QVERIFY(!window_->FindBar()->isVisible());
    QVERIFY(window_->tvSettings()->hasFocus());
}

void FindAndReloadTest::copyPicturesTheFindBarOnlyWhileShown() {
    qel::test::ShowOutlineOf(*window_, kPrinter);
    QAction* copy = window_->findChild<QAction*>(QStringLiteral("CopytoClipboard1"));
    const auto picture = [&] {
        copy->trigger();
        return QGuiApplication::clipboard()->image();
    };
    const QImage without = picture();
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    Type(window_->FindBar()->Text(), QStringLiteral("Baud"));
    // With the focus on the outline, no blinking text cursor makes two pictures differ.
    window_->tvSettings()->setFocus();
    const QImage with = picture();
    QCOMPARE(with.size(), without.size());
    QVERIFY(with != without);
    // The bar's text field at the foot, as the window shows it.
    QLineEdit* field = window_->FindBar()->Text();
    const QRect place(field->mapTo(window_.get(), QPoint(0, 0)), field->size());
    // The picture may be shorter than the window, and its foot lines up with the window's foot.
    // Subtracting top turns window coordinates into picture coordinates.
    const int top = window_->height() - with.height();
    // Inside its frame, whose rounded corners show what lies behind.
    const QRect inside = field->rect().adjusted(3, 3, -3, -3);
    QCOMPARE(with.copy(inside.translated(place.topLeft()).translated(0, -top))
                 .convertToFormat(QImage::Format_RGB32),
             field->grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32));
    QVERIFY(window_->FindBar()->Notice().startsWith(QStringLiteral("1 of 2")));
    // Closed, the bar's strip shows the outline view again, as before.
    const QRect strip = window_->FindBar()->geometry().translated(0, -top);
    window_->FindBar()->Close();
    const QImage after = picture();
    QCOMPARE(after.size(), without.size());
    // The strip must differ while the bar is shown and match the bar-less picture once it closes.
    // This proves the strip really held the bar and that closing it restores the outline.
    QVERIFY(with.copy(strip) != without.copy(strip));
    QCOMPARE(after.copy(strip), without.copy(strip));
}

void FindAndReloadTest::reload_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QByteArray>("after"); // empty: the file is gone
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("selected");
    // In the expected dumps, each level indents by two blanks, and an item with children ends in
    // '+'.
    const QByteArray before = "1:Root\n2:A\n3:A1\n2:B\n3:B1\n3:B2\n";
    QTest::newRow("unchanged") << before << "B1" << before
                               << "Root+\n  A+\n    A1\n  B+\n    B1\n    B2\n"
                               << "B1";
    QTest::newRow("an item added in a branch before the selected one")
        << before << "B1" << QByteArray("1:Root\n2:A\n3:A1\n3:A2\n2:B\n3:B1\n3:B2\n")
        << "Root+\n  A+\n    A1\n    A2\n  B+\n    B1\n    B2\n"
        << "B1";
    // The place names the item: the new one before it takes its place.
    QTest::newRow("an item added just before the selected one")
        << before << "B1" << QByteArray("1:Root\n2:A\n3:A1\n2:B\n3:B0\n3:B1\n3:B2\n")
        << "Root+\n  A+\n    A1\n  B+\n    B0\n    B1\n    B2\n"
        << "B0";
    // The selected item is gone after reloading, so nothing is selected, and Selected() yields an
    // empty string.
    QTest::newRow("the selected item removed")
        << before << "B2" << QByteArray("1:Root\n2:A\n3:A1\n2:B\n3:B1\n")
        << "Root+\n  A+\n    A1\n  B+\n    B1\n"
        << "";
    QTest::newRow("nothing selected")
        << before << "" << QByteArray("1:Root\n2:A\n") << "Root+\n  A\n"
        << "";
    // An empty after deletes the file. The failed reload shows a box, while the old outline and
    // its selection stay.
    QTest::newRow("the file gone")
        << before << "A1" << QByteArray() << "Root+\n  A+\n    A1\n  B+\n    B1\n    B2\n"
        << "A1";
}

void FindAndReloadTest::reload() {
    QFETCH(QByteArray, before);
    QFETCH(QString, select);
    QFETCH(QByteArray, after);
    QFETCH(QString, outline);
    QFETCH(QString, selected);
    const QString path = Path("reload.QEL");
    qel::test::WriteFile(path, before);
    Open(path);
    QTreeView* view = window_->tvSettings();
    if (!select.isEmpty())
        view->setCurrentIndex(Find(*view->model(), select));
    if (after.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        qel::test::WriteFile(path, after);
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    // A box must appear exactly when the file was deleted, and its text names the full path
    // followed by a full stop.
    QCOMPARE(box->shown, after.isEmpty());
    if (box->shown)
        QCOMPARE(box->text, "Cannot open file " + path + '.');
    QCOMPARE(Dump(*view), outline);
    QCOMPARE(Selected(), selected);
    // QTRY_VERIFY retries until the timeout, so focus returning to the tree after the reload or
    // after the box is dismissed still counts.
    QTRY_VERIFY(view->hasFocus());
}

void FindAndReloadTest::reloadKeepsTheViewWhereItWas() {
    QByteArray text = "1:Root\n";
    for (int i = 1; i <= 300; ++i)
        text += "2:Item " + QByteArray::number(i) + '\n';
    const QString path = Path("long.QEL");
    qel::test::WriteFile(path, text);
    Open(path);
    QTreeView* view = window_->tvSettings();
    view->setCurrentIndex(Find(*view->model(), QStringLiteral("Item 150")));
    // Centring Item 150 among 300 rows forces the scroll bar away from zero. The check on top then
    // proves there is a scroll position to keep.
    view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
    const int top = view->verticalScrollBar()->value();
    QVERIFY(top > 0);
    qel::test::WriteFile(path, text + "2:Item 301\n");
    QTest::keyClick(window_.get(), Qt::Key_F5);
    // The root's child count going from 300 to 301 shows that the new file really was read, not
    // the old outline kept.
    QCOMPARE(view->model()->rowCount(view->model()->index(0, 0)), 301);
    QCOMPARE(Selected(), QStringLiteral("Item 150"));
    QCOMPARE(view->verticalScrollBar()->value(), top);
}

void FindAndReloadTest::reloadWithNothingOpenDoesNothing() {
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    // The wait gives any box a chance to appear before the test checks that none did.
    QTest::qWait(50);
    QVERIFY(!box->shown);
    QVERIFY(!window_->Document().IsOpen());
    QCOMPARE(window_->tvSettings()->model()->rowCount(), 0);
}

void FindAndReloadTest::failedOpenKeepsTheDocument() {
    const QString good = Path("good.QEL");
    qel::test::WriteFile(good, "1:Good\n");
    Open(good);
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    // The second open fails, but the document keeps the first file's name. The F5 below therefore
    // rereads good.QEL and shows its new second line.
    Open(Path("missing.QEL"));
    QVERIFY(box->shown);
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->Document().FileName())), good);
    qel::test::WriteFile(good, "1:Good\n2:Again\n");
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QCOMPARE(Dump(*window_->tvSettings()), QStringLiteral("Good+\n  Again\n"));
}

// The document on its own: a load that reads its file replaces the outline twice, first by an
// empty one (so that the old one can go before the new one is built), then by the file's; a load
// that cannot read its file tells nobody and changes nothing.
void FindAndReloadTest::documentTellsItsListenersOfEachOutline() {
    const QString good = Path("listened.QEL");
    qel::test::WriteFile(good, "1:Root\n2:Child\n");
    qel::viewer::TOpenDocument document;
    QStringList told;
    document.Listen([&](const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete) {
        // A trailing "?" marks a call made with complete false. Neither expected string carries
        // one, so both calls must report a complete outline.
        told.push_back(QStringLiteral("%1 items%2").arg(outline->Count()).arg(complete ? "" : "?"));
        // The shared outline passed to a listener must already be the one the document returns.
        // Listeners are told only after the document has switched to the outline.
        QCOMPARE(outline.get(), &document.Outline());
    });
    document.Load(QFile::encodeName(good).toStdString());
    QCOMPARE(told, QStringList({"0 items", "2 items"}));

    told.clear();
    const QString missing = Path("missing.QEL");
    // A load of a missing file must throw EFOpenError. No listener is called, and the outline and
    // file name of the earlier load remain.
    QVERIFY_THROWS_EXCEPTION(qel::EFOpenError,
                             document.Load(QFile::encodeName(missing).toStdString()));
    QCOMPARE(told, QStringList());
    QCOMPARE(document.Outline().Count(), std::size_t{2});
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(document.FileName())), good);
}

QEL_VIEWER_TEST_MAIN(FindAndReloadTest)
#include "tst_find_and_reload.moc"
