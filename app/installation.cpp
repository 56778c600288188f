/*
 * Works out where the program's files lie and words the messages about config.ini from the result.
 * places() takes its folders and its file test as arguments, and current() fills these in from the
 * running process. The installed flag it sets then picks the wording in loadFailedText() and
 * checkText(), which never look at the disk themselves.
 */
#include "app/installation.h"

#include "app/statefile.h"
#include "clipboard/clipboardkeeper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace installation {
namespace {

const QString programName = QStringLiteral("huevix");
const QString readmeName = QStringLiteral("readme.txt");

// The ".." is folded in the text alone, without following links: "/usr/bin", "../share/huevix" and
// "config.ini" give "/usr/share/huevix/config.ini". An empty relative part leaves a double slash,
// which cleanPath() merges.
QString below(const QString &folder, const QString &relative, const QString &name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + relative + QLatin1Char('/') + name);
}

} // namespace

Places places(const QString &programFolder, const QString &currentFolder, const QString &configHome,
              const std::function<bool(const QString &)> &isFile)
{
    const QString dataFolder = QStringLiteral(HUEVIX_BIN_TO_DATA);
    const QString shipped = below(programFolder, dataFolder, stateFileName);
    // The name alone would not do: a copy unpacked into some folder called "bin" has no shipped
    // file below the prefix and stays uninstalled. The file test runs only once the name matches.
    if (QDir(programFolder).dirName() == QLatin1String(HUEVIX_BIN_NAME) && isFile(shipped)) {
        return {true,
                below(configHome, programName, stateFileName),
                shipped,
                below(programFolder, dataFolder, readmeName),
                below(programFolder, QStringLiteral(HUEVIX_BIN_TO_LIBEXEC),
                      clipboardKeeper::programName),
                below(programFolder, QString(), programName)};
    }
    const QDir current(currentFolder);
    return {false,
            current.filePath(stateFileName),
            QString(),
            current.filePath(readmeName),
            QDir(programFolder).filePath(clipboardKeeper::programName),
            current.filePath(programName)};
}

Places current()
{
    // Needs the application object, which applicationDirPath() relies on. A link to a regular file
    // passes the test too.
    return places(QCoreApplication::applicationDirPath(), QDir::currentPath(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                  [](const QString &path) { return QFileInfo(path).isFile(); });
}

QString loadFailedText(const Places &places)
{
    if (!places.installed) {
        return QStringLiteral("CONFIG.INI not found or other possible loading error occured. "
                              "Please refer to readme.txt for this error.");
    }
    return QStringLiteral("CONFIG.INI not found or other possible loading error occured: %1. "
                          "Please refer to readme.txt for this error.")
        .arg(places.stateFile);
}

QString checkText(const Places &places, bool found)
{
    if (!places.installed) {
        return found ? QStringLiteral("CONFIG.INI found in current folder: ") + places.stateFile
                     : QStringLiteral("CONFIG.INI not found. Please refer to readme.txt on how "
                                      "to repair this error. WARNING: You will not be able to "
                                      "open Huevix without this config.ini file.");
    }
    // Both paths go into one arg() call, so a "%2" inside the first path is not taken for a
    // placeholder.
    return found ? QStringLiteral("CONFIG.INI found: ") + places.stateFile
                 : QStringLiteral("CONFIG.INI not found: %1. Huevix makes it again from %2 when "
                                  "it starts.")
                       .arg(places.stateFile, places.shippedState);
}

} // namespace installation
