#pragma once

#include "colour/colour.h"

#include <QString>
#include <QStringList>

struct xcb_connection_t;

// `huevix --pick`: one colour from the screen, its code on standard output,
// no window and no config.ini.
namespace pickCommand {

// Whether a display can be reached for what needs one ("Picking a colour
// from the screen", "The window"). Asked before the application exists: Qt
// aborts where it cannot open its display. An X server resets when its last
// client leaves and refuses new ones meanwhile, and on a display that has just
// come up the check's connection may be the only one: it stays open while the
// check lives, so that the application's own connection comes first.
class DisplayCheck
{
public:
    DisplayCheck(const QStringList &arguments, const QString &need);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    // Why no display can be reached, in one line, or an empty text.
    const QString &problem() const { return m_problem; }
    // What problem() would say had none of the displays answered, for a start
    // whose own connection fails all the same. Empty where a platform Qt
    // tries says for itself why it cannot start.
    const QString &lostProblem() const { return m_lostProblem; }

private:
    xcb_connection_t *m_connection = nullptr;
    QString m_problem;
    QString m_lostProblem;
};

// Picks one colour and prints its code as the Edit menu copies it; gives the
// exit status (see pickStatus). A signal that ends the session cancels.
int run(CodeFormat format);

} // namespace pickCommand
