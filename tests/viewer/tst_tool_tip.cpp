// Tool tips on a screen of 1280 by 800 pixels: a caption too long for the view shows whole in its
// tool tip, broken into lines that fit the screen, at blanks where it has them and anywhere where
// it has none; a cut caption ends with "…"; a caption that looks like markup shows as written.
#include "framework/tool_tip.h"
#include "main.h"
#include "outline_view/tree_nodes_model.h"
#include "viewer_test_support.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <memory>

namespace {

// Qt's name for the tool tip's window.
QLabel* ToolTipLabel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"qtooltip_label" && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    }
    return nullptr;
}

// The text the tool tip shows, as a user reads it, with its line breaks.
QString ShownText(const QLabel& tip) {
    if (const auto* document = tip.findChild<QTextDocument*>())
        return document->toPlainText().replace(QChar::LineSeparator, u'\n');
    return tip.text();
}

} // namespace

class ToolTipTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wrapToFit_data();
    void wrapToFit();
    void longCaptionFitsTheScreen_data();
    void longCaptionFitsTheScreen();
};

void ToolTipTest::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
}

void ToolTipTest::wrapToFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters"); // the width, in characters of a fixed-pitch font
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("no blanks") << "abcdefghij" << 4 << "abcd\nefgh\nij";
    QTest::newRow("fits") << "abcd" << 4 << "abcd";
    QTest::newRow("at blanks") << "ab cd ef gh" << 5 << "ab cd \nef gh";
    QTest::newRow("at the last blank that fits") << "ab cdefgh ij" << 8 << "ab \ncdefgh \nij";
    QTest::newRow("word longer than a line after a blank")
        << "a bcdefghij" << 4 << "a \nbcde\nfghi\nj";
    QTest::newRow("breaks kept") << "ab\ncdefgh" << 4 << "ab\ncdef\ngh";
    QTest::newRow("empty lines kept") << "ab\n\ncd" << 4 << "ab\n\ncd";
    QTest::newRow("one character a line, however narrow") << "abc" << 0 << "a\nb\nc";
    QTest::newRow("empty") << "" << 4 << "";
    QTest::newRow("cut caption") << QString(9, u'x') + u'…' << 5 << "xxxxx\nxxxx…";
}

void ToolTipTest::wrapToFit() {
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(QString, wrapped);
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QCOMPARE(qel::framework::WrapToFit(text, metrics, characters * metrics.horizontalAdvance(u'M')),
             wrapped);
}

void ToolTipTest::longCaptionFitsTheScreen_data() {
    QTest::addColumn<QByteArray>("caption");
    QTest::newRow("300 characters without blanks") << QByteArray(300, 'a');
    QTest::newRow("long words and blanks")
        << QByteArray(250, 'a') + ' ' + QByteArray(400, 'b') + " c " + QByteArray(900, 'd');
    QTest::newRow("cut caption, 5,000 characters") << QByteArray(5000, 'e');
    QTest::newRow("cut caption of blanks and words")
        << QByteArray("word ").repeated(int(qel::test::kMaxShownCaption));
    QTest::newRow("markup") << "<b>bold</b> " + QByteArray(300, 'f');
}

void ToolTipTest::longCaptionFitsTheScreen() {
    QFETCH(QByteArray, caption);
    const std::unique_ptr<TFrmMain> window = qel::test::ShowMainWindow();
    QVERIFY(window);
    qel::test::ShowOutlineOf(*window, "1:Root\n2:" + caption + "\n");
    QTreeView& view = *window->tvSettings();
    const QModelIndex item = view.model()->index(0, 0, view.model()->index(0, 0));
    const QString shown = item.data(Qt::DisplayRole).toString();
    if (caption.size() > qsizetype(qel::test::kMaxShownCaption))
        QVERIFY(shown.endsWith(u'…'));

    QToolTip::hideText();
    const QPoint at = view.visualRect(item).topLeft() + QPoint(5, 3);
    QHelpEvent request(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &request);
    QVERIFY(QToolTip::isVisible());
    const QLabel* tip = ToolTipLabel();
    QVERIFY(tip != nullptr);

    // Every character of what the item shows, as written, in lines that fit.
    const QString text = ShownText(*tip);
    QCOMPARE(QString(text).remove(u'\n'), shown);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(tip->frameGeometry()), qPrintable(QStringLiteral("tip at %1,%2 %3x%4")
                                                                   .arg(tip->x())
                                                                   .arg(tip->y())
                                                                   .arg(tip->width())
                                                                   .arg(tip->height())));
    const QFontMetrics metrics(tip->font());
    for (const QString& line : text.split(u'\n'))
        QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= tip->contentsRect().width(),
                 qPrintable(line));
    QToolTip::hideText();
}

QEL_VIEWER_TEST_MAIN(ToolTipTest)
#include "tst_tool_tip.moc"
