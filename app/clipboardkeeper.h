#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// X11 keeps the clipboard in the program that copied: when Huevix 98 ends, a
// code it copied would be gone, and on Wayland a program's copy goes with it
// too. As the program ends still owning the clipboard, it hands the text to
// huevix-clipboard, a small process beside the program file that serves just
// that text until another program copies (and that asks a clipboard manager
// to take it over, where one runs).
namespace clipboardKeeper {

// The keeper program's name, looked up beside the program file.
inline const QString programName = QStringLiteral("huevix-clipboard");

// What the keeper takes over: the X clipboard, the Wayland selection, or both.
struct Selections
{
    bool x11 = false;
    bool wayland = false;
    bool any() const { return x11 || wayland; }
    bool operator==(const Selections &) const = default;
};

// What to hand over as the program ends: nothing unless the program still
// owns the clipboard. On X (XWayland included) the X clipboard, and in a
// Wayland session the Wayland selection too, which Wayland programs read; on
// Wayland itself only the Wayland selection. The offscreen platform of the
// tests has an in-process clipboard that nobody else can read.
Selections wanted(QStringView platformName, bool ownsClipboard, bool hasXDisplay,
                  bool hasWaylandDisplay);

// The keeper's command line for those selections.
QStringList arguments(Selections selections);

// How a hand-over went.
enum class Outcome {
    Kept,   // the keeper has the text (and owns the X clipboard, if it was asked to)
    Failed, // the keeper could not start or could not take the clipboard
};

// Starts the keeper at that path with those arguments and the text, and waits
// until it says it has it. The keeper is fully detached: its own session, the
// root folder, no descriptor of ours, so a script that reads the program's
// output does not wait for it.
Outcome start(const QString &keeperPath, const QStringList &arguments, const QByteArray &utf8Text);

// Hands the clipboard's text over when wanted, and gives up what Qt would
// otherwise hand to a clipboard manager itself: Qt's own hand-over blocks the
// end of the program up to 5 s where a manager does not answer at once (it
// serves no request while it waits). Call after the event loop has ended,
// while the application (and with it the clipboard) still exists.
void handOver();

} // namespace clipboardKeeper
