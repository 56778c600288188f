/*
 * Has shortcuts, menu files and entry paths made by the desktopEntry, shell and installation
 * functions, then reads them back to see that each path comes through unchanged. One table of
 * awkward folder names serves two tests: writtenEntries reads the files with entryReader and the
 * validator, while launchedAsDesktopWould lets gio start what they name. programEntryLines keeps a
 * table of its own, because it also pins the exact escaped text. Folders from makeFolder stay on
 * disk as long as the test object holds their handles, so child processes find them too. Checks
 * that need desktop-file-validate or gio are skipped when the tool is not found.
 */
#include "entryreader.h"
#include "testhome.h"

#include "app/installation.h"
#include "options/shortcuts.h"
#include "shell/desktopentry.h"
#include "shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// For gio to start a program, and for that program, a shell script, to run:
// milliseconds when all is well, and a loaded machine still within seconds.
constexpr int launchDeadlineMs = 10000;

} // namespace

// Desktop entries must start exactly the program in the folder they name,
// whatever that folder is called, and pass the desktop's own validator.
class TestDesktopEntry : public QObject
{
    Q_OBJECT
public:
    explicit TestDesktopEntry(const QString &home) : m_home(home) {}

private slots:
    void filesInAFolder_data();
    void filesInAFolder();
    void programEntryLines_data();
    void programEntryLines();
    void writtenEntries_data();
    void writtenEntries();
    void launchedAsDesktopWould_data();
    void launchedAsDesktopWould();
    void unrepresentableTargetWritesNothing_data();
    void unrepresentableTargetWritesNothing();
    void desktopFileIds_data();
    void desktopFileIds();
    void submenuFiles();

private:
    static void awkwardFolderNames();
    // A fresh folder of that name, inside a fresh temporary folder.
    QString makeFolder(const QString &name);

    // launchedAsDesktopWould puts its records below this folder, so the path of a record never
    // contains the awkward folder name under test.
    QString m_home;
    // Keeps the temporary folders alive: a QTemporaryDir removes its folder when it is destroyed,
    // so a handle local to makeFolder would delete the folder on return. The pointers are shared
    // because QList copies its elements and QTemporaryDir cannot be copied.
    QList<std::shared_ptr<QTemporaryDir>> m_dirs;
};

// Fills the single column that writtenEntries and launchedAsDesktopWould fetch as "folder". The
// names use characters that mean something to a shell, to Exec quoting, to % field codes or to the
// string escapes of the file. A slash cannot be tried, since it would make two folders of one
// name.
void TestDesktopEntry::awkwardFolderNames()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("Huevix");
    QTest::newRow("blanks") << QStringLiteral("My Colour Tools");
    QTest::newRow("double quotes") << QStringLiteral(R"(say "hi")");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("dollar") << QStringLiteral("$HOME");
    QTest::newRow("backtick") << QStringLiteral("`id`");
    QTest::newRow("percent") << QStringLiteral("100%");
    QTest::newRow("field code") << QStringLiteral("%f");
    QTest::newRow("backslash") << QStringLiteral(R"(back\slash)");
    QTest::newRow("non-ASCII") << QStringLiteral("Farbwähler ☺");
    // Not a raw string, unlike the backslash row: the name holds a real line feed, and the tab row
    // a real tab.
    QTest::newRow("newline") << QStringLiteral("two\nlines");
    QTest::newRow("tab") << QStringLiteral("tab\there");
    // A raw string again, so \f is a backslash and the letter f, not a form feed.
    QTest::newRow("all at once") << QStringLiteral(R"(a "b" $c `d` %e \f 'g')");
}

// The temporary folder gets a random name from Qt, so the wanted name goes one level below it. An
// empty result means that the folder could not be made; a caller that depends on the folder has to
// check for that.
QString TestDesktopEntry::makeFolder(const QString &name)
{
    auto dir = std::make_shared<QTemporaryDir>();
    m_dirs.append(dir);
    const QString folder = dir->path() + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

// The expected lines are written out by hand, so that a mistake shared by the writer and
// entryReader cannot cancel itself out. Exec carries two levels of escaping, Path only the string
// escapes.
void TestDesktopEntry::programEntryLines_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("execLine");
    QTest::addColumn<QString>("pathLine");

    // The file holds a second level of backslashes: the string escapes are
    // undone before the quoting.
    QTest::newRow("plain") << QStringLiteral("Huevix")
                           << QStringLiteral(R"(Exec="/srv/apps/Huevix/huevix")")
                           << QStringLiteral("Path=/srv/apps/Huevix");
    QTest::newRow("blanks") << QStringLiteral("My Colour Tools")
                            << QStringLiteral(R"(Exec="/srv/apps/My Colour Tools/huevix")")
                            << QStringLiteral("Path=/srv/apps/My Colour Tools");
    // Quoting turns " into \", and the string level then doubles that backslash, which gives \\"
    // in the file. Path is not quoted, so its quotes stay bare.
    QTest::newRow("double quotes") << QStringLiteral(R"(say "hi")")
                                   << QStringLiteral(R"(Exec="/srv/apps/say \\"hi\\"/huevix")")
                                   << QStringLiteral(R"(Path=/srv/apps/say "hi")");
    QTest::newRow("single quote") << QStringLiteral("it's")
                                  << QStringLiteral(R"(Exec="/srv/apps/it's/huevix")")
                                  << QStringLiteral("Path=/srv/apps/it's");
    QTest::newRow("dollar") << QStringLiteral("$HOME")
                            << QStringLiteral(R"(Exec="/srv/apps/\\$HOME/huevix")")
                            << QStringLiteral("Path=/srv/apps/$HOME");
    QTest::newRow("backtick") << QStringLiteral("`id`")
                              << QStringLiteral(R"(Exec="/srv/apps/\\`id\\`/huevix")")
                              << QStringLiteral("Path=/srv/apps/`id`");
    // A % starts a field code in Exec and must be doubled there. Path knows no field codes and
    // keeps the single one.
    QTest::newRow("percent") << QStringLiteral("100%")
                             << QStringLiteral(R"(Exec="/srv/apps/100%%/huevix")")
                             << QStringLiteral("Path=/srv/apps/100%");
    QTest::newRow("field code") << QStringLiteral("%f")
                                << QStringLiteral(R"(Exec="/srv/apps/%%f/huevix")")
                                << QStringLiteral("Path=/srv/apps/%f");
    // One backslash becomes two by quoting and four by the string escapes in Exec; in Path the
    // string level alone makes two.
    QTest::newRow("backslash") << QStringLiteral(R"(back\slash)")
                               << QStringLiteral(R"(Exec="/srv/apps/back\\\\slash/huevix")")
                               << QStringLiteral(R"(Path=/srv/apps/back\\slash)");
    QTest::newRow("non-ASCII") << QStringLiteral("Farbwähler ☺")
                               << QStringLiteral(R"(Exec="/srv/apps/Farbwähler ☺/huevix")")
                               << QStringLiteral("Path=/srv/apps/Farbwähler ☺");
    // The expected texts are raw, so \n is two characters here. A real line feed would end the
    // line in the file. Quoting leaves it alone and only the string level escapes it, hence one
    // backslash even in Exec.
    QTest::newRow("newline") << QStringLiteral("two\nlines")
                             << QStringLiteral(R"(Exec="/srv/apps/two\nlines/huevix")")
                             << QStringLiteral(R"(Path=/srv/apps/two\nlines)");
    QTest::newRow("tab") << QStringLiteral("tab\there")
                         << QStringLiteral(R"(Exec="/srv/apps/tab\there/huevix")")
                         << QStringLiteral(R"(Path=/srv/apps/tab\there)");
}

void TestDesktopEntry::programEntryLines()
{
    QFETCH(QString, folder);
    QFETCH(QString, execLine);
    QFETCH(QString, pathLine);

    const QString program = QStringLiteral("/srv/apps/") + folder + QStringLiteral("/huevix");
    // A line feed that went into the entry unescaped would break its line in two here, and neither
    // half would match the expected line.
    const QStringList lines = desktopEntry::programEntry(QStringLiteral("Huevix 98"), program,
                                                         QStringLiteral("huevix-98"))
                                  .split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(pathLine), qPrintable(lines.join(QLatin1Char('\n'))));

    // Decodes the text from the table, which was just found among the produced lines. So the row
    // is checked as well: its escapes must lead back to the program path as one single argument.
    const std::optional<QStringList> arguments =
        entryReader::execArguments(execLine.mid(QStringLiteral("Exec=").size()));
    QVERIFY(arguments);
    QCOMPARE(*arguments, QStringList{program});
    QCOMPARE(entryReader::unescapeString(pathLine.mid(QStringLiteral("Path=").size())),
             QStringLiteral("/srv/apps/") + folder);
}

void TestDesktopEntry::writtenEntries_data()
{
    awkwardFolderNames();
}

void TestDesktopEntry::writtenEntries()
{
    QFETCH(QString, folder);
    if (entryReader::validatorPath().isEmpty())
        QSKIP("desktop-file-validate is missing: scripts/install-deps installs it");

    const QString run = makeFolder(folder);
    QVERIFY(!run.isEmpty());
    const QString program = run + QStringLiteral("/huevix");
    const QString readme = run + QStringLiteral("/readme.txt");
    // The entries go into a second folder with a plain name, so the awkward name matters only
    // inside the files. Neither huevix nor readme.txt is created: what counts is what the entries
    // say about them.
    const QString entries = makeFolder(QStringLiteral("Huevix 98"));
    shell::createShortcut(entries, QStringLiteral("Huevix 98"), program,
                          shell::ShortcutKind::Program, QStringLiteral("huevix-98"));
    shell::createShortcut(entries, QStringLiteral("Readme"), readme, shell::ShortcutKind::Document,
                          QStringLiteral("huevix-98-readme"));

    const QString programEntry = entries + QStringLiteral("/Huevix 98.desktop");
    const QString readmeEntry = entries + QStringLiteral("/Readme.desktop");
    for (const QString &entry : {programEntry, readmeEntry}) {
        QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
        QCOMPARE(entryReader::complaints(entry), QString());
        // The entry itself needs the executable bit, not just its target: several file managers
        // ask for it before they start a desktop file.
        QVERIFY(QFileInfo(entry).isExecutable());
    }

    // Exactly one argument must come out. A blank or a quote that was not escaped properly would
    // split the path or change it.
    QCOMPARE(entryReader::execArgumentsOf(programEntry), QStringList{program});
    const std::optional<QString> path = entryReader::rawValue(programEntry, QStringLiteral("Path"));
    QVERIFY(path);
    QCOMPARE(entryReader::unescapeString(*path), run);
    QCOMPARE(entryReader::execArgumentsOf(readmeEntry),
             (QStringList{QStringLiteral("xdg-open"), readme}));
}

void TestDesktopEntry::launchedAsDesktopWould_data()
{
    awkwardFolderNames();
}

// Goes all the way through GLib's own parser instead of entryReader. A shell script takes the
// place of the program, gio starts it from the written entry, and the script's record tells which
// path and which working folder it really got.
void TestDesktopEntry::launchedAsDesktopWould()
{
    QFETCH(QString, folder);
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is missing: scripts/install-deps installs it");

    // A stand-in program that writes down how it was started and where.
    const QString run = makeFolder(folder);
    QVERIFY(!run.isEmpty());
    const QString program = run + QStringLiteral("/huevix");
    // The row's tag is part of the file name, because m_home is the same for all rows and a record
    // left by an earlier row would look like a start.
    const QString record = m_home + QStringLiteral("/started-") + QTest::currentDataTag();
    QFile probe(program);
    QVERIFY(probe.open(QIODevice::WriteOnly));
    // Both values end in a NUL, as a folder name may hold line feeds but never a NUL. The doubled
    // backslash leaves \0 for printf to turn into that byte. The record's path comes through the
    // environment, so it needs no quoting inside the script.
    probe.write("#!/bin/sh\nprintf '%s\\0%s\\0' \"$0\" \"$(pwd -P)\" > \"$HUEVIX_RECORD\"\n");
    // Closing writes out the script and ends the write access; Linux can refuse to run a file that
    // is still open for writing.
    probe.close();
    probe.setPermissions(probe.permissions() | QFileDevice::ExeOwner);

    const QString entries = makeFolder(QStringLiteral("entries"));
    shell::createShortcut(entries, QStringLiteral("Huevix 98"), program,
                          shell::ShortcutKind::Program, QStringLiteral("huevix-98"));

    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HUEVIX_RECORD"), record);
    launcher.setProcessEnvironment(environment);
    // Error output is merged in, so that readAll below can show gio's own words when a start fails
    // unexpectedly.
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(gio, {QStringLiteral("launch"), entries + QStringLiteral("/Huevix 98.desktop")});
    // gio only starts the program, and ends.
    QVERIFY(launcher.waitForFinished(launchDeadlineMs));

    // Only names with a % may end up in this branch: "percent", "field code" and "all at once".
    // For any other row a failing gio fails the test.
    if (launcher.exitCode() != 0) {
        // GLib looks the program up before it undoes %%, so it refuses such a
        // folder. Refusing is safe; starting anything else would not be.
        QVERIFY2(folder.contains(QLatin1Char('%')), launcher.readAll().constData());
        // A refusal must also mean that nothing ran, so there may be no record.
        QVERIFY(!QFileInfo::exists(record));
        return;
    }
    // The stand-in writes its record as soon as it runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, launchDeadlineMs);
    QFile started(record);
    QVERIFY(started.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = started.readAll().split('\0');
    // Two texts that each end in a NUL split into three parts, the last one empty: "a\0b\0" gives
    // a, b and "".
    QCOMPARE(fields.size(), 3);
    QCOMPARE(QFile::decodeName(fields[0]), program);
    // The working folder comes from the entry's Path key. pwd -P prints it with links resolved, so
    // the two agree as long as the temporary folder is not itself reached through a link.
    QCOMPARE(QFile::decodeName(fields[1]), run);
}

// U+FFFD is what Qt puts in place of bytes it cannot decode, so such a path no longer names the
// real file. The other two rows hold the control characters 0x07 and 0x7F.
void TestDesktopEntry::unrepresentableTargetWritesNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("control character") << QStringLiteral("bell\a");
    QTest::newRow("delete") << QStringLiteral("rub\x7f");
    QTest::newRow("undecodable name") << QStringLiteral("bad\uFFFD");
}

void TestDesktopEntry::unrepresentableTargetWritesNothing()
{
    QFETCH(QString, folder);
    const QString entries = makeFolder(QStringLiteral("entries"));
    shell::createShortcut(entries, QStringLiteral("Huevix 98"),
                          QStringLiteral("/srv/") + folder + QStringLiteral("/huevix"),
                          shell::ShortcutKind::Program, QStringLiteral("huevix-98"));
    // The outcome is read from the disk: not even an empty or half-written entry may remain.
    // Without NoDotAndDotDot the list would hold "." and ".." and never be empty.
    QCOMPARE(QDir(entries).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// An id is the path below the applications folder with each slash turned into a dash:
// a/b/c.desktop below /h/apps gives a-b-c.desktop. Blanks stay as they are.
void TestDesktopEntry::desktopFileIds_data()
{
    QTest::addColumn<QString>("applications");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::newRow("top level") << QStringLiteral("/h/.local/share/applications")
                               << QStringLiteral("/h/.local/share/applications/huevix.desktop")
                               << QStringLiteral("huevix.desktop");
    QTest::newRow("subfolder") << QStringLiteral("/h/.local/share/applications")
                               << QStringLiteral(
                                      "/h/.local/share/applications/Huevix 98/Readme.desktop")
                               << QStringLiteral("Huevix 98-Readme.desktop");
    // The slash at the end of the folder must neither leave a dash in front of the id nor cost it
    // its first letter.
    QTest::newRow("trailing slash")
        << QStringLiteral("/h/apps/") << QStringLiteral("/h/apps/Huevix 98/Huevix 98.desktop")
        << QStringLiteral("Huevix 98-Huevix 98.desktop");
    QTest::newRow("two levels") << QStringLiteral("/h/apps")
                                << QStringLiteral("/h/apps/a/b/c.desktop")
                                << QStringLiteral("a-b-c.desktop");
}

void TestDesktopEntry::desktopFileIds()
{
    QFETCH(QString, applications);
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QCOMPARE(desktopEntry::desktopFileId(applications, entry), id);
}

void TestDesktopEntry::submenuFiles()
{
    // Names that XML must escape come back unchanged.
    const QString menuName = QStringLiteral("Colour <&> Tools");
    const QStringList ids{QStringLiteral("Colour <&> Tools-a.desktop"),
                          QStringLiteral("b.desktop")};
    // Reads the menu with a real XML parser and keeps the names of the open elements in path. Text
    // is then sorted by where it stands, so a right value in the wrong element is not counted.
    QXmlStreamReader xml(desktopEntry::menuMergeFile(menuName, QStringLiteral("c.directory"), ids));
    QStringList path;
    QStringList names;
    QStringList directories;
    QStringList filenames;
    // The reader is also at its end after an error, so broken XML stops the loop too. That is why
    // hasError is asked afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path += xml.name().toString();
        } else if (xml.isEndElement()) {
            path.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            const QString at = path.join(QLatin1Char('/'));
            if (at == QLatin1String("Menu/Name") || at == QLatin1String("Menu/Menu/Name"))
                names += xml.text().toString();
            else if (at == QLatin1String("Menu/Menu/Directory"))
                directories += xml.text().toString();
            else if (at == QLatin1String("Menu/Menu/Include/Filename"))
                filenames += xml.text().toString();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Names from both levels share one list in document order: the outer menu comes first, the
    // submenu inside it second.
    QCOMPARE(names, (QStringList{QStringLiteral("Applications"), menuName}));
    QCOMPARE(directories, QStringList{QStringLiteral("c.directory")});
    QCOMPARE(filenames, ids);

    // The menu file has been checked by now; a missing validator only leaves out the directory
    // entry below.
    if (entryReader::validatorPath().isEmpty())
        QSKIP("desktop-file-validate is missing: scripts/install-deps installs it");
    const QString folder = makeFolder(QStringLiteral("directories"));
    const QString directory = folder + QStringLiteral("/huevix-98.directory");
    shell::writeFile(
        directory,
        desktopEntry::directoryEntry(menuName, QStringLiteral("huevix-98-menu")).toUtf8());
    QCOMPARE(entryReader::complaints(directory), QString());
}

void TestDesktopEntry::filesInAFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("readme");
    QTest::addColumn<QString>("entry");
    QTest::newRow("a folder") << "/srv/run"
                              << "/srv/run/huevix"
                              << "/srv/run/readme.txt"
                              << "/srv/run/Huevix 98.desktop";
    // The root folder ends in its slash; no name may get a second one.
    QTest::newRow("the root folder") << "/"
                                     << "/huevix"
                                     << "/readme.txt"
                                     << "/Huevix 98.desktop";
}

void TestDesktopEntry::filesInAFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, program);
    QFETCH(QString, readme);
    QFETCH(QString, entry);
    // The function passed in says yes to every path it is asked about, so its answers do not
    // depend on what this machine holds under /srv/run or in the root folder.
    const installation::Places places = installation::places(
        QStringLiteral("/opt/build"), folder, QStringLiteral("/home/someone/.config"),
        [](const QString &) { return true; });
    QCOMPARE(places.program, program);
    QCOMPARE(places.readme, readme);
    QCOMPARE(desktopEntry::entryPath(folder, shortcuts::programName), entry);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    const QString inRoot = shell::inCurrentFolder(QStringLiteral("config.ini"));
    // The current folder belongs to the whole process. It is put back before the comparison, since
    // a failing QCOMPARE returns at once and would leave the later tests in the root folder.
    QDir::setCurrent(previous);
    QCOMPARE(inRoot, QStringLiteral("/config.ini"));
}

// QTEST_MAIN would build the test object without arguments, but this class needs the home folder,
// so a main of its own has to pass it in.
HUEVIX_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
