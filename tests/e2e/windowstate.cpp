// The main window's state on the platform the environment gives: run by the
// end-to-end scripts under a real compositor or X server, where no input
// device can be driven from outside (a headless Wayland compositor has no
// seat). The colour is changed through the window's own widgets, and the
// place the window is saved at is checked against the place it was loaded at.
// Left out, as a compositor without a seat cannot take them: the clipboard
// (Debian's weston crashes as soon as an X client takes a selection, and a
// Wayland clipboard belongs to a seat) and the open-file dialog (Qt's Wayland
// platform crashes drawing a focused line edit's cursor without a seat).
//
// HUEVIX_EXPECT_PLATFORM names the Qt platform the run must be on, so that a
// run that fell back to another platform fails instead of proving nothing.

#include "about/frmAbout.h"
#include "app/frmMain.h"
#include "app/platform.h"
#include "options/frmOptions.h"
#include "readme/frmTextEd.h"
#include "support.h"
#include "toolkit/linklabel.h"
#include "toolkit/richtextview.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

class tst_windowstate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void otherWindowsOpenAndClose();
    void changedColourAndLoadedPlaceAreSaved_data();
    void changedColourAndLoadedPlaceAreSaved();
};

void tst_windowstate::initTestCase()
{
    const QString expected = qEnvironmentVariable("HUEVIX_EXPECT_PLATFORM");
    QVERIFY2(!expected.isEmpty(), "HUEVIX_EXPECT_PLATFORM is not set");
    QCOMPARE(QGuiApplication::platformName(), expected);
}

void tst_windowstate::changedColourAndLoadedPlaceAreSaved_data()
{
    QTest::addColumn<bool>("throughExit");
    QTest::newRow("close box") << false;
    QTest::newRow("File > Exit") << true;
}

void tst_windowstate::changedColourAndLoadedPlaceAreSaved()
{
    QFETCH(bool, throughExit);
    RunFolder folder("10\r\n20\r\n30\r\n1500\r\n1500\r\n");
    frmMain m;
    QVERIFY(m.loaded());
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // Placed where it was loaded. What a window manager reports once it has
    // placed the window may be off by its frame (weston counts its shadow in),
    // which the place saved makes up for.
    if (platform::reportsWindowPlace(QGuiApplication::platformName()))
        QTRY_VERIFY(m.pos() == QPoint(100, 100) || m.placementOffset());
    QTest::keyClick(m.sldRed, Qt::Key_Right);
    QTest::keyClick(m.sldBlue, Qt::Key_PageDown);
    QCOMPARE(m.sldRed->value(), 11);
    if (throughExit)
        m.mnuExit->trigger();
    else
        m.close();
    QCOMPARE(folder.read(QStringLiteral("config.ini")),
             QByteArray("11\r\n20\r\n25\r\n1500\r\n1500\r\n"));
}

namespace {

// openedBy<Window>(action): the window of that kind the action showed, once
// the platform has exposed it, or none.
template <typename Window> Window *openedBy(QAction *action)
{
    action->trigger();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    return nullptr;
}

} // namespace

void tst_windowstate::otherWindowsOpenAndClose()
{
    RunFolder folder("10\r\n20\r\n30\r\n1500\r\n1500\r\n");
    folder.write(QStringLiteral("readme.txt"), "the readme");
    frmMain m;
    QVERIFY(m.loaded());
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));

    frmTextEd *readme = openedBy<frmTextEd>(m.mnuRead);
    QVERIFY(readme);
    QCOMPARE(readme->rtMain->toPlainText(), QStringLiteral("the readme"));
    QTest::mouseClick(readme->lblExit, Qt::LeftButton);
    QTRY_VERIFY(!readme->isVisible());

    frmAbout *about = openedBy<frmAbout>(m.mnuAbout);
    QVERIFY(about);
    QTest::mouseClick(about->lblExit, Qt::LeftButton);
    QTRY_VERIFY(!about->isVisible());

    frmOptions *options = openedBy<frmOptions>(m.mnuOption);
    QVERIFY(options);
    QVERIFY(!m.isEnabled());
    QTest::mouseClick(options->cmdCancel, Qt::LeftButton);
    QTRY_VERIFY(m.isEnabled());
}

QTEST_MAIN(tst_windowstate)
#include "windowstate.moc"
