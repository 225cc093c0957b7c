// The error box on a screen of 1280 by 800 pixels: its text is plain text whatever the message
// holds, and every character of a long message shows, wrapped inside words that do not fit a line
// and scrolling inside the box when it is too long for the screen, while the box with its OK
// button stays on the screen and the box's text and what is copied from it stay exactly the
// message.
#include "framework/application.h"
#include "framework/error_box.h"
#include "main.h"
#include "viewer_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

#include <memory>

using qel::framework::Application;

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
    QRect okButton; // in screen coordinates
    bool okVisible = false;
    // How far the text's visible part reaches down and can be scrolled, in the label's
    // coordinates: all of the label when it does not scroll.
    int textReach = 0;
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
    // The test runs on a screen configured as 1280 by 800.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
}

Shown ErrorBoxTest::Show(const QString& message) {
    Shown shown;
    // Over the main window, as the box of a failed open shows.
    const std::unique_ptr<TFrmMain> window = qel::test::ShowMainWindow();
    if (!window)
        return shown;
    const QObject scope;
    qel::test::WhenModal<QMessageBox>(&scope, [&shown](QMessageBox* box) {
        (void)QTest::qWaitForWindowExposed(box);
        QApplication::processEvents();
        shown.shown = true;
        shown.text = box->text();
        shown.format = box->textFormat();
        shown.frame = box->frameGeometry();
        if (const QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            shown.okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            shown.okVisible = ok->isVisible();
        }
        if (const auto* errorBox = dynamic_cast<qel::framework::TErrorBox*>(box)) {
            const QLabel* label = errorBox->TextLabel();
            shown.labelFormat = label->textFormat();
            shown.labelText = label->text();
            shown.labelSize = label->contentsRect().size();
            shown.heightForWidth = label->heightForWidth(label->width());
            shown.textReach = label->height();
            if (const auto* area = qobject_cast<const QScrollArea*>(
                    label->parentWidget() != nullptr ? label->parentWidget()->parentWidget()
                                                     : nullptr)) {
                if (area->widget() == label)
                    shown.textReach =
                        area->viewport()->height() + area->verticalScrollBar()->maximum();
            }
            if (const auto* document = label->findChild<QTextDocument*>()) {
                shown.laidOut = document->toPlainText();
                shown.laidOutSize = document->size();
            }
        }
        // As a user copies the message: selects the whole text with the mouse, then Ctrl+C.
        if (auto* errorBox = dynamic_cast<qel::framework::TErrorBox*>(box)) {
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
    // A legal path of 3,869 characters: under mktemp -d's folder (20 characters), 15 parts of 250
    // each with its slash, and a name of 84.
    QString longest = QStringLiteral("/tmp/tmp.AbCdEfGhIj/");
    for (int part = 0; part < 15; ++part)
        longest += QString(250, u'a') + u'/';
    longest += QString(80, u'b') + QStringLiteral(".QEL");
    // The README gives this length.
    QCOMPARE(longest.size(), 3869);
    QTest::newRow("path of 3,869 characters") << "Cannot open file " + longest;
    QTest::newRow("path of 3,869 characters with blanks")
        << "Cannot open file " + QString(longest).replace(u'a', u' ');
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
    // The OK button shows on the screen, and every line of the text can be scrolled into view.
    QVERIFY(shown.okVisible);
    QVERIFY(screen.contains(shown.okButton));
    QVERIFY2(shown.textReach >= shown.laidOutSize.height() - 1,
             qPrintable(QStringLiteral("text %1 high, reached %2")
                            .arg(shown.laidOutSize.height())
                            .arg(shown.textReach)));
    // What is copied is the message exactly, without the breaks of its lines.
    QCOMPARE(shown.copied, expected);
}

QEL_VIEWER_TEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
