#include "app/clipboardkeeper.h"
#include "app/frmMain.h"
#include "app/platform.h"
#include "toolkit/windowlifetime.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::choose(argc, argv);
    QApplication app(argc, argv);
    windowLifetime::takeOver();
    frmMain window;
    if (!window.loaded())
        return 1;
    windowLifetime::keepsProgramRunning(&window);
    window.show();
    const int status = app.exec();
    clipboardKeeper::handOver();
    return status;
}
