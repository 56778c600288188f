#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// X11 keeps the clipboard in the program that copied: when Huevix 98 ends, a
// code it copied would be gone, and on Wayland a program's copy goes with it
// too. As the program ends still owning the clipboard, it hands the text to
// huevix-clipboard, a small process of the program's own that serves just
// that text until another program copies (and that asks a clipboard manager
// to take it over, where one runs).
namespace clipboardKeeper {

// The keeper program's name, looked up beside the program file, or where an
// installation keeps its helper programs (installation::Places).
inline const QString programName = QStringLiteral("huevix-clipboard");

// The keeper's command line as the program ends, or nothing when there is
// nothing to hand over: only while the program still owns the clipboard, and
// only on X (XWayland included) or Wayland, whose clipboards other programs
// read; the keeper learns the rest (an X display, a Wayland session) from the
// environment. The offscreen platform of the tests has an in-process
// clipboard that nobody else can read.
QStringList arguments(QStringView platformName, bool ownsClipboard);

// How a hand-over went.
enum class Outcome {
    Kept,   // the keeper has the text (and owns the X clipboard, for a program on X)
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
// serves no request while it waits). The keeper is the program at keeperPath.
// Call after the event loop has ended, while the application (and with it the
// clipboard) still exists.
void handOver(const QString &keeperPath);

} // namespace clipboardKeeper
