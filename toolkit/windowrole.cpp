#include "toolkit/windowrole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Asked for every class of an object from the most derived one up, so a
// dialog or main window is answered by Qt's own interfaces before its
// QWidget base is reached.
QAccessibleInterface *plainWidgetWindow(const QString &className, QObject *object)
{
    if (className != QLatin1String("QWidget") || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

namespace windowRole {

void presentPlainWidgetsAsWindows()
{
    static const bool installed = [] {
        QAccessible::installFactory(plainWidgetWindow);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace windowRole
