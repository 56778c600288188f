/*
 * Table tests that feed the platform code plain values instead of a real session, so the results
 * do not depend on the desktop they run on. The environment is built from NAME=value strings,
 * window places are given as points and margins, and the start guard is watched through a message
 * handler that records into a list. None of it needs an application object, hence the appless main
 * at the end.
 */
#include "app/platform.h"

#include <QtTest>

// Which Qt platform the program asks for, which platforms can tell it where
// its window is, and how far off a window manager's report of it is.
class tst_platform : public QObject
{
    Q_OBJECT
private slots:
    void preferred_data();
    void preferred();
    void reportsWindowPlace_data();
    void reportsWindowPlace();
    void placementOffset_data();
    void placementOffset();
    void startGuardHoldsMessagesBack_data();
    void startGuardHoldsMessagesBack();
};

namespace {

// At namespace scope because a Qt message handler is a plain function and can carry no state of
// its own. The test clears it before each row.
QStringList passedOn;

// Keeps the category in front of the text, as in "default: one", so a message passed on under the
// wrong category shows up.
void catchMessage(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    passedOn << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

// A second category beside the default one that qWarning() uses, so the test can tell the two
// apart.
Q_LOGGING_CATEGORY(lcStart, "huevix.start")

} // namespace

void tst_platform::preferred_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    const QStringList none{"huevix"};
    const QByteArray qtDecides;
    const QByteArray x11("xcb");

    // The rows expect xcb only where three things meet: a sign of Wayland (a display or the
    // session type), a DISPLAY that is not empty, and no platform chosen by the user.
    QTest::newRow("X11 session") << QStringList{"DISPLAY=:0"} << none << qtDecides;
    QTest::newRow("Wayland with XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << none << x11;
    QTest::newRow("Wayland session type with XWayland")
        << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"} << none << x11;
    // Either sign of Wayland is enough; a session type of x11 does not outweigh a Wayland display.
    QTest::newRow("X11 session type with a Wayland display")
        << QStringList{"XDG_SESSION_TYPE=x11", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << none
        << x11;
    QTest::newRow("X11 session type alone")
        << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << none << qtDecides;
    QTest::newRow("Wayland without XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << none << qtDecides;
    QTest::newRow("empty DISPLAY is no X display")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY="} << none << qtDecides;
    QTest::newRow("empty WAYLAND_DISPLAY is no Wayland")
        << QStringList{"WAYLAND_DISPLAY=", "DISPLAY=:0"} << none << qtDecides;
    QTest::newRow("the user chose Wayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"} << none
        << qtDecides;
    QTest::newRow("the user chose a list")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland;xcb"}
        << none << qtDecides;
    QTest::newRow("empty QT_QPA_PLATFORM is no choice")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM="} << none
        << x11;
    QTest::newRow("-platform argument")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{"huevix", "-platform", "wayland"} << qtDecides;
    QTest::newRow("--platform argument")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{"huevix", "--platform", "wayland"} << qtDecides;
    QTest::newRow("-platform without a name is ignored, as Qt does")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{"huevix", "-platform"} << x11;
    // Here -platform stands at index 0, the place of the program's name, so it must not be taken
    // for an option.
    QTest::newRow("the program's own name is no argument")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{"-platform", "wayland"} << x11;
    QTest::newRow("other arguments") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
                                     << QStringList{"huevix", "-style", "fusion"} << x11;
}

void tst_platform::preferred()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QProcessEnvironment env;
    for (const QString &entry : environment) {
        // Splits at the first equals sign, so "DISPLAY=" becomes a variable that is set but empty,
        // unlike one left out. An entry without the sign would become both name and value.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    QCOMPARE(platform::preferred(env, arguments), expected);
}

void tst_platform::reportsWindowPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11") << "xcb" << true;
    // Wayland does not tell a client where its window is on the screen.
    QTest::newRow("Wayland") << "wayland" << false;
    QTest::newRow("Wayland with EGL") << "wayland-egl" << false;
    QTest::newRow("offscreen") << "offscreen" << true;
}

void tst_platform::reportsWindowPlace()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(platform::reportsWindowPlace(name), expected);
}

void tst_platform::placementOffset_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QPoint>("reported");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<std::optional<QPoint>>("expected");
    // Expected where the difference is too large for the frame to explain, so no offset can be
    // given.
    const std::optional<QPoint> none;
    QTest::newRow("where asked") << QPoint(200, 300) << QPoint(200, 300) << QMargins(4, 24, 4, 4)
                                 << std::optional(QPoint(0, 0));
    QTest::newRow("where asked, no frame")
        << QPoint(200, 300) << QPoint(200, 300) << QMargins() << std::optional(QPoint(0, 0));
    // Weston's X window manager: 6 pixels of border and 27 of title bar drawn,
    // and 32 of shadow counted in.
    QTest::newRow("shadow counted in") << QPoint(200, 300) << QPoint(168, 268)
                                       << QMargins(38, 59, 38, 38) << std::optional(QPoint(32, 32));
    // 200 across and 300 down are far more than the frame's 38 and 59, so this report is not taken
    // as an offset.
    QTest::newRow("on the way there") << QPoint(200, 300) << QPoint(0, 0)
                                      << QMargins(38, 59, 38, 38) << none;
    // 200 - 162 is 38 and 300 - 241 is 59, just the left and top margins: the limits themselves
    // still count.
    QTest::newRow("a frame's width off") << QPoint(200, 300) << QPoint(162, 241)
                                         << QMargins(38, 59, 38, 38) << std::optional(QPoint(38, 59));
    // 200 - 161 is 39, one more than the left margin. The 32 down would fit, but both directions
    // have to.
    QTest::newRow("wider than the frame across")
        << QPoint(200, 300) << QPoint(161, 268) << QMargins(38, 59, 38, 38) << none;
    // 300 - 360 is -60, which in size is past even the top margin of 59.
    QTest::newRow("taller than the frame down")
        << QPoint(200, 300) << QPoint(168, 360) << QMargins(38, 59, 38, 38) << none;
    // Without a frame there is nothing to explain even one pixel.
    QTest::newRow("placed elsewhere, no frame")
        << QPoint(200, 300) << QPoint(201, 300) << QMargins() << none;
}

void tst_platform::placementOffset()
{
    QFETCH(QPoint, asked);
    QFETCH(QPoint, reported);
    QFETCH(QMargins, frame);
    QFETCH(std::optional<QPoint>, expected);
    QCOMPARE(platform::placementOffset(asked, reported, frame), expected);
}

// A start that succeeds passes on Qt's messages of the start, in their order
// and with their categories, once the guard ends; one without a problem to
// say passes them on at once.
void tst_platform::startGuardHoldsMessagesBack_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("held");
    QTest::newRow("the check's message ready")
        << "The window needs a display, and the X display :9 cannot be opened." << true;
    QTest::newRow("no message to give") << QString() << false;
}

void tst_platform::startGuardHoldsMessagesBack()
{
    QFETCH(QString, problem);
    QFETCH(bool, held);
    passedOn.clear();
    // Installed before the guard is made, so that this is the handler the guard finds in place and
    // passes messages on to.
    const QtMessageHandler testLog = qInstallMessageHandler(catchMessage);
    QStringList whileGuarded;
    {
        const platform::StartGuard guard(problem, 3);
        qWarning("one");
        qCWarning(lcStart, "two");
        // A copy taken while the guard still lives; passedOn itself may grow when the block ends.
        whileGuarded = passedOn;
    }
    // Put back before the comparisons, as a failing QCOMPARE returns at once and would leave the
    // recording handler installed.
    qInstallMessageHandler(testLog);
    const QStringList both{"default: one", "huevix.start: two"};
    QCOMPARE(whileGuarded, held ? QStringList() : both);
    // Held or not, each message must have arrived once and in order by now, none lost and none
    // doubled.
    QCOMPARE(passedOn, both);
}

QTEST_APPLESS_MAIN(tst_platform)
#include "tst_platform.moc"
