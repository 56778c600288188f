#include "app/clipboardkeeper.h"

#include <QTemporaryDir>
#include <QtTest>

// When the program hands its clipboard to the keeper as it ends, and what a
// keeper that cannot serve leaves behind.
class tst_clipboardkeeper : public QObject
{
    Q_OBJECT
private slots:
    void wanted_data();
    void wanted();
    void keeperThatCannotServeFails_data();
    void keeperThatCannotServeFails();
};

void tst_clipboardkeeper::wanted_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("owns");
    QTest::addColumn<bool>("xDisplay");
    QTest::addColumn<bool>("waylandDisplay");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    const QStringList x11{"--x11"};
    const QStringList wayland{"--wayland"};
    const QStringList both{"--x11", "--wayland"};
    QTest::newRow("X11, owned") << "xcb" << true << true << false << x11;
    QTest::newRow("X11, another program copied since") << "xcb" << false << true << false << none;
    QTest::newRow("XWayland, owned") << "xcb" << true << true << true << both;
    QTest::newRow("XWayland, another program copied since")
        << "xcb" << false << true << true << none;
    QTest::newRow("Wayland with XWayland, owned") << "wayland" << true << true << true << wayland;
    QTest::newRow("Wayland without XWayland") << "wayland" << true << false << true << wayland;
    QTest::newRow("Wayland, another program copied since")
        << "wayland" << false << false << true << none;
    QTest::newRow("Wayland, a named platform plugin")
        << "wayland-egl" << true << false << true << wayland;
    QTest::newRow("offscreen, the tests' clipboard") << "offscreen" << true << true << true << none;
    QTest::newRow("minimal") << "minimal" << true << true << true << none;
}

void tst_clipboardkeeper::wanted()
{
    QFETCH(QString, platform);
    QFETCH(bool, owns);
    QFETCH(bool, xDisplay);
    QFETCH(bool, waylandDisplay);
    QFETCH(QStringList, expected);
    const clipboardKeeper::Selections selections =
        clipboardKeeper::wanted(platform, owns, xDisplay, waylandDisplay);
    QCOMPARE(clipboardKeeper::arguments(selections), expected);
    QCOMPARE(selections.any(), !expected.isEmpty());
}

void tst_clipboardkeeper::keeperThatCannotServeFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("no such program") << QByteArray();
    QTest::newRow("ends without an answer") << QByteArray("#!/bin/sh\nexit 1\n");
    QTest::newRow("answers something else") << QByteArray("#!/bin/sh\necho maybe\n");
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
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A large text, so that a keeper that never reads would fill the socket.
    QCOMPARE(clipboardKeeper::start(path, {QStringLiteral("--x11")}, QByteArray(1 << 20, 'x')),
             clipboardKeeper::Outcome::Failed);
}

QTEST_APPLESS_MAIN(tst_clipboardkeeper)
#include "tst_clipboardkeeper.moc"
