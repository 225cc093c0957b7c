/*
 * Remembers the active window and focused widget when built; when destroyed, closes leftover
 * popups, then reactivates that window and refocuses that widget if each still exists and is
 * visible.
 */
#include "framework/modal_scope.h"

#include <QApplication>

namespace qel::framework {

ModalScope::ModalScope()
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

ModalScope::~ModalScope() {
    // At most eight rounds, so a popup that stays active after close cannot keep the loop going.
    for (int left = 8; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            break;
        popup->close();
    }
    QWidget* const window = window_.data();
    if (window == nullptr || !window->isVisible())
        return;
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        window->activateWindow();
    }
    QWidget* const focus = focus_.data();
    if (focus != nullptr && focus->isVisible() && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace qel::framework
