// The error box on a screen 1280 pixels wide: its text is plain text whatever the message holds,
// and every character of a long message shows, wrapped inside words that do not fit a line,
// while the box's text and what is copied from it stay exactly the message.
#include "platform/application.h"
#include "platform/error_box.h"
#include "viewer_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>

#include <memory>

using qel::platform::Application;

namespace {

// A path of parts part1_... each length characters long, without blanks.
QString LongPath(int parts, int length) {
    QString path = QStringLiteral("/tmp");
    for (int part = 1; part <= parts; ++part) {
        const QString name = QStringLiteral("Part%1_").arg(part);
        path += u'/' + name + QString(length - name.size(), QChar(u'a' + part % 26));
    }
    return path + QStringLiteral("/missing.QEL");
}

struct Shown {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString labelText;
    QString laidOut; // the text as the label lays it out
    QSize labelSize;
    QSizeF laidOutSize;
    int heightForWidth = 0;
    QRect frame;
    QString copied;
    bool shown = false;
};

} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textIsPlainText_data();
    void textIsPlainText();
    void everyCharacterShows_data();
    void everyCharacterShows();

private:
    // Shows message in the error box and records what it showed.
    static Shown Show(const QString& message);
};

void ErrorBoxTest::initTestCase() {
    // The test runs on a screen configured as 1280 by 1024.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), 1280);
}

Shown ErrorBoxTest::Show(const QString& message) {
    Shown shown;
    const QObject scope;
    qel::test::WhenModal<QMessageBox>(&scope, [&shown](QMessageBox* box) {
        (void)QTest::qWaitForWindowExposed(box);
        QApplication::processEvents();
        shown.shown = true;
        shown.text = box->text();
        shown.format = box->textFormat();
        shown.frame = box->frameGeometry();
        if (const auto* errorBox = dynamic_cast<qel::platform::TErrorBox*>(box)) {
            const QLabel* label = errorBox->TextLabel();
            shown.labelFormat = label->textFormat();
            shown.labelText = label->text();
            shown.labelSize = label->contentsRect().size();
            shown.heightForWidth = label->heightForWidth(label->width());
            if (const auto* document = label->findChild<QTextDocument*>()) {
                shown.laidOut = document->toPlainText();
                shown.laidOutSize = document->size();
            }
        }
        // As a user copies the message: selects the whole text with the mouse, then Ctrl+C.
        if (auto* errorBox = dynamic_cast<qel::platform::TErrorBox*>(box)) {
            QLabel* label = errorBox->TextLabel();
            QGuiApplication::clipboard()->clear();
            label->setSelection(0, static_cast<int>(label->text().size()));
            label->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            shown.copied = QGuiApplication::clipboard()->text();
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    Application().ShowException(message.toStdString());
    return shown;
}

void ErrorBoxTest::textIsPlainText_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("bold tag") << "Cannot open file /tmp/<b>bold.QEL";
    QTest::newRow("entities") << "Cannot open file /tmp/x&lt;y&gt;z.QEL";
    QTest::newRow("font tag and blanks")
        << "Cannot open file /tmp/<font size=7 color=red>big   red</font>.QEL";
    QTest::newRow("whole message a tag") << "<html><body>Cannot open file</body></html>";
    QTest::newRow("line break tag") << "Cannot open file a<br>b.QEL";
}

void ErrorBoxTest::textIsPlainText() {
    QFETCH(QString, message);
    const Shown shown = Show(message);
    QVERIFY(shown.shown);
    const QString expected = message + u'.';
    QCOMPARE(shown.text, expected);
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.labelFormat, Qt::PlainText);
    QCOMPARE(shown.labelText, expected);
    // Laid out as written: markup would have left its tags out.
    QCOMPARE(shown.laidOut, expected);
}

void ErrorBoxTest::everyCharacterShows_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << "Cannot open file /tmp/missing.QEL";
    QTest::newRow("one part of 203 characters") << "Cannot open file " + LongPath(1, 203);
    QTest::newRow("many long parts") << "Cannot open file " + LongPath(16, 120);
    QTest::newRow("long words and blanks")
        << "Cannot open file " + LongPath(2, 300) + " and " + QString(500, u'x');
}

void ErrorBoxTest::everyCharacterShows() {
    QFETCH(QString, message);
    const Shown shown = Show(message);
    QVERIFY(shown.shown);
    const QString expected = message + u'.';
    QCOMPARE(shown.text, expected);
    QCOMPARE(shown.labelText, expected);
    // Within the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(shown.frame), qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                                          .arg(shown.frame.x())
                                                          .arg(shown.frame.y())
                                                          .arg(shown.frame.width())
                                                          .arg(shown.frame.height())));
    // The lines of the text fit into the label, across and down.
    QVERIFY(shown.laidOutSize.isValid());
    QVERIFY2(shown.laidOutSize.width() <= shown.labelSize.width() + 1,
             qPrintable(QStringLiteral("text %1 wide, label %2")
                            .arg(shown.laidOutSize.width())
                            .arg(shown.labelSize.width())));
    QVERIFY2(shown.laidOutSize.height() <= shown.labelSize.height() + 1,
             qPrintable(QStringLiteral("text %1 high, label %2")
                            .arg(shown.laidOutSize.height())
                            .arg(shown.labelSize.height())));
    QVERIFY(shown.heightForWidth <= shown.labelSize.height() + 1);
    // What is copied is the message exactly, without the breaks of its lines.
    QCOMPARE(shown.copied, expected);
}

QEL_VIEWER_TEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
