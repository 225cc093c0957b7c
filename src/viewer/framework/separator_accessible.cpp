#include "framework/separator_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace qel::framework {

namespace {

class TSeparatorAccessible final : public QAccessibleWidget {
public:
    explicit TSeparatorAccessible(QWidget& separator)
        : QAccessibleWidget(&separator, QAccessible::Separator) {}

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->rect().isEmpty())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface* SeparatorFactory(const QString& key, QObject* object) {
    // Qt's own class for the line a separator action shows as in a tool bar.
    if (key != u"QToolBarSeparator" || !object->isWidgetType())
        return nullptr;
    return new TSeparatorAccessible(*static_cast<QWidget*>(object));
}

} // namespace

void InstallToolBarSeparatorAccessibility() {
    // QAccessible keeps a factory once, however often it is installed.
    QAccessible::installFactory(&SeparatorFactory);
}

} // namespace qel::framework
