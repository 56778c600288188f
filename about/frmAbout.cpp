#include "about/frmAbout.h"

frmAbout::frmAbout()
{
    setAttribute(Qt::WA_DeleteOnClose);
}
