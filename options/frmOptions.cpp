#include "options/frmOptions.h"

frmOptions::frmOptions(QWidget *mainWindow) : QDialog(nullptr), m_mainWindow(mainWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
}
