#include "framework/error_box.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace qel::framework {

namespace {
const QString kTextAreaName = QStringLiteral("qel_msgbox_text_area");
// Room for the label's text document's own margins and rounding.
constexpr int kTextSlack = 8;
} // namespace

TErrorBox::TErrorBox(const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent) {
    setTextFormat(Qt::PlainText);
    // Selectable with the mouse (and then copied with Ctrl+C), as a message with a file name in it
    // should be; the label then lays its text out in a text document, whose wrapping can be set.
    // The focus stays on the OK button.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(text);
    // The text lies in an area of its own, which scrolls when the text is too long for the
    // screen (WrapLongWords sets its size).
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QLabel* label = TextLabel();
    const int at = grid != nullptr && label != nullptr ? grid->indexOf(label) : -1;
    if (at >= 0) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        auto* area = new QScrollArea(this);
        area->setObjectName(kTextAreaName);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        // As wide as the area, whatever width the label would ask for itself.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        // Clear of the text, as the box's own background.
        area->viewport()->setAutoFillBackground(false);
        grid->removeWidget(label);
        area->setWidget(label);
        grid->addWidget(area, row, column, rows, columns);
    }
    // The stop icon, as a screen reader names it; Qt leaves it unnamed. Qt's name for its label.
    if (auto* icon = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(QStringLiteral("Error"));
}

QLabel* TErrorBox::TextLabel() const {
    // Qt's name for the label of the message box's text, which may lie in a scrolling area.
    return findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

bool TErrorBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // Qt makes the button panel a focus proxy of its default button, so that the panel too
        // says it has the focus; only the button has it.
        if (auto* buttons = findChild<QDialogButtonBox*>())
            buttons->setFocusProxy(nullptr);
        WrapLongWords();
        break;
    case QEvent::Resize:
        KeepOnScreen();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
    case QEvent::LayoutRequest:
        WrapLongWords();
        break;
    default:
        break;
    }
    return handled;
}

void TErrorBox::KeepOnScreen() {
    // Qt places the box before it takes its final size; once it has that size, it is placed
    // again as Qt places a dialog: over its parent, within the screen.
    if (isVisible())
        adjustPosition(parentWidget());
}

void TErrorBox::WrapLongWords() {
    QLabel* label = TextLabel();
    auto* document = label != nullptr ? label->findChild<QTextDocument*>() : nullptr;
    auto* area = findChild<QScrollArea*>(kTextAreaName);
    if (document == nullptr || area == nullptr)
        return;
    // Have the label lay its text out first, so that it does not set its own wrapping again.
    (void)label->heightForWidth(label->width());
    QTextOption option = document->defaultTextOption();
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document->setDefaultTextOption(option);
    }
    // The text's width: its longest line, at most half the screen's width. Its height: that of
    // its lines at that width, at most half the screen's height, with a scroll bar beside the
    // text when it needs more. Measured on a document of its own, whatever state Qt's layout of
    // the box has left the label in; the box, which fixes its own size from what its layout
    // needs, then holds the text's area.
    const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QSize room =
        shownOn != nullptr ? shownOn->availableGeometry().size() / 2 : QSize(640, 400);
    QTextDocument measure;
    measure.setDefaultFont(label->font());
    measure.setDocumentMargin(document->documentMargin());
    measure.setDefaultTextOption(option);
    measure.setPlainText(label->text());
    const QMargins margins = label->contentsMargins();
    const int across = margins.left() + margins.right() + 2 * label->margin() +
                       std::max(0, label->indent()) + kTextSlack;
    const int down = margins.top() + margins.bottom() + 2 * label->margin();
    const int width = std::clamp(static_cast<int>(std::ceil(measure.idealWidth())) + across, 1,
                                 std::max(1, room.width()));
    measure.setTextWidth(width - across);
    const int height = static_cast<int>(std::ceil(measure.size().height())) + down;
    const bool scrolls = height > room.height();
    if (label->minimumHeight() != height)
        label->setMinimumHeight(height);
    area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int scrollBar = scrolls ? area->verticalScrollBar()->sizeHint().width() : 0;
    const QSize size(width + scrollBar, std::min(height, room.height()));
    if (area->minimumSize() != size || area->maximumSize() != size)
        area->setFixedSize(size);
}

} // namespace qel::framework
