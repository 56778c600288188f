/*
 * Checks the state file from both ends: parsing and formatting its bytes directly, and running the
 * real main window on a config.ini in a folder made for the test. The window tests first make a
 * RunFolder with the wanted bytes and then build frmMain, which loads while it is constructed and
 * tells the outcome through loaded(). Where messages are checked, the MessageRecorder has to exist
 * before the window, since a failed load reports during construction. Saved files are compared as
 * raw bytes. Positions in them are twips, and the expected pixels count 15 twips to one.
 */
#include "app/frmMain.h"
#include "app/statefile.h"
#include "support.h"
#include "toolkit/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A good file of the given size: its five lines, then filler after them.
QByteArray paddedTo(qint64 size)
{
    // These lines take 25 bytes, so size has to be at least 25; a smaller one would give the 25
    // bytes back without filler. The last line is ended, which puts the filler on a sixth line and
    // leaves the position 2295 intact.
    QByteArray bytes = "255\r\n128\r\n0\r\n7020\r\n2295\r\n";
    bytes += QByteArray(size - bytes.size(), 'x');
    return bytes;
}

} // namespace

// config.ini: what loads, what refuses to, and that a save is whole or nothing.
class tst_statefile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void parsesFiles_data();
    void parsesFiles();
    void positionText_data();
    void positionText();
    void loadFillsTheWindow_data();
    void loadFillsTheWindow();
    void badFilesStopTheStart_data();
    void badFilesStopTheStart();
    void roundTripKeepsTextsAndPosition();
    void typedTextIsStoredAsTyped();
    void positionOffEveryScreenIsBroughtBack();
    void positionsAtTheScreenEdges_data();
    void positionsAtTheScreenEdges();
    void failedSaveLeavesTheOldFile();
    void readOnlyFileIsLeftAlone();
    void currentFolderDecidesWhichFile();
    void checkReportsTheFile();
    void closeAndExitSave();
};

void tst_statefile::parsesFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    const QStringList orange{"255", "128", "0"};
    QTest::newRow("CR LF") << QByteArray("255\r\n128\r\n0\r\n7020\r\n2295\r\n") << orange << 7020.0
                           << 2295.0;
    QTest::newRow("LF") << QByteArray("255\n128\n0\n7020\n2295\n") << orange << 7020.0 << 2295.0;
    QTest::newRow("CR") << QByteArray("255\r128\r0\r7020\r2295\r") << orange << 7020.0 << 2295.0;
    QTest::newRow("no end after the fifth line")
        << QByteArray("255\r\n128\r\n0\r\n7020\r\n2295") << orange << 7020.0 << 2295.0;
    QTest::newRow("more lines after the fifth")
        << QByteArray("255\r\n128\r\n0\r\n7020\r\n2295\r\nextra\r\n\r\n") << orange << 7020.0
        << 2295.0;
    // Parsing keeps the component texts as strings, even 1000, which no slider can hold. Bringing
    // them into range is the window's work, tested in loadFillsTheWindow.
    QTest::newRow("texts kept as written") << QByteArray("007\r\n12.5\r\n1000\r\n0\r\n0\r\n")
                                           << QStringList{"007", "12.5", "1000"} << 0.0 << 0.0;
    QTest::newRow("fractional and negative positions")
        << QByteArray("1\r\n2\r\n3\r\n-1500\r\n2295.5\r\n") << QStringList{"1", "2", "3"} << -1500.0
        << 2295.5;
    // The limit itself is still accepted, with either sign; badFilesStopTheStart has the values
    // one twip beyond it.
    QTest::newRow("positions at the limit")
        << QByteArray("1\r\n2\r\n3\r\n10000000\r\n-10000000\r\n") << QStringList{"1", "2", "3"}
        << 10'000'000.0 << -10'000'000.0;
}

void tst_statefile::parsesFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QFETCH(double, left);
    QFETCH(double, top);
    const std::optional<SavedState> state = parseState(bytes);
    // A failed check returns from the slot, so the empty optional is not dereferenced below.
    QVERIFY(state);
    QCOMPARE(QStringList({state->red, state->green, state->blue}), texts);
    QCOMPARE(state->left, left);
    QCOMPARE(state->top, top);
    // What the program writes, it reads back the same.
    QCOMPARE(parseState(formatState(*state)), state);
}

void tst_statefile::positionText_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 7020.0 << "7020";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -1500.0 << "-1500";
    QTest::newRow("half") << 7020.5 << "7020.5";
    // Formatting with the usual six significant digits would give 1.23457e+06 here and lose the
    // last digits.
    QTest::newRow("large, no exponent") << 1234567.0 << "1234567";
}

void tst_statefile::positionText()
{
    QFETCH(double, twips);
    QFETCH(QString, text);
    // The leading colons are needed: inside the class the plain name means this slot, which hides
    // the function under test.
    QCOMPARE(::positionText(twips), text);
    QCOMPARE(formatState({"255", "128", "0", twips, 2295}),
             "255\r\n128\r\n0\r\n" + text.toLatin1() + "\r\n2295\r\n");
}

void tst_statefile::loadFillsTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("sliders");
    QTest::addColumn<QPoint>("position");
    // 7020 / 15 = 468 and 2295 / 15 = 153.
    QTest::newRow("orange") << QByteArray("255\r\n128\r\n0\r\n7020\r\n2295\r\n")
                            << QStringList{"255", "128", "0"} << QList<int>{255, 128, 0}
                            << QPoint(468, 153);
    QTest::newRow("edited on Linux")
        << QByteArray("10\n20\n30\n1500\n3000\n") << QStringList{"10", "20", "30"}
        << QList<int>{10, 20, 30} << QPoint(100, 200);
    // The slider moves from 255 to 7, and that refresh writes its text back.
    QTest::newRow("007 moves the slider")
        << QByteArray("007\r\n0\r\n0\r\n0\r\n0\r\n") << QStringList{"7", "0", "0"}
        << QList<int>{7, 0, 0} << QPoint(0, 0);
    // The slider already holds 255, so nothing rewrites these texts.
    QTest::newRow("texts the slider already holds")
        << QByteArray("255.0\r\n0255\r\n255\r\n0\r\n0\r\n") << QStringList{"255", "0255", "255"}
        << QList<int>{255, 255, 255} << QPoint(0, 0);
    // Cut to three characters, 1000 would read as 100; the expected 255 shows that all four digits
    // counted before the value was brought into range. The text boxes end up with the values of
    // the sliders, so 300 shows as 255 and 12.5 as 12.
    QTest::newRow("1000 in red is read whole")
        << QByteArray("1000\r\n300\r\n12.5\r\n0\r\n0\r\n") << QStringList{"255", "255", "12"}
        << QList<int>{255, 255, 12} << QPoint(0, 0);
    // Here a cut to three characters would leave 000 and put the slider at 0 instead of 12.
    QTest::newRow("long red text of a small number")
        << QByteArray("0000012\r\n0\r\n0\r\n0\r\n0\r\n") << QStringList{"12", "0", "0"}
        << QList<int>{12, 0, 0} << QPoint(0, 0);
    // The limit is inclusive: this file loads, and one byte more is refused in
    // badFilesStopTheStart.
    QTest::newRow("exactly the size limit")
        << paddedTo(stateFileSizeLimit) << QStringList{"255", "128", "0"} << QList<int>{255, 128, 0}
        << QPoint(468, 153);
}

void tst_statefile::loadFillsTheWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, sliders);
    QFETCH(QPoint, position);
    RunFolder folder(bytes);
    MessageRecorder messages;
    frmMain m;
    QVERIFY(m.loaded());
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(QStringList({m.txtRed->text(), m.txtGreen->text(), m.txtBlue->text()}), fields);
    QCOMPARE(QList<int>({m.sldRed->value(), m.sldGreen->value(), m.sldBlue->value()}), sliders);
    QCOMPARE(m.pos(), position);
    // The sample's colour is compared with the slider values, not with the texts, which may be
    // written differently, as 0255 is.
    QCOMPARE(m.lblSamp->palette().color(QPalette::Window),
             QColor(sliders[0], sliders[1], sliders[2]));
}

void tst_statefile::badFilesStopTheStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A null array stands for no file at all, while the empty one in the next row stands for a
    // file of zero bytes. The test tells them apart with isNull().
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    // The line end after 7020 does not count as the start of a fifth, empty line.
    QTest::newRow("four lines") << QByteArray("255\r\n255\r\n255\r\n7020\r\n");
    QTest::newRow("a letter") << QByteArray("255\r\n2a5\r\n255\r\n7020\r\n2295\r\n");
    // The minus sign is refused in a colour component only; positions may be negative.
    QTest::newRow("a negative component") << QByteArray("255\r\n-5\r\n255\r\n7020\r\n2295\r\n");
    QTest::newRow("an empty component") << QByteArray("\r\n255\r\n255\r\n7020\r\n2295\r\n");
    QTest::newRow("a position of letters") << QByteArray("255\r\n255\r\n255\r\nleft\r\n2295\r\n");
    // Qt's conversion to double accepts inf and nan as numbers, so a successful conversion is not
    // enough to accept a position. For nan a test such as "greater than the limit" is false too,
    // which is why both positions have a row for it.
    QTest::newRow("an endless position") << QByteArray("255\r\n255\r\n255\r\ninf\r\n2295\r\n");
    QTest::newRow("a left position that is no number")
        << QByteArray("255\r\n255\r\n255\r\nnan\r\n2295\r\n");
    QTest::newRow("a top position that is no number")
        << QByteArray("255\r\n255\r\n255\r\n7020\r\nnan\r\n");
    QTest::newRow("a position just past the limit")
        << QByteArray("255\r\n255\r\n255\r\n10000001\r\n2295\r\n");
    QTest::newRow("a negative position just past the limit")
        << QByteArray("255\r\n255\r\n255\r\n7020\r\n-10000001\r\n");
    // The length is passed because the data starts with a zero byte; taken as a C string it would
    // be an empty array.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\x13\x89PNG\r\n\x1a\n\x00\x00", 14);
    QTest::newRow("a very long line") << QByteArray(4 * 1024 * 1024, '1') + "\r\n1\r\n1\r\n1\r\n1";
    // Five good lines, and then more than a state file ever holds.
    QTest::newRow("one byte over the size limit") << paddedTo(stateFileSizeLimit + 1);
    QTest::newRow("far over the size limit") << paddedTo(4 * stateFileSizeLimit);
}

void tst_statefile::badFilesStopTheStart()
{
    QFETCH(QByteArray, bytes);
    RunFolder folder(bytes);
    MessageRecorder messages;
    {
        // The window is destroyed at the end of this block, so the checks below would also notice
        // a file written on its way out.
        frmMain m;
        QVERIFY(!m.loaded());
        QVERIFY(!m.isVisible());
    }
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text,
             QStringLiteral("CONFIG.INI not found or other possible loading error occured. Please "
                            "refer to readme.txt for this error."));
    QCOMPARE(messages.messages[0].title, QStringLiteral("CONFIG.INI Error"));
    // Nothing was written: a missing file stays missing, a bad one unchanged.
    QCOMPARE(QFile::exists(folder.file("config.ini")), !bytes.isNull());
    // A missing file and an empty one both compare as no bytes here; the check for existence above
    // is what separates them.
    QCOMPARE(folder.read("config.ini"), bytes.isNull() ? QByteArray() : bytes);
}

void tst_statefile::roundTripKeepsTextsAndPosition()
{
    RunFolder folder("255\r\n255\r\n255\r\n7020\r\n2295\r\n");
    {
        frmMain m;
        m.sldRed->setValue(7);
        // The slider has to be at 7 before this text is set. Otherwise the text would move the
        // slider, and that would rewrite it as 7.
        m.txtRed->setText(QStringLiteral("007"));
        m.sldGreen->setValue(128);
        m.move(301, 203);
        m.saveState();
    }
    // The position is saved in twips: 301 * 15 = 4515 and 203 * 15 = 3045.
    QCOMPARE(folder.read("config.ini"), QByteArray("007\r\n128\r\n255\r\n4515\r\n3045\r\n"));
    frmMain again;
    QVERIFY(again.loaded());
    QCOMPARE(again.pos(), QPoint(301, 203));
    QCOMPARE(again.sldRed->value(), 7);
    // The new window's slider starts at 255, so loading 007 moves it and the text becomes 7. The
    // file kept the zeros; the text box does not.
    QCOMPARE(again.txtRed->text(), QStringLiteral("7"));
    QCOMPARE(again.sldGreen->value(), 128);
}

void tst_statefile::typedTextIsStoredAsTyped()
{
    RunFolder folder("255\r\n7\r\n255\r\n0\r\n0\r\n");
    frmMain m;
    QCOMPARE(m.sldGreen->value(), 7);
    // With the slider already at 7 a typed 007 stays, and is saved as it stands.
    m.txtGreen->setText(QStringLiteral("007"));
    m.saveState();
    QCOMPARE(folder.read("config.ini"), QByteArray("255\r\n007\r\n255\r\n0\r\n0\r\n"));
    // Text that is no number is never saved: it would stop the next start.
    m.txtBlue->setText(QStringLiteral("abc"));
    m.close();
    QCOMPARE(folder.read("config.ini"), QByteArray("255\r\n007\r\n255\r\n0\r\n0\r\n"));
}

void tst_statefile::positionOffEveryScreenIsBroughtBack()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Both positions are within the limit for loading but lie 60000 pixels to the right of and
    // above the origin, so the file is accepted and the window has to be moved.
    RunFolder folder("255\r\n255\r\n255\r\n900000\r\n-900000\r\n");
    frmMain m;
    QVERIFY(m.loaded());
    QVERIFY2(area.contains(QRect(m.pos(), m.size())),
             qPrintable(QStringLiteral("window at %1,%2").arg(m.x()).arg(m.y())));
    // Only the next save changes the file.
    QCOMPARE(folder.read("config.ini"), QByteArray("255\r\n255\r\n255\r\n900000\r\n-900000\r\n"));
}

void tst_statefile::positionsAtTheScreenEdges_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<QPoint>("placed");
    // The screen and the window as the test platform has them; the file holds
    // twips.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The probe window needs a loadable file too. This folder serves only to measure the window;
    // each row's test makes its own.
    RunFolder folder;
    const frmMain probe;
    QVERIFY(probe.loaded());
    const int width = probe.width();
    const int height = probe.height();
    // The rows rely on a window smaller than the screen area: otherwise no position would fit it
    // whole, and the expected places would contradict each other.
    QVERIFY(width < area.width() && height < area.height());
    auto row = [&](const char *name, QPoint wanted, QPoint placed) {
        QTest::newRow(name) << twips::fromPixelsX(wanted.x(), &probe)
                            << twips::fromPixelsY(wanted.y(), &probe) << placed;
    };
    // Ten pixels inside the area, for the axis a row does not test, so that this coordinate should
    // come back unchanged.
    const int inX = area.left() + 10;
    const int inY = area.top() + 10;
    // QRect::right() is the last column inside, hence the + 1. With columns 0 to 799 and a window
    // 300 wide, lastX is 799 - 300 + 1 = 500, and the window covers 500 to 799. The same holds for
    // bottom() and lastY.
    const int lastX = area.right() - width + 1;
    const int lastY = area.bottom() - height + 1;
    row("fits the top left corner exactly", area.topLeft(), area.topLeft());
    row("fits the bottom right corner exactly", {lastX, lastY}, {lastX, lastY});
    // Being partly outside is no reason to move a window while half of it can still be seen.
    row("half over the right edge stays", {area.right() - width / 2, inY},
        {area.right() - width / 2, inY});
    row("just past the right edge", {area.right() + 1, inY}, {lastX, inY});
    row("just past the bottom edge", {inX, area.bottom() + 1}, {inX, lastY});
    // The window's last column is then area.left() - 1, so nothing of it shows. It is moved just
    // far enough to be whole again, to the edge it had left.
    row("just past the left edge", {area.left() - width, inY}, {area.left(), inY});
    row("just past the top edge", {inX, area.top() - height}, {inX, area.top()});
    row("just past the bottom right corner", area.bottomRight() + QPoint(1, 1), {lastX, lastY});
    // Three columns would still be on the screen, right() - 2 to right(). That is too little to
    // count as visible, so the window is moved as if it were outside.
    row("a sliver left at the right edge", {area.right() - 2, inY}, {lastX, inY});
}

void tst_statefile::positionsAtTheScreenEdges()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(QPoint, placed);
    RunFolder folder(formatState({"255", "255", "255", left, top}));
    frmMain m;
    QVERIFY(m.loaded());
    QCOMPARE(m.pos(), placed);
}

void tst_statefile::failedSaveLeavesTheOldFile()
{
    const QByteArray old = "1\r\n2\r\n3\r\n7020\r\n2295\r\n";
    RunFolder folder(old);
    frmMain m;
    m.sldRed->setValue(200);
    // A file size limit makes the write fail halfway, as a full disk does,
    // whoever runs the test (permissions do not stop the superuser).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tiny = previous;
    // The new state takes 23 bytes, so writing it stops at 8. With SIGXFSZ ignored, the write
    // returns an error instead of the signal ending the process. The hard limit stays as it was,
    // because an unprivileged process can raise its soft limit back only up to that.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    m.saveState();
    // The limit holds for the whole process, and a failing check returns at once, so it is
    // restored before anything is compared.
    setrlimit(RLIMIT_FSIZE, &previous);
    QCOMPARE(folder.read("config.ini"), old);
    // No partly written temporary file may stay behind beside the old one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"config.ini"});
}

void tst_statefile::readOnlyFileIsLeftAlone()
{
    const QByteArray old = "1\r\n2\r\n3\r\n7020\r\n2295\r\n";
    RunFolder folder(old);
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file, so these bits alone would not stop such a save.
    QFile::setPermissions(folder.file("config.ini"), QFile::ReadOwner | QFile::ReadGroup);
    MessageRecorder messages;
    {
        frmMain m;
        QVERIFY(m.loaded());
        m.sldRed->setValue(200);
        m.close();
    }
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(folder.read("config.ini"), old);
    // The User bits describe whoever runs the test and differ for the superuser, so they are
    // masked out and the owner and group bits compared.
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFile::permissions(folder.file("config.ini")) & ~userBits,
             QFile::ReadOwner | QFile::ReadGroup);
}

void tst_statefile::currentFolderDecidesWhichFile()
{
    RunFolder first("1\r\n1\r\n1\r\n0\r\n0\r\n");
    const QString firstFile = first.file("config.ini");
    // Made last, this folder is the current one when the window starts: the slider shows its 2,
    // and the save goes here while the first file keeps its 1s.
    RunFolder second("2\r\n2\r\n2\r\n0\r\n0\r\n");
    frmMain m;
    QCOMPARE(m.sldRed->value(), 2);
    m.sldRed->setValue(99);
    m.saveState();
    QCOMPARE(second.read("config.ini"), QByteArray("99\r\n2\r\n2\r\n0\r\n0\r\n"));
    QFile untouched(firstFile);
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("1\r\n1\r\n1\r\n0\r\n0\r\n"));
}

void tst_statefile::checkReportsTheFile()
{
    RunFolder folder;
    MessageRecorder messages;
    frmMain m;
    m.mnuConfigINI->trigger();
    // The window has already loaded, so removing the file changes only what the second check
    // finds.
    QFile::remove(folder.file("config.ini"));
    m.mnuConfigINI->trigger();
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(messages.messages[0].text, QStringLiteral("CONFIG.INI found in current folder: ") +
                                            QDir::currentPath() + QStringLiteral("/config.ini"));
    QCOMPARE(messages.messages[0].title, QStringLiteral("Config.INI Availability"));
    QCOMPARE(messages.messages[1].text,
             QStringLiteral("CONFIG.INI not found. Please refer to readme.txt on how to repair "
                            "this error. WARNING: You will not be able to open Huevix without this "
                            "config.ini file."));
    QCOMPARE(messages.messages[1].title, QStringLiteral("CONFIG.INI Availability"));
}

void tst_statefile::closeAndExitSave()
{
    RunFolder folder;
    {
        frmMain m;
        m.sldBlue->setValue(66);
        m.close();
        QCOMPARE(folder.read("config.ini"), QByteArray("255\r\n255\r\n66\r\n7020\r\n2295\r\n"));
        // Closing does not destroy the window, which lives on the stack, so the same object can be
        // changed again and left through the menu.
        m.sldBlue->setValue(77);
        m.mnuExit->trigger();
        QCOMPARE(folder.read("config.ini"), QByteArray("255\r\n255\r\n77\r\n7020\r\n2295\r\n"));
    }
}

// Creates the application object before the slots run, which the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_statefile)
#include "tst_statefile.moc"
