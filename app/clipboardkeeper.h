#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// X11 keeps the clipboard in the program that copied: when Huevix 98 ends, a
// code it copied would be gone. Where no clipboard manager takes it over, the
// program hands it to huevix-clipboard, a small process beside the program
// file that serves just that text until another program copies.
namespace clipboardKeeper {

// The keeper program's name, looked up beside the program file.
inline const QString programName = QStringLiteral("huevix-clipboard");

// Whether to hand the clipboard over as the program ends: only while the
// program still owns it, and only where the keeper can take it, on an X
// display (XWayland included). The offscreen platform of the tests has an
// in-process clipboard that nobody else can read.
bool wanted(QStringView platformName, bool ownsClipboard, bool hasXDisplay);

// How a hand-over went.
enum class Outcome {
    Kept,    // the keeper owns the clipboard now
    Manager, // a clipboard manager runs; Qt hands the text to it at exit
    Failed,  // the keeper could not start or could not take the clipboard
};

// Starts the keeper at that path with the text and waits until it owns the
// clipboard (or says it need not). The keeper is fully detached: its own
// session, the root folder, no descriptor of ours, so a script that reads the
// program's output does not wait for it.
Outcome start(const QString &keeperPath, const QByteArray &utf8Text);

// Hands the clipboard's text over when wanted. Call after the event loop has
// ended, while the application (and with it the clipboard) still exists.
void handOver();

} // namespace clipboardKeeper
