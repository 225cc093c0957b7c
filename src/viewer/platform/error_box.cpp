#include "error_box.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QTextOption>

namespace qel::platform {

TErrorBox::TErrorBox(const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent) {
    setTextFormat(Qt::PlainText);
    // Selectable with the mouse (and then copied with Ctrl+C), as a message with a file name in it
    // should be; the label then lays its text out in a text document, whose wrapping can be set.
    // The focus stays on the OK button.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(text);
}

QLabel* TErrorBox::TextLabel() const {
    // Qt's name for the label of the message box's text.
    return findChild<QLabel*>(QStringLiteral("qt_msgbox_label"), Qt::FindDirectChildrenOnly);
}

bool TErrorBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    switch (event->type()) {
    case QEvent::Show:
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
}

} // namespace qel::platform
