/*
 * Builds the text of desktop entries and menu merge files as strings and leaves the writing to its
 * callers. Each entry starts from the shared header and adds its keys through line(), which
 * expects values that are already escaped. Exec values pass through two layers, quoteArgument()
 * for each argument and then escapeString() for the joined result. The builders do not call
 * representable(), so callers have to test their text first.
 */
#include "shell/desktopentry.h"

#include <QDir>

namespace desktopEntry {
namespace {

// Debian 12's desktop-file-validate knows the keys of 1.4 but not yet the
// Version value 1.5; nothing written here needs 1.5.
const QString header = QStringLiteral("[Desktop Entry]\nVersion=1.4\n");

// A raw newline in the value would end the line early and start another key.
QString line(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + value + QLatin1Char('\n');
}

} // namespace

bool representable(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // These three lie below 0x20 but have escapes in escapeString(), so they must pass before
        // the range test.
        if (u == u'\t' || u == u'\n' || u == u'\r')
            continue;
        if (u < 0x20 || u == 0x7F || u == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

QString escapeString(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        // Without this, a name holding a backslash followed by the letter n would read back as a
        // newline.
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString quoteArgument(const QString &argument)
{
    // Quoting every argument means spaces need no case of their own, and an empty argument still
    // shows as a pair of quotes.
    QString quoted(QLatin1Char('"'));
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case u'"':
        case u'`':
        case u'$':
        case u'\\':
            quoted += QLatin1Char('\\');
            quoted += c;
            break;
        // A percent sign is doubled, not given a backslash: 100%.txt becomes "100%%.txt".
        case u'%':
            quoted += QLatin1String("%%");
            break;
        default:
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString execValue(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted += quoteArgument(argument);
    // The order matters, because a reader undoes the string escapes first and the quoting second.
    // A $ becomes \$ in the quoting and \\$ here, and a single backslash ends up as four.
    return escapeString(quoted.join(QLatin1Char(' ')));
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Position 0 means the parent is the root, and -1 means there is no slash; both give "/". For
    // /opt/app/run the result is /opt/app.
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString fileName(const QString &name)
{
    return name + QStringLiteral(".desktop");
}

QString entryPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(fileName(name));
}

QString installedProgramEntry(const QString &name, const QString &program, const QString &icon)
{
    // The program goes in as a list of one, so a space in its path stays inside a single argument.
    return header + line(QStringLiteral("Type"), QStringLiteral("Application")) +
           line(QStringLiteral("Name"), escapeString(name)) +
           line(QStringLiteral("Icon"), escapeString(icon)) +
           line(QStringLiteral("Exec"), execValue({program})) +
           line(QStringLiteral("Terminal"), QStringLiteral("false"));
}

// Path can simply be added at the end because [Desktop Entry] is the only group in the text and is
// still the current one.
QString programEntry(const QString &name, const QString &program, const QString &icon)
{
    // The program finds its config.ini through the current folder, so it has
    // to start in the folder that holds it.
    return installedProgramEntry(name, program, icon) +
           line(QStringLiteral("Path"), escapeString(folderOf(program)));
}

QString documentEntry(const QString &name, const QString &document, const QString &icon)
{
    // Type=Link would say this directly, but GNOME ignores link entries.
    return header + line(QStringLiteral("Type"), QStringLiteral("Application")) +
           line(QStringLiteral("Name"), escapeString(name)) +
           line(QStringLiteral("Icon"), escapeString(icon)) +
           line(QStringLiteral("Exec"), execValue({QStringLiteral("xdg-open"), document})) +
           line(QStringLiteral("Terminal"), QStringLiteral("false"));
}

// There is no Exec key, since this entry only describes a submenu; menuMergeFile() refers to the
// file that holds it.
QString directoryEntry(const QString &name, const QString &icon)
{
    return header + line(QStringLiteral("Type"), QStringLiteral("Directory")) +
           line(QStringLiteral("Name"), escapeString(name)) +
           line(QStringLiteral("Icon"), escapeString(icon));
}

QString menuMergeFile(const QString &menuName, const QString &directoryFile,
                      const QStringList &desktopFileIds)
{
    QString text =
        QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                       "<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n");
    // Each value gets its own arg() call, so a "%1" inside a name is not filled by a later value.
    // Escaping keeps & and < in a name from breaking the XML.
    text += QStringLiteral("    <Name>%1</Name>\n").arg(menuName.toHtmlEscaped());
    text += QStringLiteral("    <Directory>%1</Directory>\n").arg(directoryFile.toHtmlEscaped());
    text += QStringLiteral("    <Include>\n");
    // The IDs must have the form desktopFileId() gives, or the menu will not find the entries.
    for (const QString &id : desktopFileIds)
        text += QStringLiteral("      <Filename>%1</Filename>\n").arg(id.toHtmlEscaped());
    text += QStringLiteral("    </Include>\n  </Menu>\n</Menu>\n");
    return text;
}

QString desktopFileId(const QString &applicationsFolder, const QString &entryPath)
{
    // With /usr/share/applications as the folder, games/chess.desktop below it becomes
    // games-chess.desktop. The entry has to lie below the folder, or the relative path would begin
    // with "..".
    return QDir(applicationsFolder)
        .relativeFilePath(entryPath)
        .replace(QLatin1Char('/'), QLatin1Char('-'));
}

} // namespace desktopEntry
