// The stand-ins for the application framework on their own: the application title, the error box
// and its full stop, errors escaping commands run from Qt's event loop, captions as Windows-1252,
// the file dialog's filter entries and patterns, and the application's icon.
#include "error_kinds.h"
#include "errors.h"
#include "framework/application.h"
#include "framework/open_dialog.h"
#include "outline_view/windows1252.h"
#include "viewer_test_support.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <new>
#include <stdexcept>

using qel::framework::Application;
using qel::framework::TApplication;
using qel::test::BoxSeen;

class FrameworkTest : public QObject {
    Q_OBJECT

private slots:
    void titleFromExecutable_data();
    void titleFromExecutable();
    void errorBoxCompletesTheMessage_data();
    void errorBoxCompletesTheMessage();
    void errorFromACommandRunByTheEventLoopIsReported_data();
    void errorFromACommandRunByTheEventLoopIsReported();
    void captionsAreWindows1252_data();
    void captionsAreWindows1252();
    void filterPairs_data();
    void filterPairs();
    void filePatterns_data();
    void filePatterns();
    void iconComesAtEverySize_data();
    void iconComesAtEverySize();
};

void FrameworkTest::titleFromExecutable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case name") << "/usr/bin/qelview"
                                     << "qelview";
    QTest::newRow("mixed case") << "/opt/QELView"
                                << "Qelview";
    QTest::newRow("upper case with extension") << "/mnt/c/ALPHA.EXE"
                                               << "Alpha";
    QTest::newRow("cut before the first dot") << "/opt/SETTINGS.VIEW.EXE"
                                              << "Settings";
    QTest::newRow("dot in the folder only") << "/opt/v1.2/Viewer"
                                            << "Viewer";
    QTest::newRow("one character") << "/bin/X"
                                   << "X";
    QTest::newRow("name starting with a dot") << "/bin/.Hidden"
                                              << "";
    QTest::newRow("first character kept as it is") << "/bin/\u00e9COLE.exe"
                                                   << "\u00e9cole";
    QTest::newRow("no folder") << "QELView.open-test"
                               << "Qelview";
}

void FrameworkTest::titleFromExecutable() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::TitleFromExecutable(path), title);
}

// The rows fix when a full stop is added: only when the last character sorts after '.' (0x2E). '!'
// (0x21), space (0x20), ')' (0x29) and '-' (0x2D) lie below it and get none. '/' (0x2F), '?'
// (0x3F), digits, letters and the last UTF-8 byte of "é" lie above it and get one. A message
// already ending in '.' is left as it is, and an empty message stays empty.
void FrameworkTest::errorBoxCompletesTheMessage_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << QByteArray("Cannot open clipboard") << "Cannot open clipboard.";
    QTest::newRow("full stop") << QByteArray("Done.") << "Done.";
    QTest::newRow("closing parenthesis") << QByteArray("Failed (code 5)") << "Failed (code 5)";
    QTest::newRow("digit") << QByteArray("Error 42") << "Error 42.";
    QTest::newRow("space") << QByteArray("Trailing ") << "Trailing ";
    QTest::newRow("hyphen, below the full stop") << QByteArray("a-") << "a-";
    QTest::newRow("slash, above the full stop")
        << QByteArray("Cannot open file /tmp/") << "Cannot open file /tmp/.";
    QTest::newRow("exclamation mark") << QByteArray("Stop!") << "Stop!";
    QTest::newRow("question mark") << QByteArray("Why?") << "Why?.";
    // The message bytes are read as UTF-8 for the box, so "caf\xC3\xA9" shows as "café" with the
    // added full stop.
    QTest::newRow("non-ASCII last byte") << QByteArray("caf\xC3\xA9") << "caf\u00e9.";
    QTest::newRow("empty") << QByteArray() << "";
}

void FrameworkTest::errorBoxCompletesTheMessage() {
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    // The box is shared with RecordNextBox, and its fields are read here once Dispatch has
    // returned.
    const auto box = std::make_shared<BoxSeen>();
    // scope is a QObject local to this test, so it is destroyed when the test function returns.
    const QObject scope;
    qel::test::RecordNextBox(&scope, box);
    // The command throws at once. The test only goes on to its checks if Dispatch returns normally
    // instead of letting the exception out.
    Application().Dispatch([&] { throw qel::Exception(message.toStdString()); });
    // The box carries the completed text, the application's title, the critical icon and a single
    // OK button.
    QVERIFY(box->shown);
    QCOMPARE(box->text, shown);
    QCOMPARE(box->title, Application().Title());
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void FrameworkTest::errorFromACommandRunByTheEventLoopIsReported_data() {
    // There is one row per entry of ErrorKinds, named by the entry. Each row carries the entry's
    // index as an int, because that is the value QFETCH reads back.
    QTest::addColumn<int>("kind");
    for (std::size_t kind = 0; kind < qel::test::ErrorKinds().size(); ++kind)
        QTest::newRow(qel::test::ErrorKinds()[kind].name) << int(kind);
}

void FrameworkTest::errorFromACommandRunByTheEventLoopIsReported() {
    QFETCH(int, kind);
    const qel::test::ErrorKind& error = qel::test::ErrorKinds()[std::size_t(kind)];
    const auto box = std::make_shared<BoxSeen>();
    const QObject scope;
    bool after = false;
    // The command runs from a timer, inside Qt's event delivery; the error must stop in Dispatch.
    QTimer::singleShot(0, &scope, [&] {
        // Recording is set up inside the timer callback, just before Dispatch, so it takes the box
        // raised by this command.
        qel::test::RecordNextBox(&scope, box);
        Application().Dispatch([&] { error.raise(); });
        // This line is reached only if Dispatch returns into the timer callback. An error that
        // escaped into Qt's event delivery would leave after false.
        after = true;
    });
    // Spins the event loop until the zero-delay timer has fired and set after, giving up after 10
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(after, 10000);
    QVERIFY(box->shown);
    // Each error kind gives the text its box is expected to show, as UTF-8.
    QCOMPARE(box->text, QString::fromUtf8(error.boxText));
}

// Bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1. The rows check both ends of that
// range (0x9F to U+0178, and 0xA0 to U+00A0) and that its five unassigned bytes keep their own
// code points. Bytes are never joined as UTF-8: 0xC3 0xA9 stays two characters.
void FrameworkTest::captionsAreWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Scale") << "Scale";
    QTest::newRow("Latin-1 range") << QByteArray("\xB0\xE9\xFF") << "\u00b0\u00e9\u00ff";
    QTest::newRow("euro and quotes") << QByteArray("\x80\x93\x94") << "\u20ac\u201c\u201d";
    QTest::newRow("ends of the differing range") << QByteArray("\x9F\xA0") << "\u0178\u00a0";
    QTest::newRow("unassigned bytes keep their codes")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << "\u0081\u008d\u008f\u0090\u009d";
    QTest::newRow("UTF-8 sequence is two characters") << QByteArray("\xC3\xA9") << "\u00c3\u00a9";
    QTest::newRow("control characters") << QByteArray("a\tb") << "a\tb";
}

void FrameworkTest::captionsAreWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(qel::outline_view::FromWindows1252(bytes.toStdString()), text);
}

// The filter alternates description and pattern, split at '|', so "Text|*.txt|Odd" gives two
// entries and the last gets an empty pattern. A ';' inside a pattern is kept whole for
// FilePatterns to split. An empty filter gives no entries.
void FrameworkTest::filterPairs_data() {
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("open command") << QByteArray("Settings (*.QEL)|*.QEL|All Files (*.*)|*.*")
                                  << QStringList{"Settings (*.QEL)", "All Files (*.*)"}
                                  << QStringList{"*.QEL", "*.*"};
    QTest::newRow("kept with the form")
        << QByteArray("Settings (*.QEL)|*.QEL|Log (*.CSV)|*.CSV|All Files (*.*)|*.*|"
                      "Calibration(*.CAL)|*.CAL")
        << QStringList{"Settings (*.QEL)", "Log (*.CSV)", "All Files (*.*)", "Calibration(*.CAL)"}
        << QStringList{"*.QEL", "*.CSV", "*.*", "*.CAL"};
    QTest::newRow("description without pattern")
        << QByteArray("Text|*.txt|Odd") << QStringList{"Text", "Odd"} << QStringList{"*.txt", ""};
    QTest::newRow("several patterns")
        << QByteArray("Data|*.QEL;*.CSV") << QStringList{"Data"} << QStringList{"*.QEL;*.CSV"};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{};
}

void FrameworkTest::filterPairs() {
    QFETCH(QByteArray, filter);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, patterns);
    QStringList gotDescriptions;
    QStringList gotPatterns;
    // Entries are gathered into two lists so each list can be compared, in order, with one
    // QCOMPARE.
    for (const qel::framework::FilterEntry& entry :
         qel::framework::ParseFilter(filter.toStdString())) {
        gotDescriptions.push_back(entry.description);
        gotPatterns.push_back(entry.patterns);
    }
    QCOMPARE(gotDescriptions, descriptions);
    QCOMPARE(gotPatterns, patterns);
}

// The rows expect matching to ignore case and the ';'-separated list to match if any one pattern
// does. "*.*" matches a name with no dot, and an empty pattern matches nothing. "*.QEL" needs both
// the dot and the exact extension, so "QEL" and "a.QELX" fail.
void FrameworkTest::filePatterns_data() {
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same case") << "*.QEL"
                               << "a.QEL" << true;
    QTest::newRow("lower case") << "*.QEL"
                                << "a.qel" << true;
    QTest::newRow("mixed case") << "*.QEL"
                                << "Station.Qel" << true;
    QTest::newRow("other extension") << "*.QEL"
                                     << "a.txt" << false;
    QTest::newRow("longer extension") << "*.QEL"
                                      << "a.QELX" << false;
    QTest::newRow("no dot, settings") << "*.QEL"
                                      << "QEL" << false;
    QTest::newRow("all files, extension") << "*.*"
                                          << "a.txt" << true;
    QTest::newRow("all files, no dot") << "*.*"
                                       << "README" << true;
    QTest::newRow("star alone") << "*"
                                << "README" << true;
    QTest::newRow("one of several") << "*.CSV;*.QEL"
                                    << "b.qel" << true;
    QTest::newRow("none of several") << "*.CSV;*.QEL"
                                     << "b.cal" << false;
    QTest::newRow("question mark") << "a?.QEL"
                                   << "ab.qel" << true;
    QTest::newRow("empty pattern") << ""
                                   << "a.QEL" << false;
}

void FrameworkTest::filePatterns() {
    QFETCH(QString, patterns);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(qel::framework::FilePatterns(patterns).Matches(name), matches);
}

// The icon is asked for at each common size. The 2.0 row asks for 32 at twice the resolution, so a
// 64 by 64 pixmap is expected.
void FrameworkTest::iconComesAtEverySize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("pixelRatio");
    QTest::newRow("16, as kept") << 16 << 1.0;
    QTest::newRow("24") << 24 << 1.0;
    QTest::newRow("32, as kept") << 32 << 1.0;
    QTest::newRow("32 on a screen of twice the resolution") << 32 << 2.0;
    QTest::newRow("48") << 48 << 1.0;
    QTest::newRow("task switcher, 128") << 128 << 1.0;
    QTest::newRow("256") << 256 << 1.0;
}

void FrameworkTest::iconComesAtEverySize() {
    // Drawn at the size asked for, not a smaller rendering that a title bar would scale up.
    QFETCH(int, size);
    QFETCH(double, pixelRatio);
    // The icon is read from the application as a whole, not from any window.
    const QIcon icon = QApplication::windowIcon();
    const QPixmap pixmap = icon.pixmap(QSize(size, size), pixelRatio);
    // Multiplying a QSize by a ratio scales both sides: 32 by 32 at 2.0 gives 64 by 64 device
    // pixels.
    QCOMPARE(pixmap.size(), QSize(size, size) * pixelRatio);
    // Something is drawn: the middle of the icon is not transparent.
    const QImage image = pixmap.toImage();
    // qAlpha gives the pixel's alpha channel, where 0 is fully transparent.
    QVERIFY(qAlpha(image.pixel(image.width() / 2, image.height() / 2)) > 0);
}

QEL_VIEWER_TEST_MAIN(FrameworkTest)
#include "tst_framework.moc"
