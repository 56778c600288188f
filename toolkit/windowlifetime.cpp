#include "toolkit/windowlifetime.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace windowLifetime {
namespace {

bool &managed()
{
    static bool flag = false;
    return flag;
}

std::vector<QPointer<QWidget>> &windows()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// Entries of deleted widgets are null and go first, so that the visibility test can dereference
// the rest. An empty list quits too.
void quitIfNoneVisible()
{
    auto &list = windows();
    std::erase_if(list, [](const QPointer<QWidget> &w) { return w.isNull(); });
    const bool anyOpen = std::any_of(list.begin(), list.end(),
                                     [](const QPointer<QWidget> &w) { return w->isVisible(); });
    if (!anyOpen)
        QCoreApplication::quit();
}

class CloseWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    // The zero timer puts the check off until control returns to the event loop, so code that
    // hides one window and then shows another does not quit in between.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Minimising also hides a window on some platforms; only a hide that
        // follows a close counts.
        if (event->type() == QEvent::Hide && !static_cast<QWidget *>(watched)->isMinimized())
            QTimer::singleShot(0, qApp, quitIfNoneVisible);
        return false;
    }
};

CloseWatcher *watcher()
{
    static CloseWatcher *instance = new CloseWatcher(qApp);
    return instance;
}

} // namespace

void takeOver()
{
    managed() = true;
    QApplication::setQuitOnLastWindowClosed(false);
}

void keepsProgramRunning(QWidget *window)
{
    // Without takeOver (in the tests) Qt's own rule stands and nothing quits.
    if (!managed())
        return;
    windows().emplace_back(window);
    window->installEventFilter(watcher());
    // By the time the queued check runs, the deleted window's QPointer is null and its entry is
    // dropped.
    QObject::connect(window, &QObject::destroyed, qApp,
                     [] { QTimer::singleShot(0, qApp, quitIfNoneVisible); });
}

void detachControls(QWidget *window)
{
    for (QObject *control : window->findChildren<QObject *>())
        QObject::disconnect(control, nullptr, window, nullptr);
}

void bringUp(QWidget *window)
{
    // A window shown now is on top already. Raised as well, it would ask the
    // window manager to restack a window it is still mapping, and weston 14's
    // desktop shell crashes on a restack that comes before it has taken the
    // window's surface (the whole session goes with it).
    if (window->isVisible())
        window->raise();
    else
        window->show();
    window->activateWindow();
}

} // namespace windowLifetime
