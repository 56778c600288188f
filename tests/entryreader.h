#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// Reads desktop entries the way a launcher does, independently of the code
// that writes them, so that the tests see what a desktop would see.
namespace entryReader {

// The raw value of a key in the [Desktop Entry] group, or nothing.
inline std::optional<QString> rawValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return std::nullopt;
}

// The string-level escapes: \s, \n, \t, \r and \\.
inline std::optional<QString> unescapeString(const QString &value)
{
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\')) {
            plain += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u's':
            plain += QLatin1Char(' ');
            break;
        case u'n':
            plain += QLatin1Char('\n');
            break;
        case u't':
            plain += QLatin1Char('\t');
            break;
        case u'r':
            plain += QLatin1Char('\r');
            break;
        case u'\\':
            plain += QLatin1Char('\\');
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

// An Exec value undone by the Desktop Entry rules: string escapes first, then
// the quoting, then the field codes (only %% is expected here). Nothing when
// the value breaks a rule.
inline std::optional<QStringList> execArguments(const QString &value)
{
    const std::optional<QString> line = unescapeString(value);
    if (!line)
        return std::nullopt;
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line->size(); ++i) {
        const QChar c = line->at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (++i == line->size() || !QStringLiteral("\"`$\\").contains(line->at(i)))
                    return std::nullopt;
                current += line->at(i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments += current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c)) {
            return std::nullopt; // a reserved character outside quotes
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments += current;
    for (QString &argument : arguments) {
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != QLatin1Char('%')) {
                expanded += argument[i];
                continue;
            }
            if (++i == argument.size() || argument[i] != QLatin1Char('%'))
                return std::nullopt;
            expanded += QLatin1Char('%');
        }
        argument = expanded;
    }
    return arguments;
}

inline std::optional<QStringList> execArgumentsOf(const QString &path)
{
    const std::optional<QString> value = rawValue(path, QStringLiteral("Exec"));
    return value ? execArguments(*value) : std::nullopt;
}

inline QString validatorPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
}

// desktop-file-validate's complaints about a file, hints included; empty when
// it has none.
inline QString complaints(const QString &path)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(validatorPath(), {path});
    // It checks a few lines; a loaded machine still answers within seconds.
    if (!validator.waitForFinished(10000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(validator.readAll()).trimmed();
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : output;
    return output;
}

} // namespace entryReader
