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
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11, owned") << "xcb" << true << true << true;
    QTest::newRow("X11, another program copied since") << "xcb" << false << true << false;
    QTest::newRow("Wayland with XWayland, owned") << "wayland" << true << true << true;
    QTest::newRow("Wayland without XWayland") << "wayland" << true << false << false;
    QTest::newRow("offscreen, the tests' clipboard") << "offscreen" << true << true << false;
    QTest::newRow("minimal") << "minimal" << true << true << false;
}

void tst_clipboardkeeper::wanted()
{
    QFETCH(QString, platform);
    QFETCH(bool, owns);
    QFETCH(bool, xDisplay);
    QFETCH(bool, expected);
    QCOMPARE(clipboardKeeper::wanted(platform, owns, xDisplay), expected);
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
    QCOMPARE(clipboardKeeper::start(path, QByteArray(1 << 20, 'x')),
             clipboardKeeper::Outcome::Failed);
}

QTEST_APPLESS_MAIN(tst_clipboardkeeper)
#include "tst_clipboardkeeper.moc"
