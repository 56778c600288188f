/*
 * Shows a modal text box, or hands the same arguments to a process-wide replacement handler when
 * one is set.
 */
#include "toolkit/messagebox.h"

#include <QMessageBox>

namespace messageBox {
namespace {
Handler &currentHandler()
{
    // Built on first use; empty until setHandler fills it.
    static Handler handler;
    return handler;
}
} // namespace

void show(QWidget *owner, const QString &text, const QString &title)
{
    if (const Handler &handler = currentHandler()) {
        handler(owner, text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

Handler setHandler(Handler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace messageBox
