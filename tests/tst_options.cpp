/*
 * Drives the real options window with clicks and key presses and then compares the files it left
 * under a temporary home folder. One run folder and one plain main window serve the whole run,
 * while init() empties the folders the window writes to before each test or data row. Tests get
 * their window through openOptions(), which also disables the main window, so leaving the options
 * can be seen to enable it again. Two of the tests compare snapshots from homeFiles() to prove
 * that nothing on disk changed, and m_options shows whether the window still exists.
 */
#include "addresscatcher.h"
#include "entryreader.h"
#include "testhome.h"

#include "app/settings.h"
#include "options/frmOptions.h"
#include "options/shortcuts.h"
#include "shell/desktopentry.h"
#include "toolkit/linklabel.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QXmlStreamReader>

// The options window against a temporary home folder: what it shows at load,
// what Apply, OK and Cancel leave on disk, and how it lets the main window go.
class TestOptions : public QObject
{
    Q_OBJECT
public:
    // The home path comes from outside and must be the one the program itself uses, which
    // initTestCase() checks first.
    explicit TestOptions(const QString &home) : m_home(home) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadShowsExistingEntries_data();
    void loadShowsExistingEntries();
    void applyWritesEntriesTheDesktopCanUse();
    void iconsGoIntoTheFolderOfTheirSize_data();
    void iconsGoIntoTheFolderOfTheirSize();
    void okRemovesMenuEntriesAndKeepsDesktopEntry();
    void removalLeavesForeignFiles();
    void leavingWithoutApplyChangesNothing_data();
    void leavingWithoutApplyChangesNothing();
    void enterPressesApply_data();
    void enterPressesApply();
    void escapeDoesNothing();
    void links();

private:
    // Deletes the previous window, so a pointer kept from an earlier call must not be used after
    // this one.
    frmOptions *openOptions();
    void applyBoth();
    // Every file under the home folder but the run folder, with its content.
    QMap<QString, QByteArray> homeFiles() const;

    QString m_home;
    QString m_run;
    // Stands in for the main window. It lives through all tests, so its enabled state carries over
    // until init() resets it.
    std::unique_ptr<QWidget> m_main;
    // Turns null by itself when the window is deleted, so a test can watch the window go and
    // cleanup() cannot delete it twice.
    QPointer<frmOptions> m_options;
};

void TestOptions::initTestCase()
{
    // These comparisons come before all else: when initTestCase() fails, Qt Test runs none of the
    // tests, so no Apply can write to folders outside m_home.
    QCOMPARE(shortcuts::applicationsFolder(),
             m_home + QStringLiteral("/.local/share/applications"));
    QCOMPARE(shortcuts::desktopFolder(), m_home + QStringLiteral("/Desktop"));

    // The space in the name is deliberate test input: an Exec line that does not quote the path
    // would split it into two arguments.
    m_run = m_home + QStringLiteral("/run folder");
    QVERIFY(QDir().mkpath(m_run));
    QFile program(m_run + QStringLiteral("/huevix"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    // The entries are expected to point into this folder, so it must be the current one before a
    // window writes them.
    QVERIFY(QDir::setCurrent(m_run));
    m_main = std::make_unique<QWidget>();
    m_main->show();
}

void TestOptions::init()
{
    // The run folder is not in the list, as it is made only once, in initTestCase(). Removing a
    // folder that does not exist does no harm.
    for (const QString &folder :
         {QStringLiteral(".local"), QStringLiteral(".config"), QStringLiteral("Desktop")})
        QDir(m_home + QLatin1Char('/') + folder).removeRecursively();
    m_main->setEnabled(true);
}

void TestOptions::cleanup()
{
    // Runs after a failed test too, so no window reaches the next one. Deleting null is fine when
    // the window has already gone.
    delete m_options;
}

frmOptions *TestOptions::openOptions()
{
    // A window closed by OK may still be waiting for its deletion by the event loop; deleting it
    // directly drops the pending request.
    delete m_options;
    // As the main window's File > Show Options does it.
    m_options = new frmOptions(m_main.get());
    m_options->show();
    m_main->setEnabled(false);
    m_options->activateWindow();
    return m_options;
}

void TestOptions::applyBoth()
{
    frmOptions *options = openOptions();
    options->chkAddSM->setChecked(true);
    options->chkAddDesk->setChecked(true);
    // The click is delivered before mouseClick() returns, so callers can look at the files
    // straight away.
    QTest::mouseClick(options->cmdApply, Qt::LeftButton);
}

QMap<QString, QByteArray> TestOptions::homeFiles() const
{
    QMap<QString, QByteArray> files;
    // Without QDir::Hidden the iterator would not go down into .local and .config. Only files are
    // listed, so a new empty folder does not show up in a comparison.
    QDirIterator it(m_home, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir home(m_home);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = home.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("run folder/")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(relative, file.readAll());
    }
    return files;
}

void TestOptions::loadShowsExistingEntries_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("startMenu");
    QTest::addColumn<bool>("desktop");

    // The table is built once, before init() runs for its first row, so it holds paths only and
    // the test creates the files.
    const QString menuProgram = shortcuts::startMenuProgram();
    const QString menuReadme = shortcuts::startMenuReadme();
    const QString desktopProgram = shortcuts::desktopProgram();
    QTest::newRow("none") << QStringList{} << false << false;
    QTest::newRow("menu") << QStringList{menuProgram, menuReadme} << true << false;
    QTest::newRow("desktop") << QStringList{desktopProgram} << false << true;
    QTest::newRow("both") << QStringList{menuProgram, menuReadme, desktopProgram} << true << true;
    // Only the program entries count.
    QTest::newRow("readme alone") << QStringList{menuReadme} << false << false;
    // Creating the file "x" turns the entry's own path into a folder. A check for mere existence
    // would tick the box here; only a regular file may.
    QTest::newRow("folder in place of the entry")
        << QStringList{menuProgram + QStringLiteral("/x")} << false << false;
}

void TestOptions::loadShowsExistingEntries()
{
    QFETCH(QStringList, present);
    QFETCH(bool, startMenu);
    QFETCH(bool, desktop);
    // The files stay empty, as it is their presence that counts, and they must exist before the
    // window opens and reads them.
    for (const QString &path : present) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    frmOptions *options = openOptions();
    QCOMPARE(options->chkAddSM->isChecked(), startMenu);
    QCOMPARE(options->chkAddDesk->isChecked(), desktop);
}

void TestOptions::applyWritesEntriesTheDesktopCanUse()
{
    applyBoth();
    // Apply keeps the window open and the main window disabled. The pointer is checked first
    // because the next line uses it.
    QVERIFY(m_options);
    QVERIFY(m_options->isVisible());
    QVERIFY(!m_main->isEnabled());

    const QString program = m_run + QStringLiteral("/huevix");
    // One argument, although the path holds a space.
    QCOMPARE(entryReader::execArgumentsOf(shortcuts::startMenuProgram()), QStringList{program});
    QCOMPARE(entryReader::execArgumentsOf(shortcuts::desktopProgram()), QStringList{program});
    QCOMPARE(entryReader::rawValue(shortcuts::desktopProgram(), QStringLiteral("Path")), m_run);
    QCOMPARE(entryReader::execArgumentsOf(shortcuts::startMenuReadme()),
             (QStringList{QStringLiteral("xdg-open"), m_run + QStringLiteral("/readme.txt")}));
    // Some desktops start an entry lying on the desktop only when its file is executable.
    QVERIFY(QFileInfo(shortcuts::desktopProgram()).isExecutable());
    for (const shortcuts::IconFile &icon : shortcuts::programIcons() + shortcuts::startMenuIcons())
        QVERIFY2(QFileInfo(icon.path).isFile(), qPrintable(icon.path));
    // An icon theme picks a picture by the size folder it sits in, and draws
    // one of another size scaled or cut.
    const QString hicolor = m_home + QStringLiteral("/.local/share/icons/hicolor");
    QDirIterator pictures(hicolor, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        // A picture that cannot be read has the size 0 x 0, which matches no folder name, so
        // damaged files fail here too.
        const QSize size = QImage(path).size();
        QCOMPARE(QDir(hicolor).relativeFilePath(path).section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    }

    // The merge file must name the entries by the IDs the menu finds them under.
    QFile merge(shortcuts::menuMergeFile());
    QVERIFY(merge.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&merge);
    QStringList included;
    // atEnd() is also true after a parse error, so a broken file ends the loop, and hasError() has
    // to be asked afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("Filename"))
            included += xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QString applications = shortcuts::applicationsFolder();
    QCOMPARE(
        included,
        (QStringList{desktopEntry::desktopFileId(applications, shortcuts::startMenuProgram()),
                     desktopEntry::desktopFileId(applications, shortcuts::startMenuReadme())}));
    // The list above is built with the program's own helper, so one ID is also spelled out. The
    // entry "Huevix 98/Huevix 98.desktop" below the applications folder gets a hyphen for its
    // slash.
    QCOMPARE(included.first(), QStringLiteral("Huevix 98-Huevix 98.desktop"));

    // Where no validator is found, this part is skipped and the test can still pass.
    if (!entryReader::validatorPath().isEmpty()) {
        for (const QString &entry : {shortcuts::startMenuProgram(), shortcuts::startMenuReadme(),
                                     shortcuts::desktopProgram(), shortcuts::menuDirectoryFile()})
            QCOMPARE(entryReader::complaints(entry), QString());
    }

    // A new window reads the state back from disk, so this checks that load recognises what Apply
    // wrote.
    frmOptions *reopened = openOptions();
    QVERIFY(reopened->chkAddSM->isChecked());
    QVERIFY(reopened->chkAddDesk->isChecked());
}

void TestOptions::iconsGoIntoTheFolderOfTheirSize_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("size");
    // Paths are spelled out rather than taken from shortcuts, so a change of name or folder there
    // is noticed.
    QTest::newRow("program, small") << "32x32/apps/huevix-98.png" << 32;
    QTest::newRow("program, large") << "64x64/apps/huevix-98.png" << 64;
    QTest::newRow("readme") << "32x32/apps/huevix-98-readme.png" << 32;
    QTest::newRow("submenu") << "32x32/apps/huevix-98-menu.png" << 32;
}

void TestOptions::iconsGoIntoTheFolderOfTheirSize()
{
    QFETCH(QString, icon);
    QFETCH(int, size);
    applyBoth();
    const QImage image(m_home + QStringLiteral("/.local/share/icons/hicolor/") + icon);
    QVERIFY2(!image.isNull(), qPrintable(icon));
    QCOMPARE(image.size(), QSize(size, size));
}

void TestOptions::okRemovesMenuEntriesAndKeepsDesktopEntry()
{
    applyBoth();
    frmOptions *options = openOptions();
    // The desktop box was ticked by the load, since its entry exists, so OK gets one box off and
    // one on.
    options->chkAddSM->setChecked(false);
    QTest::mouseClick(options->cmdOK, Qt::LeftButton);

    QVERIFY(m_main->isEnabled());
    // The main window is enabled at once, but the options window may be deleted only when events
    // are processed, so this waits for it.
    QTRY_VERIFY(m_options.isNull());
    for (const QString &gone : {shortcuts::startMenuProgram(), shortcuts::startMenuReadme(),
                                shortcuts::menuMergeFile(), shortcuts::menuDirectoryFile()})
        QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
    QVERIFY(!QFileInfo::exists(shortcuts::startMenuFolder()));
    for (const shortcuts::IconFile &icon : shortcuts::startMenuIcons())
        QVERIFY2(!QFileInfo::exists(icon.path), qPrintable(icon.path));
    // The desktop entry still needs the program's icons, so only those of the start menu may go.
    QVERIFY(QFileInfo(shortcuts::desktopProgram()).isFile());
    for (const shortcuts::IconFile &icon : shortcuts::programIcons())
        QVERIFY2(QFileInfo(icon.path).isFile(), qPrintable(icon.path));
}

void TestOptions::removalLeavesForeignFiles()
{
    applyBoth();
    const QString foreign = shortcuts::startMenuFolder() + QStringLiteral("/notes.txt");
    QFile notes(foreign);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("mine");
    notes.close();
    // An icon of that name that someone else put there.
    const QString foreignIcon = shortcuts::programIcons().first().path;
    // Opening with WriteOnly empties the icon that Apply wrote. The path stays the same, so only
    // the file itself can tell that it is no longer the program's.
    QFile icon(foreignIcon);
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.write("not ours");
    icon.close();

    frmOptions *options = openOptions();
    options->chkAddSM->setChecked(false);
    options->chkAddDesk->setChecked(false);
    QTest::mouseClick(options->cmdOK, Qt::LeftButton);

    QVERIFY(!QFileInfo::exists(shortcuts::startMenuProgram()));
    QVERIFY(!QFileInfo::exists(shortcuts::startMenuReadme()));
    QVERIFY(!QFileInfo::exists(shortcuts::desktopProgram()));
    // The folder has to stay as well, since it still holds this file.
    QVERIFY(QFileInfo(foreign).isFile());
    QVERIFY(QFileInfo(foreignIcon).isFile());
    // This icon still has the content Apply gave it, so it goes although the first one stays. That
    // needs at least two program icons.
    QVERIFY(!QFileInfo::exists(shortcuts::programIcons().last().path));

    // OK again with nothing checked and nothing of ours left.
    const QMap<QString, QByteArray> before = homeFiles();
    QTest::mouseClick(openOptions()->cmdOK, Qt::LeftButton);
    QCOMPARE(homeFiles(), before);
}

void TestOptions::leavingWithoutApplyChangesNothing_data()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::newRow("Cancel") << false;
    QTest::newRow("window manager close") << true;
}

void TestOptions::leavingWithoutApplyChangesNothing()
{
    QFETCH(bool, byWindowManager);
    frmOptions *options = openOptions();
    // One saved entry is needed first. Then one box is cleared and the other ticked, so both a
    // wrong removal and a wrong write would change the snapshot.
    options->chkAddSM->setChecked(true);
    QTest::mouseClick(options->cmdApply, Qt::LeftButton);
    const QMap<QString, QByteArray> before = homeFiles();

    options->chkAddSM->setChecked(false);
    options->chkAddDesk->setChecked(true);
    if (byWindowManager)
        options->close();
    else
        QTest::mouseClick(options->cmdCancel, Qt::LeftButton);

    QVERIFY(m_main->isEnabled());
    QTRY_VERIFY(m_options.isNull());
    QCOMPARE(homeFiles(), before);
}

void TestOptions::enterPressesApply_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

void TestOptions::enterPressesApply()
{
    QFETCH(Qt::Key, key);
    frmOptions *options = openOptions();
    // Without an active window no widget has the focus, and focusWidget() below could return null.
    QVERIFY(QTest::qWaitForWindowActive(options));
    options->chkAddDesk->setFocus();
    QTest::mouseClick(options->chkAddDesk, Qt::LeftButton);
    QVERIFY(options->chkAddDesk->isChecked());
    // The key goes to the check box and not to the button, so it has to reach Apply from there.
    QTest::keyClick(QApplication::focusWidget(), key);

    QVERIFY(QFileInfo(shortcuts::desktopProgram()).isFile());
    QVERIFY(m_options);
    QVERIFY(m_options->isVisible());
    QVERIFY(!m_main->isEnabled());
}

void TestOptions::escapeDoesNothing()
{
    frmOptions *options = openOptions();
    QVERIFY(QTest::qWaitForWindowActive(options));
    options->chkAddSM->setChecked(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Sent to the window itself as well, in case the focused widget keeps the first key press to
    // itself.
    QTest::keyClick(options, Qt::Key_Escape);
    // Lets a reaction that was only queued take place before the checks.
    QCoreApplication::processEvents();

    QVERIFY(m_options);
    QVERIFY(m_options->isVisible());
    QVERIFY(options->chkAddSM->isChecked());
    QVERIFY(!m_main->isEnabled());
    // Holds because init() emptied the home folder, and it also shows that merely opening the
    // window writes no file.
    QCOMPARE(homeFiles(), (QMap<QString, QByteArray>{}));
}

void TestOptions::links()
{
    // Must exist before the clicks, as it records the addresses they open.
    AddressCatcher catcher;
    frmOptions *options = openOptions();
    // The labels are on the second tab, which has to be in front for them to be clicked.
    options->SSTab1->setCurrentIndex(1);
    QTest::mouseClick(options->lblmail, Qt::LeftButton);
    QTest::mouseClick(options->lblHP, Qt::LeftButton);

    // Both labels were clicked but one address is expected, so the click on lblmail must open
    // nothing.
    QCOMPARE(catcher.opened, QStringList{settings::authorHomePage});
}

// QTEST_MAIN would need a default constructor, and this class has to be given its home folder.
HUEVIX_TEST_MAIN(TestOptions)
#include "tst_options.moc"
