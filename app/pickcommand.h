#pragma once

#include "colour/colour.h"

#include <QString>
#include <QStringList>

// `huevix --pick`: one colour from the screen, its code on standard output,
// no window and no config.ini.
namespace pickCommand {

// Why picking cannot even begin (no display to connect to), or an empty text.
// Asked before the application exists: Qt would abort without a display.
QString displayProblem(const QStringList &arguments);

// Picks one colour and prints its code as the Edit menu copies it; gives the
// exit status (see pickStatus). A signal that ends the session cancels.
int run(CodeFormat format);

} // namespace pickCommand
