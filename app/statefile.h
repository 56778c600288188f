#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// config.ini: five lines, the red, green and blue field texts and the main
// window's left and top edge in twips, each line ended by CR LF.
struct SavedState
{
    QString red;
    QString green;
    QString blue;
    double left = 0;
    double top = 0;

    bool operator==(const SavedState &) const = default;
};

// The file's name in the folder it is looked up in.
inline const QString stateFileName = QStringLiteral("config.ini");

// A state file is a few dozen bytes; anything much larger is not one, and is
// refused before it is read whole.
constexpr qint64 stateFileSizeLimit = 64 * 1024;

// Reads the file's bytes. Lines may end in CR LF, LF or CR alone, so that a
// file edited on Linux loads too. Fails when there are fewer than five lines,
// a component text is not a non-negative number, or a position is not a
// finite number of ordinary size. Lines after the fifth are ignored.
std::optional<SavedState> parseState(const QByteArray &bytes);

// The five lines with CR LF, positions in their shortest decimal form.
QByteArray formatState(const SavedState &state);

// Reads and parses the file; fails on a missing, unreadable or oversized one.
std::optional<SavedState> readStateFile(const QString &path);

// Writes the file so that it is complete or unchanged, never cut short: the
// new text goes into a temporary file beside it, which then replaces the old
// one. A file without write permission is left as it is. False on failure.
bool writeStateFile(const QString &path, const SavedState &state);

// A window position in twips as the file holds it: "7020", "7020.5".
QString positionText(double twips);
