#include "app/frmMain.h"
#include "toolkit/windowlifetime.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    windowLifetime::takeOver();
    frmMain window;
    if (!window.loaded())
        return 1;
    windowLifetime::keepsProgramRunning(&window);
    window.show();
    return app.exec();
}
