#include "framework/screen_centring.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>

namespace qel::framework {

QPoint CentredPosition(QSize frameSize, const QRect& available) {
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameSize, available).topLeft();
}

ScreenCentring::ScreenCentring(QWidget& window) : QObject(&window), window_(window) {
    Centre();
    window.installEventFilter(this);
}

void ScreenCentring::Centre() {
    if (const QScreen* screen = window_.screen())
        window_.move(CentredPosition(window_.frameGeometry().size(), screen->availableGeometry()));
}

bool ScreenCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::ActivationChange:
        // The frame is known once it differs from the client area; centre once, then stop
        // watching, so that the user's own moves stand.
        if (window_.isVisible() && window_.frameGeometry() != window_.geometry()) {
            window_.removeEventFilter(this);
            Centre();
            deleteLater();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace qel::framework
