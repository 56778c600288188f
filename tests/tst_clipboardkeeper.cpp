/*
 * Checks which arguments a platform name and clipboard ownership lead to, and that starting a
 * keeper program which does not do its part ends in Failed. Both tests are driven by tables: Qt
 * Test runs the function once for each row that its _data() twin adds. The keeper programs are
 * small shell scripts written into a temporary directory.
 */
#include "clipboard/clipboardkeeper.h"

#include <QTemporaryDir>
#include <QtTest>

// When the program hands its clipboard to the keeper as it ends, and what a
// keeper that cannot serve leaves behind.
class tst_clipboardkeeper : public QObject
{
    Q_OBJECT
private slots:
    void keeperArguments_data();
    void keeperArguments();
    void keeperThatCannotServeFails_data();
    void keeperThatCannotServeFails();
};

void tst_clipboardkeeper::keeperArguments_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("owns");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    const QStringList x11{"--from=x11"};
    const QStringList wayland{"--from=wayland"};
    QTest::newRow("X11 or XWayland, owned") << "xcb" << true << x11;
    QTest::newRow("X11, another program copied since") << "xcb" << false << none;
    QTest::newRow("Wayland, owned") << "wayland" << true << wayland;
    QTest::newRow("Wayland, another program copied since") << "wayland" << false << none;
    QTest::newRow("Wayland, a named platform plugin") << "wayland-egl" << true << wayland;
    // Ownership alone is not enough: on this platform, as on minimal, the list stays empty
    // although the clipboard is owned.
    QTest::newRow("offscreen, the tests' clipboard") << "offscreen" << true << none;
    QTest::newRow("minimal") << "minimal" << true << none;
}

void tst_clipboardkeeper::keeperArguments()
{
    QFETCH(QString, platform);
    QFETCH(bool, owns);
    QFETCH(QStringList, expected);
    QCOMPARE(clipboardKeeper::arguments(platform, owns), expected);
}

void tst_clipboardkeeper::keeperThatCannotServeFails_data()
{
    QTest::addColumn<QByteArray>("script");
    // A default QByteArray is null, which the test takes as a sign to write no file, so the path
    // leads nowhere.
    QTest::newRow("no such program") << QByteArray();
    QTest::newRow("ends without an answer") << QByteArray("#!/bin/sh\nexit 1\n");
    QTest::newRow("answers something else") << QByteArray("#!/bin/sh\necho maybe\n");
    // The script closes its standard input and exits with 0, so a successful exit status must not
    // pass for an answer.
    QTest::newRow("hangs up before reading") << QByteArray("#!/bin/sh\nexec 0<&-\nexit 0\n");
}

void tst_clipboardkeeper::keeperThatCannotServeFails()
{
    QFETCH(QByteArray, script);
    QTemporaryDir dir;
    const QString path = dir.filePath(clipboardKeeper::programName);
    if (!script.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // A newly written file has no execute permission, and without it this row would fail for
        // the wrong reason.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A large text, so that a keeper that never reads would fill the socket.
    QCOMPARE(clipboardKeeper::start(path, {QStringLiteral("--from=x11")}, QByteArray(1 << 20, 'x')),
             clipboardKeeper::Outcome::Failed);
}

QTEST_APPLESS_MAIN(tst_clipboardkeeper)
#include "tst_clipboardkeeper.moc"
