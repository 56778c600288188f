/*
 * Checks how paths, messages and menu entries are chosen, without touching the disk. filesThere()
 * turns a list of names into a function that says whether a file exists, and the code under test
 * gets that function as an argument. The tables pair such made-up files with the result expected,
 * which inFolder() and underPrefix() build for the two kinds of layout.
 */
#include "app/installation.h"
#include "options/shortcuts.h"

#include <QSet>
#include <QtTest>

// Which files the program uses: the folder layout of a copy in its own folder,
// and an installation under a prefix.
class tst_installation : public QObject
{
    Q_OBJECT
private slots:
    void places_data();
    void places();
    void messagesNameTheFileUsed_data();
    void messagesNameTheFileUsed();
    void installedMenuEntry_data();
    void installedMenuEntry();
};

namespace {

// Handed to installation::places() and also used in underPrefix(), so the input and the expected
// result agree on it.
const QString configHome = QStringLiteral("/home/ann/.config");

// Names are compared as whole strings. A listed file does not make the folders above it exist, so
// a row has to list the exact path it wants found.
std::function<bool(const QString &)> filesThere(const QStringList &files)
{
    const QSet<QString> set(files.cbegin(), files.cend());
    // The set is copied into the function, which can therefore be used after the list it was made
    // from is gone.
    return [set](const QString &path) { return set.contains(path); };
}

// Expected result for a copy in its own folder. The fields are filled by position. Only the helper
// huevix-clipboard is looked up beside the program; the rest comes from the current folder, and
// there is no shipped state file to name.
installation::Places inFolder(const QString &programFolder, const QString &currentFolder)
{
    return {false,
            currentFolder + QStringLiteral("/config.ini"),
            QString(),
            currentFolder + QStringLiteral("/readme.txt"),
            programFolder + QStringLiteral("/huevix-clipboard"),
            currentFolder + QStringLiteral("/huevix")};
}

// Expected result for an installation. The state file is the user's own, below configHome, and the
// shipped one stays under the prefix. The current folder plays no part. The prefix has no slash at
// its end, as each piece added starts with one.
installation::Places underPrefix(const QString &prefix)
{
    return {true,
            configHome + QStringLiteral("/huevix/config.ini"),
            prefix + QStringLiteral("/share/huevix/config.ini"),
            prefix + QStringLiteral("/share/huevix/readme.txt"),
            prefix + QStringLiteral("/libexec/huevix/huevix-clipboard"),
            prefix + QStringLiteral("/bin/huevix")};
}

} // namespace

// The rows pin down one rule: the program counts as installed if its folder is named bin and
// share/huevix/config.ini is a file beside that folder. If either half is missing, it is a copy in
// its own folder.
void tst_installation::places_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("currentFolder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<installation::Places>("expected");

    // Taking "bin" off /usr/bin leaves /usr, and /usr/share/huevix/config.ini is there, so the
    // prefix is /usr.
    QTest::newRow("the package, started in the home folder")
        << "/usr/bin"
        << "/home/ann" << QStringList{"/usr/share/huevix/config.ini"}
        << underPrefix(QStringLiteral("/usr"));
    QTest::newRow("cmake --install under a prefix of one's own")
        << "/home/ann/.local/bin"
        << "/" << QStringList{"/home/ann/.local/share/huevix/config.ini"}
        << underPrefix(QStringLiteral("/home/ann/.local"));
    // A config.ini in the current folder does not turn an installation back
    // into a folder of its own.
    QTest::newRow("installed, a config.ini in the current folder")
        << "/opt/hx/bin"
        << "/srv/run" << QStringList{"/opt/hx/share/huevix/config.ini", "/srv/run/config.ini"}
        << underPrefix(QStringLiteral("/opt/hx"));
    QTest::newRow("the unpacked archive")
        << "/home/ann/Huevix 98"
        << "/home/ann/Huevix 98" << QStringList{"/home/ann/Huevix 98/config.ini"}
        << inFolder(QStringLiteral("/home/ann/Huevix 98"), QStringLiteral("/home/ann/Huevix 98"));
    // `make run` starts the build's program through a link in build/run.
    QTest::newRow("make run") << "/src/build"
                              << "/src/build/run" << QStringList{}
                              << inFolder(QStringLiteral("/src/build"),
                                          QStringLiteral("/src/build/run"));
    // The archive unpacked into ~/.local, beside a share folder that holds no
    // installation.
    QTest::newRow("an archive beside a share folder")
        << "/home/ann/.local/Huevix 98"
        << "/home/ann/.local/Huevix 98" << QStringList{"/home/ann/.local/share/huevix/readme.txt"}
        << inFolder(QStringLiteral("/home/ann/.local/Huevix 98"),
                    QStringLiteral("/home/ann/.local/Huevix 98"));
    // A folder named bin alone is not an installation: the shipped default
    // has to be there below it.
    QTest::newRow("a folder named bin without share/huevix")
        << "/home/ann/bin"
        << "/home/ann/bin" << QStringList{"/home/ann/share/config.ini"}
        << inFolder(QStringLiteral("/home/ann/bin"), QStringLiteral("/home/ann/bin"));
    // The shipped file is in the right place, but the folder is sbin, so this is not an
    // installation.
    QTest::newRow("share/huevix/config.ini above a folder not named bin")
        << "/opt/hx/sbin"
        << "/tmp" << QStringList{"/opt/hx/share/huevix/config.ini"}
        << inFolder(QStringLiteral("/opt/hx/sbin"), QStringLiteral("/tmp"));
    // Only a path below config.ini is listed, so config.ini itself is a folder here and does not
    // count as the shipped file.
    QTest::newRow("a folder named share/huevix/config.ini")
        << "/opt/hx/bin"
        << "/tmp" << QStringList{"/opt/hx/share/huevix/config.ini/x"}
        << inFolder(QStringLiteral("/opt/hx/bin"), QStringLiteral("/tmp"));
    // Taking "bin" off /bin leaves an empty prefix, which gives /share/huevix/config.ini. A prefix
    // of "/" would put two slashes at the front.
    QTest::newRow("the prefix is the root folder")
        << "/bin"
        << "/tmp" << QStringList{"/share/huevix/config.ini"} << underPrefix(QString());
}

void tst_installation::places()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, currentFolder);
    QFETCH(QStringList, files);
    QFETCH(installation::Places, expected);
    const installation::Places got =
        installation::places(programFolder, currentFolder, configHome, filesThere(files));
    // The fields are compared one by one so that a failure shows which path is wrong.
    QCOMPARE(got.installed, expected.installed);
    QCOMPARE(got.stateFile, expected.stateFile);
    QCOMPARE(got.shippedState, expected.shippedState);
    QCOMPARE(got.readme, expected.readme);
    QCOMPARE(got.keeper, expected.keeper);
    QCOMPARE(got.program, expected.program);
}

void tst_installation::messagesNameTheFileUsed_data()
{
    QTest::addColumn<installation::Places>("places");
    QTest::addColumn<QString>("loadFailed");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("notFound");

    // For a copy in its own folder, only the message for a file that was found gives the full
    // path.
    QTest::newRow("in its own folder")
        << inFolder(QStringLiteral("/srv/hx"), QStringLiteral("/srv/hx"))
        << "CONFIG.INI not found or other possible loading error occured. Please refer to "
           "readme.txt for this error."
        << "CONFIG.INI found in current folder: /srv/hx/config.ini"
        << "CONFIG.INI not found. Please refer to readme.txt on how to repair this error. "
           "WARNING: You will not be able to open Huevix without this config.ini file.";
    // All three messages name the state file in the user's folder. The last one also names the
    // shipped file that it is made again from.
    QTest::newRow("installed")
        << underPrefix(QStringLiteral("/usr"))
        << "CONFIG.INI not found or other possible loading error occured: "
           "/home/ann/.config/huevix/config.ini. Please refer to readme.txt for this error."
        << "CONFIG.INI found: /home/ann/.config/huevix/config.ini"
        << "CONFIG.INI not found: /home/ann/.config/huevix/config.ini. Huevix makes it again "
           "from /usr/share/huevix/config.ini when it starts.";
}

void tst_installation::messagesNameTheFileUsed()
{
    QFETCH(installation::Places, places);
    QFETCH(QString, loadFailed);
    QFETCH(QString, found);
    QFETCH(QString, notFound);
    QCOMPARE(installation::loadFailedText(places), loadFailed);
    // checkText() is told whether the file was found, so both answers can be checked for the same
    // places.
    QCOMPARE(installation::checkText(places, true), found);
    QCOMPARE(installation::checkText(places, false), notFound);
}

void tst_installation::installedMenuEntry_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("shown");

    // The entry sits in the last of the three folders searched, and in the next row in the first.
    // One hit anywhere in the list is enough.
    QTest::newRow("the package's entry")
        << true << QStringList{"/usr/share/applications/example.marvane.huevix.desktop"} << true;
    QTest::newRow("an entry in the user's applications folder")
        << true << QStringList{"/home/ann/.local/share/applications/example.marvane.huevix.desktop"}
        << true;
    // Installed under a prefix whose share folder the desktop does not read.
    QTest::newRow("installed, no entry in the menu's folders")
        << true << QStringList{"/opt/hx/share/applications/example.marvane.huevix.desktop"}
        << false;
    // The folder is right but the file name differs, and the name has to match exactly.
    QTest::newRow("another program's entry")
        << true << QStringList{"/usr/share/applications/huevix.desktop"} << false;
    // A copy in its own folder makes its own menu entries, whatever else is installed.
    QTest::newRow("a copy in its own folder beside the package")
        << false << QStringList{"/usr/share/applications/example.marvane.huevix.desktop"} << false;
}

void tst_installation::installedMenuEntry()
{
    QFETCH(bool, installed);
    QFETCH(QStringList, files);
    QFETCH(bool, shown);
    // The folders the menu is read from. /opt/hx/share/applications is not among them, so an entry
    // there must not count.
    const QStringList folders{QStringLiteral("/home/ann/.local/share/applications"),
                              QStringLiteral("/usr/local/share/applications"),
                              QStringLiteral("/usr/share/applications")};
    QCOMPARE(shortcuts::installedMenuEntryShown(installed, folders, filesThere(files)), shown);
}

// These tests work on strings alone and need no application object, so main() is made without one.
QTEST_APPLESS_MAIN(tst_installation)
#include "tst_installation.moc"
