#include "error_box.h"

#include <QDialogButtonBox>
#include <QEvent>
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

namespace qel::platform {

namespace {
const QString kTextAreaName = QStringLiteral("qel_msgbox_text_area");
} // namespace

TErrorBox::TErrorBox(const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent) {
    setTextFormat(Qt::PlainText);
    // Selectable with the mouse (and then copied with Ctrl+C), as a message with a file name in it
    // should be; the label then lays its text out in a text document, whose wrapping can be set.
    // The focus stays on the OK button.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(text);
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

void TErrorBox::WrapLongWords() {
    QLabel* label = TextLabel();
    auto* document = label != nullptr ? label->findChild<QTextDocument*>() : nullptr;
    if (document == nullptr)
        return;
    // Have the label lay its text out first, so that it does not set its own wrapping again.
    (void)label->heightForWidth(label->width());
    QTextOption option = document->defaultTextOption();
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document->setDefaultTextOption(option);
    }
    // The label's least height is that of its lines; the box, which fixes its own size from
    // what its layout needs, then grows to hold them.
    const int needed = label->heightForWidth(label->width());
    if (needed > 0 && label->minimumHeight() != needed)
        label->setMinimumHeight(needed);
    ScrollLongText(*label, needed);
}

int TErrorBox::TextRoom() const {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr)
        shownOn = QGuiApplication::primaryScreen();
    return shownOn != nullptr ? shownOn->availableGeometry().height() / 2 : 400;
}

void TErrorBox::ScrollLongText(QLabel& label, int textHeight) {
    auto* area = findChild<QScrollArea*>(kTextAreaName);
    if (area == nullptr) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const int at = grid != nullptr ? grid->indexOf(&label) : -1;
        if (at < 0 || textHeight <= TextRoom())
            return;
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        area = new QScrollArea(this);
        area->setObjectName(kTextAreaName);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setWidgetResizable(true);
        // As wide as the text was, and the scroll bar beside it.
        area->setMinimumWidth(label.width() + area->verticalScrollBar()->sizeHint().width());
        grid->removeWidget(&label);
        area->setWidget(&label);
        grid->addWidget(area, row, column, rows, columns);
        label.show();
    }
    area->setFixedHeight(std::min(textHeight, TextRoom()));
}

} // namespace qel::platform
