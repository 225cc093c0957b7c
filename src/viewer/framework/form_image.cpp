#include "framework/form_image.h"

#include <QLayout>
#include <QMenuBar>

namespace qel::framework {

QRect ClientRect(const QMainWindow& form) {
    const QWidget* menu = form.menuWidget();
    const int top = menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    return {0, top, form.width(), form.height() - top};
}

QImage GetFormImage(QMainWindow& form) {
    // A control shown or hidden just before (the find bar) has its place only once the pending
    // layout is done; the picture shows the window as it is laid out next.
    if (QLayout* layout = form.layout())
        layout->activate();
    return form.grab(ClientRect(form)).toImage();
}

} // namespace qel::framework
