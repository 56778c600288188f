#include "app/statefile.h"

#include "colour/colour.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace {

// Far beyond any desktop, yet small enough to convert to pixels safely.
constexpr double positionLimit = 10'000'000;

QList<QByteArray> splitLines(const QByteArray &bytes, int wanted)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size && lines.size() < wanted) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.append(bytes.mid(start, end - start));
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::optional<double> readPosition(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // QByteArray::toDouble reads the C locale's form whatever the user's
    // locale, and accepts nothing but a number.
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > positionLimit)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SavedState> parseState(const QByteArray &bytes)
{
    const QList<QByteArray> lines = splitLines(bytes, 5);
    if (lines.size() < 5)
        return std::nullopt;
    SavedState state;
    QString *texts[] = {&state.red, &state.green, &state.blue};
    for (int i = 0; i < 3; ++i) {
        *texts[i] = QString::fromLocal8Bit(lines[i]);
        if (!readComponentNumber(*texts[i]))
            return std::nullopt;
    }
    const std::optional<double> left = readPosition(lines[3]);
    const std::optional<double> top = readPosition(lines[4]);
    if (!left || !top)
        return std::nullopt;
    state.left = *left;
    state.top = *top;
    return state;
}

QString positionText(double twips)
{
    // Positions are single-precision numbers in the file; the shortest fixed
    // form that reads back as the same number keeps 7020 as "7020".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(twips),
                                      std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QByteArray formatState(const SavedState &state)
{
    QByteArray bytes;
    for (const QString &line :
         {state.red, state.green, state.blue, positionText(state.left), positionText(state.top)}) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<SavedState> readStateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(stateFileSizeLimit + 1);
    if (bytes.size() > stateFileSizeLimit)
        return std::nullopt;
    return parseState(bytes);
}

bool writeStateFile(const QString &path, const SavedState &state)
{
    const QFileInfo info(path);
    // Replacing the file by a rename would get past its missing write
    // permission, and the superuser passes every access check: look at the
    // permission bits as well.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = formatState(state);
    // commit() does not see a write that fails while it flushes the buffer
    // (a disk that fills up takes part of the data and refuses the rest), and
    // would put the cut file in place: flush first and look.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
