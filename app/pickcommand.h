#pragma once

#include "colour/colour.h"

#include <QString>
#include <QStringList>

// `huevix --pick`: one colour from the screen, its code on standard output,
// no window and no config.ini.
namespace pickCommand {

// Why no display can be reached for what needs one ("Picking a colour from
// the screen", "The window"), in one line, or an empty text. Asked before the
// application exists: Qt aborts where it cannot open its display.
QString displayProblem(const QStringList &arguments, const QString &need);

// What displayProblem says when none of the displays answers, asked without
// trying them: for a start whose own connection failed after the check found
// a display (an X server resets as its last client leaves, and the check's
// connection may have been its only one). Empty where a platform Qt tries
// says for itself why it cannot start.
QString lostDisplayProblem(const QStringList &arguments, const QString &need);

// Picks one colour and prints its code as the Edit menu copies it; gives the
// exit status (see pickStatus). A signal that ends the session cancels.
int run(CodeFormat format);

} // namespace pickCommand
