#include "readme/frmTextEd.h"

frmTextEd::frmTextEd()
{
    setAttribute(Qt::WA_DeleteOnClose);
}
