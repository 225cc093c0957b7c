/*
 * Turns off What's This help across the whole application. An event filter on the application
 * object catches each What's This event before a widget can take it. The filter is installed when
 * the object is made and removed when it is destroyed.
 */
#include "framework/help_handler.h"

#include <QCoreApplication>
#include <QEvent>

namespace qel::framework {

THelpHandler::THelpHandler(QObject* parent) : QObject(parent) {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

THelpHandler::~THelpHandler() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool THelpHandler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::QueryWhatsThis: // no widget offers What's This help
    case QEvent::EnterWhatsThisMode:
    case QEvent::WhatsThis:
    case QEvent::WhatsThisClicked:
        // Ignored and also consumed, so no widget answers the query or enters What's This mode.
        event->ignore();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace qel::framework
