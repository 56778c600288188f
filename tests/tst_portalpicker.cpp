#include "pick/portalpicker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <sys/prctl.h>

// Picking through the desktop portal: the request's name and the reading of
// its answer as plain functions, and the picker itself against a stand-in
// portal on a private session bus that answers as each case needs.

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Differs from any path predicted for the picker's token, so a picker that kept listening on the
// predicted path would miss the Response sent here.
const QString otherPath = QStringLiteral("/org/freedesktop/portal/desktop/request/1_999/legacy7");
// A message over the test's own bus arrives within milliseconds; these bound
// a broken picker's wait so that it fails within seconds. The picker's own
// call timeout in these tests is one second, so an outcome may take that long.
constexpr int messageMs = 2000;
constexpr int outcomeMs = 3000;

// Wait for a condition until the deadline, then check it: QTRY's macros wait
// twice as long again after the deadline to tell how long would have been
// enough, which would triple a broken picker's wait in every row.
#define VERIFY_SOON(condition, ms)                                                                 \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return bool(condition); }, ms))                                 \
            QVERIFY(condition);                                                                    \
    } while (false)
// The arguments are evaluated again on each turn of the wait, and once more for the report, so
// they must have no side effects. The wait runs the event loop, without which neither side would
// get its messages.
#define COMPARE_SOON(actual, expected, ms)                                                         \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return (actual) == (expected); }, ms))                          \
            QCOMPARE(actual, expected);                                                            \
    } while (false)

// Builds a D-Bus structure of any length from doubles, ints and texts, for colours of the wrong
// shape: {0.2, 0.4} goes out as (dd) and {51, 102, 153} as (iii). A field of another type is sent
// as its text.
QVariant structure(const QVariantList &fields)
{
    QDBusArgument argument;
    argument.beginStructure();
    for (const QVariant &field : fields) {
        if (field.typeId() == QMetaType::Double)
            argument << field.toDouble();
        else if (field.typeId() == QMetaType::Int)
            argument << field.toInt();
        else
            argument << field.toString();
    }
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// The one well-formed shape of a colour, a structure of exactly three doubles. Its parameters are
// doubles, so ddd(0, 0, 0) sends doubles too, where structure({0, 0, 0}) would send ints.
QVariant ddd(double red, double green, double blue)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// The arguments of a Response: its code and its results.
QVariantList response(uint code, const QVariantMap &results = {})
{
    // The types matter on the wire: uint goes out as u and the map as a{sv}, which together make
    // the signature of a Response.
    return {QVariant(code), QVariant::fromValue(results)};
}

} // namespace

// How the stand-in portal answers one pick.
struct Plan
{
    bool registered = true;    // the stand-in owns the portal's name
    QString error;             // the call is answered with this error
    bool answer = true;        // the call is answered at all
    bool badAnswer = false;    // the answer is a text, not a request's path
    bool otherPath = false;    // the answer names a path of the portal's own choosing
    bool respondFirst = false; // the Response comes before the answer
    bool spoof = false;        // another connection first sends a black Response on the path
    bool vanish = false;       // the portal leaves the bus after answering
    QVariantList response;     // the Response's arguments; empty: no Response
};
// Lets a whole Plan travel through a QVariant as one column of the pick table.
Q_DECLARE_METATYPE(Plan)

// org.freedesktop.portal.Screenshot as the desktop portal serves it at its
// object, and org.freedesktop.portal.Request at each request's path; it
// answers only when the test says so.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit StandInPortal(const QDBusConnection &bus) : m_bus(bus) {}

    // The request's path as the portal makes it from the caller's unique
    // name and its handle_token.
    QString predictedPath() const
    {
        // The sender :1.42 loses its colon and has its dots replaced, which gives 1_42. This holds
        // only once PickColor has been called: before that there is no sender and no token.
        QString sender = call.service().mid(1);
        sender.replace(u'.', u'_');
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    }

    // The path is served before the answer leaves, so a Close sent as soon as the picker learns
    // the path finds an object there.
    void answer(const QString &path)
    {
        serveRequest(path);
        m_bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    }
    // Sends any value in place of a request's path, for an answer of the wrong type.
    void answerWith(const QVariant &value) { m_bus.send(call.createReply(value)); }
    void answerError(const QString &name)
    {
        m_bus.send(call.createErrorReply(name, QStringLiteral("the stand-in portal says no")));
    }
    // The signal names no receiver, so the bus passes it to the connections that have a matching
    // rule at that moment. Sent too early, it is lost and not kept for later.
    void respond(const QString &path, const QVariantList &arguments)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, requestInterface, QStringLiteral("Response"));
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    // A default message is of invalid type, so the tests wait for the type to become
    // MethodCallMessage to know that the call has come.
    QDBusMessage call; // the PickColor call, once it came
    QString parentWindow;
    QVariantMap options;
    QStringList closed; // the paths of the requests closed, in order

public slots:
    // The slot's name is the D-Bus method's name. QtDBus fills in the trailing QDBusMessage
    // itself; it is no part of the method's signature.
    QDBusObjectPath PickColor(const QString &parent_window, const QVariantMap &options,
                              const QDBusMessage &message)
    {
        // Without this QtDBus would send the returned empty path as the answer. The real one is
        // sent later from the stored message, or not at all.
        message.setDelayedReply(true);
        call = message;
        parentWindow = parent_window;
        this->options = options;
        // Served at once, before any answer, because the picker may close the request while the
        // call is still open.
        serveRequest(predictedPath());
        return {};
    }

private:
    void serveRequest(const QString &path);

    QDBusConnection m_bus;
    // Owns the request objects until the portal goes. They write into closed, which is declared
    // earlier and so is destroyed after them.
    std::vector<std::unique_ptr<QObject>> m_requests;
};

// Stands at one request's path and notes its closing. One list is shared by all requests of a
// portal, so the tests see the order across paths.
class StandInRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit StandInRequest(QStringList *closed) : m_closed(closed) {}
public slots:
    // The path is taken from the message, so it is the path the picker really called and not one
    // the test assumed.
    void Close(const QDBusMessage &message) { m_closed->append(message.path()); }

private:
    QStringList *m_closed;
};

void StandInPortal::serveRequest(const QString &path)
{
    // PickColor has already served the predicted path by the time answer() asks for it again; a
    // path of the portal's own choosing is new here.
    if (m_bus.objectRegisteredAt(path))
        return;
    // Held by pointer, because the bus keeps the object's address and the vector may move its
    // elements as it grows.
    m_requests.push_back(std::make_unique<StandInRequest>(&closed));
    m_bus.registerObject(path, m_requests.back().get(), QDBusConnection::ExportAllSlots);
}

class tst_portalpicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestPath_data();
    void requestPath();
    void tokensDiffer();
    void colourFromComponents_data();
    void colourFromComponents();
    void readResponse_data();
    void readResponse();

    // First of those that reach the bus.
    void noBusBeforeStart();
    void pick_data();
    void pick();
    void cancel_data();
    void cancel();
    void cancelWithoutPick();
    void destroyedWhilePicking();

public slots:
    // Public, because Qt Test runs private slots as tests. It still has to be a slot, since the
    // D-Bus connection finds it by name through SLOT().
    void marker() { m_marked = true; }

private:
    // Waits until everything the stand-in sent before reached the picker.
    void flushStandIn();
    // Waits until everything the picker's connection sent before reached the
    // bus.
    void flushPicker();
    QStringList uniqueNames();

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<StandInPortal> m_portal;
    bool m_marked = false;
    // Set once a picker has started, and not cleared again. The cleanup looks at it before using
    // sessionBus(), since that call would itself open the connection whose absence
    // noBusBeforeStart() checks.
    bool m_pickerOnBus = false;
    bool m_failedOnBus = false;
};

void tst_portalpicker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A session bus of the test's own: no service files, so nothing is started
    // on demand, and no portal runs unless the test plays one.
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=%1</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n")
            .arg(m_dir.filePath(QStringLiteral("bus")))
            .toUtf8());
    // Closed before the daemon starts, so the whole configuration is on disk when it is read.
    file.close();
    // The bus ends with the test, even when the test is killed.
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec. The setting survives the exec, so the daemon gets
    // SIGTERM when its parent dies.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the daemon stays the child that QProcess can end, and --print-address=1 writes
    // the address to standard output, where it is read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--config-file=") + config});
    QVERIFY2(m_daemon.waitForStarted(10000), qPrintable(m_daemon.errorString()));
    // waitForReadyRead() may return with part of a line, so the loop goes on until a whole line is
    // there or ten seconds have passed. On a timeout the address may stay empty and the check
    // below fails.
    QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY2(!m_address.isEmpty(), "dbus-daemon gave no address");
    // Has to come before the first use of sessionBus(): Qt reads the address when it opens that
    // connection and keeps the connection afterwards.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    QDBusConnection standIn = QDBusConnection::connectToBus(m_address, QStringLiteral("stand-in"));
    QVERIFY2(standIn.isConnected(), qPrintable(standIn.lastError().message()));
}

void tst_portalpicker::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    QDBusConnection::disconnectFromBus(QStringLiteral("spoofer"));
    // Asks first and kills only after five seconds without an end.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

void tst_portalpicker::init()
{
    // A picker that fails one pick on the bus fails the next ones the same
    // way, each after its deadline: the first failure says it all.
    if (m_failedOnBus)
        QSKIP("a pick before failed");
    m_portal = std::make_unique<StandInPortal>(QDBusConnection(QStringLiteral("stand-in")));
}

void tst_portalpicker::cleanup()
{
    // Failures before any picker was started, such as those in the tables of plain functions, do
    // not make later rows skip.
    if (QTest::currentTestFailed() && m_pickerOnBus)
        m_failedOnBus = true;
    QDBusConnection standIn(QStringLiteral("stand-in"));
    // Done here and not at the end of each test, because a failed check returns from the test
    // early and would leave the name taken for the next row.
    standIn.unregisterService(portalName);
    // The request paths lie below this one, so removing the tree takes them off the bus as well,
    // before reset() deletes their objects.
    standIn.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                             QDBusConnection::UnregisterTree);
    m_portal.reset();
    // The bus tells the pickers' connection that the portal's name went away
    // on its own time: a round trip there brings that news in before the next
    // row, whose picker would otherwise take it for its own portal ending.
    if (m_pickerOnBus) {
        QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName);
        QCoreApplication::processEvents();
    }
}

void tst_portalpicker::requestPath_data()
{
    QTest::addColumn<QString>("uniqueName");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << ":1.42"
                           << "huevix1"
                           << "/org/freedesktop/portal/desktop/request/1_42/huevix1";
    QTest::newRow("long") << ":1.12345"
                          << "huevix17"
                          << "/org/freedesktop/portal/desktop/request/1_12345/huevix17";
    // Every dot becomes an underscore, not just the first: 3.14.15 gives 3_14_15.
    QTest::newRow("three parts") << ":3.14.15"
                                 << "t_1"
                                 << "/org/freedesktop/portal/desktop/request/3_14_15/t_1";
    // From here on an empty result is expected: only a unique name, which starts with a colon, has
    // a request path.
    QTest::newRow("well-known name") << "org.example.Huevix"
                                     << "huevix1"
                                     << "";
    QTest::newRow("no name") << ""
                             << "huevix1"
                             << "";
    QTest::newRow("colon alone") << ":"
                                 << "huevix1"
                                 << "";
    // Elements of a D-Bus object path may hold only letters, digits and underscores. A dash in the
    // name or the token must therefore give no path rather than an invalid one.
    QTest::newRow("dash in name") << ":1.4-2"
                                  << "huevix1"
                                  << "";
    QTest::newRow("no token") << ":1.42"
                              << ""
                              << "";
    QTest::newRow("slash in token") << ":1.42"
                                    << "a/b"
                                    << "";
    QTest::newRow("dash in token") << ":1.42"
                                   << "a-b"
                                   << "";
}

void tst_portalpicker::requestPath()
{
    QFETCH(QString, uniqueName);
    QFETCH(QString, token);
    QFETCH(QString, expected);
    QCOMPARE(portal::requestPath(uniqueName, token), expected);
}

void tst_portalpicker::tokensDiffer()
{
    // Every token makes a path, and no two requests share one.
    QSet<QString> paths;
    // 1, 10 and 11 begin alike and the largest quint64 has twenty digits, so a token that cut its
    // number down to the first digit would show up as a shared path.
    for (quint64 serial :
         {quint64(1), quint64(2), quint64(10), quint64(11), std::numeric_limits<quint64>::max()}) {
        const QString path =
            portal::requestPath(QStringLiteral(":1.7"), portal::requestToken(serial));
        QVERIFY2(!path.isEmpty(), qPrintable(portal::requestToken(serial)));
        QVERIFY2(!paths.contains(path), qPrintable(path));
        paths.insert(path);
    }
}

void tst_portalpicker::colourFromComponents_data()
{
    QTest::addColumn<QVariantList>("components");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QColor>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each part is scaled by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    QTest::newRow("thirds of a fifth")
        << QVariantList{0.2, 0.4, 0.6} << true << QColor(51, 102, 153);
    QTest::newRow("black") << QVariantList{0.0, 0.0, 0.0} << true << QColor(0, 0, 0);
    QTest::newRow("white") << QVariantList{1.0, 1.0, 1.0} << true << QColor(255, 255, 255);
    QTest::newRow("exact 255ths") << QVariantList{1 / 255.0, 254 / 255.0, 128 / 255.0} << true
                                  << QColor(1, 254, 128);
    // 0.5 * 255 is 127.5, which rounds up to 128; cutting off the fraction would give 127. The
    // next row's 126.49 must go down to 126.
    QTest::newRow("half up") << QVariantList{0.5, 0.5, 0.5} << true << QColor(128, 128, 128);
    QTest::newRow("just below half")
        << QVariantList{126.49 / 255, 0.0, 0.0} << true << QColor(126, 0, 0);
    // Tiny overshoots count as rounding noise and give the nearest end of the range, while 1.01
    // and -0.01 further down are refused.
    QTest::newRow("float error near 1")
        << QVariantList{1.0000001, 0.0, 0.0} << true << QColor(255, 0, 0);
    QTest::newRow("float error near 0")
        << QVariantList{0.0, -0.0000001, 0.0} << true << QColor(0, 0, 0);
    QTest::newRow("above 1") << QVariantList{0.2, 1.01, 0.6} << false << QColor();
    QTest::newRow("below 0") << QVariantList{0.2, 0.4, -0.01} << false << QColor();
    QTest::newRow("0..255 instead") << QVariantList{51.0, 102.0, 153.0} << false << QColor();
    QTest::newRow("not a number") << QVariantList{nan, 0.4, 0.6} << false << QColor();
    QTest::newRow("infinite") << QVariantList{0.2, inf, 0.6} << false << QColor();
    // Scaled, this lies far outside the range of an int, where a conversion has no defined result.
    // The range has to be checked before converting.
    QTest::newRow("far above 1") << QVariantList{1e300, 0.4, 0.6} << false << QColor();
    QTest::newRow("far below 0") << QVariantList{0.2, -1e300, 0.6} << false << QColor();
    QTest::newRow("two") << QVariantList{0.2, 0.4} << false << QColor();
    QTest::newRow("four") << QVariantList{0.2, 0.4, 0.6, 1.0} << false << QColor();
    QTest::newRow("none") << QVariantList{} << false << QColor();
    // All three lie between 0 and 1, yet the colour is refused: the type has to be double, not
    // merely something that converts to it.
    QTest::newRow("whole numbers") << QVariantList{0, 1, 0} << false << QColor();
    QTest::newRow("texts") << QVariantList{"0.2", "0.4", "0.6"} << false << QColor();
}

void tst_portalpicker::colourFromComponents()
{
    QFETCH(QVariantList, components);
    QFETCH(bool, valid);
    QFETCH(QColor, expected);
    const auto colour = portal::colourFromComponents(components);
    QCOMPARE(colour.has_value(), valid);
    if (valid)
        QCOMPARE(*colour, expected);
}

void tst_portalpicker::readResponse_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QVariantMap>("results");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour");
    const QVariantList colour{0.2, 0.4, 0.6};
    QTest::newRow("picked") << 0u << QVariantMap{{"color", colour}} << int(portal::Outcome::Picked)
                            << QColor(51, 102, 153);
    QTest::newRow("picked, more results") << 0u << QVariantMap{{"other", 7}, {"color", colour}}
                                          << int(portal::Outcome::Picked) << QColor(51, 102, 153);
    QTest::newRow("picked black") << 0u << QVariantMap{{"color", QVariantList{0.0, 0.0, 0.0}}}
                                  << int(portal::Outcome::Picked) << QColor(0, 0, 0);
    QTest::newRow("no colour") << 0u << QVariantMap{} << int(portal::Outcome::Failed) << QColor();
    // The key on D-Bus is spelled "color"; a result under any other key counts as no colour.
    QTest::newRow("colour under another name")
        << 0u << QVariantMap{{"colour", colour}} << int(portal::Outcome::Failed) << QColor();
    QTest::newRow("colour as a text")
        << 0u << QVariantMap{{"color", "#336699"}} << int(portal::Outcome::Failed) << QColor();
    QTest::newRow("colour of two") << 0u << QVariantMap{{"color", QVariantList{0.2, 0.4}}}
                                   << int(portal::Outcome::Failed) << QColor();
    QTest::newRow("colour out of range")
        << 0u << QVariantMap{{"color", QVariantList{2.0, 0.4, 0.6}}} << int(portal::Outcome::Failed)
        << QColor();
    QTest::newRow("cancelled") << 1u << QVariantMap{} << int(portal::Outcome::Cancelled)
                               << QColor();
    // The code decides before the results are looked at: a valid colour does not turn code 1, 2 or
    // 3 into a pick.
    QTest::newRow("cancelled with a colour")
        << 1u << QVariantMap{{"color", colour}} << int(portal::Outcome::Cancelled) << QColor();
    QTest::newRow("ended otherwise")
        << 2u << QVariantMap{{"color", colour}} << int(portal::Outcome::Failed) << QColor();
    QTest::newRow("unknown code") << 3u << QVariantMap{{"color", colour}}
                                  << int(portal::Outcome::Failed) << QColor();
}

void tst_portalpicker::readResponse()
{
    QFETCH(uint, code);
    QFETCH(QVariantMap, results);
    QFETCH(int, kind);
    QFETCH(QColor, colour);
    const portal::Outcome outcome = portal::readResponse(code, results);
    QCOMPARE(int(outcome.kind), kind);
    // The colour is compared for a pick only, so the empty colours in the other rows are
    // placeholders.
    if (kind == portal::Outcome::Picked)
        QCOMPARE(outcome.colour, colour);
    // A failure always says why.
    QCOMPARE(outcome.detail.isEmpty(), kind != portal::Outcome::Failed);
}

QStringList tst_portalpicker::uniqueNames()
{
    QStringList names =
        QDBusConnection(QStringLiteral("stand-in")).interface()->registeredServiceNames();
    // Each connection has one unique name starting with a colon. Dropping the rest, such as the
    // bus's own org.freedesktop.DBus, leaves one entry per connection.
    names.removeIf([](const QString &name) { return !name.startsWith(u':'); });
    return names;
}

void tst_portalpicker::noBusBeforeStart()
{
    if (m_pickerOnBus)
        QSKIP("the picker's connection is already open");
    QDBusConnection(QStringLiteral("stand-in")).registerService(portalName);
    const QStringList before = uniqueNames();
    // Making a picker and letting events run must leave the list of connections as it was; the
    // session connection may appear only after start().
    PortalPicker picker;
    QCoreApplication::processEvents();
    QCOMPARE(uniqueNames(), before);
    picker.start();
    m_pickerOnBus = true;
    VERIFY_SOON(uniqueNames().size() > before.size(), messageMs);
    picker.cancel();
}

void tst_portalpicker::flushStandIn()
{
    // An earlier flush left this true, and the wait below would then end before the new marker
    // came.
    m_marked = false;
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/marker"),
                                          QStringLiteral("org.example.Marker"),
                                          QStringLiteral("Marked"), this, SLOT(marker()));
    // The marker's match rule has to be in place at the bus before the marker is sent, otherwise
    // the signal would be dropped. After that, the order of one sender's messages does the rest:
    // when the marker is in, everything sent before it is in too.
    flushPicker();
    QDBusConnection(QStringLiteral("stand-in"))
        .send(QDBusMessage::createSignal(QStringLiteral("/marker"),
                                         QStringLiteral("org.example.Marker"),
                                         QStringLiteral("Marked")));
    VERIFY_SOON(m_marked, messageMs);
    // Each flush connects anew, so the connection is taken away again to keep one marker from
    // calling the slot several times later.
    QDBusConnection::sessionBus().disconnect(QString(), QStringLiteral("/marker"),
                                             QStringLiteral("org.example.Marker"),
                                             QStringLiteral("Marked"), this, SLOT(marker()));
}

void tst_portalpicker::flushPicker()
{
    // The bus handles one connection's messages in order: when it has
    // answered this, it has handled the picker's match rules sent before.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).isValid());
}

void tst_portalpicker::pick_data()
{
    // Each row stores its own copy of the plan, so one variable serves them all. Rows that follow
    // without a reset change only the response or the error; assigning {} restores the defaults
    // before a different kind of case.
    QTest::addColumn<Plan>("plan");
    // "picked", "cancelled", "failed" (the portal could not pick) or
    // "missing" (no portal that can pick).
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QColor>("colour");
    // A word of what failed() says after the common message.
    QTest::addColumn<QString>("detail");
    // Whether the picker ends the request itself.
    QTest::addColumn<bool>("closes");

    const QVariantMap blue{{"color", ddd(0.2, 0.4, 0.6)}};
    Plan plan;
    plan.response = response(0, blue);
    QTest::newRow("picked") << plan << "picked" << QColor(51, 102, 153) << "" << false;
    // 1/255 gives 1, 0.5 gives 127.5 and so 128, and 0.998 gives 254.49 and so 254.
    plan.response = response(0, {{"color", ddd(1 / 255.0, 0.5, 0.998)}});
    QTest::newRow("picked, rounded") << plan << "picked" << QColor(1, 128, 254) << "" << false;
    plan.response = response(0, {{"color", ddd(0, 0, 0)}, {"extra", "ignored"}});
    QTest::newRow("picked black") << plan << "picked" << QColor(0, 0, 0) << "" << false;

    plan = {};
    // The picker must already listen on the predicted path when it makes the call, or this
    // Response would pass unheard.
    plan.respondFirst = true;
    plan.response = response(0, blue);
    QTest::newRow("response before the answer")
        << plan << "picked" << QColor(51, 102, 153) << "" << false;

    plan = {};
    // The picker has to leave the predicted path for the one in the answer, since the Response
    // comes there.
    plan.otherPath = true;
    plan.response = response(0, blue);
    QTest::newRow("path of the portal's choosing")
        << plan << "picked" << QColor(51, 102, 153) << "" << false;

    plan = {};
    // The false Response carries a well-formed black, so a picker that did not look at the sender
    // would report (0, 0, 0) in place of (51, 102, 153).
    plan.spoof = true;
    plan.response = response(0, blue);
    QTest::newRow("response from another program")
        << plan << "picked" << QColor(51, 102, 153) << "" << false;

    plan = {};
    plan.response = response(1);
    QTest::newRow("cancelled") << plan << "cancelled" << QColor() << "" << false;

    plan.response = response(2);
    QTest::newRow("ended otherwise") << plan << "failed" << QColor() << "ended the pick" << false;
    plan.response = response(7, blue);
    QTest::newRow("unknown response")
        << plan << "failed" << QColor() << "unknown response 7" << false;

    const QString malformed = QStringLiteral("could not have picked");
    plan.response = response(0, {{"color", structure({0.2, 0.4})}});
    QTest::newRow("colour of two") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0, {{"color", structure({0.2, 0.4, 0.6, 1.0})}});
    QTest::newRow("colour of four") << plan << "failed" << QColor() << malformed << false;
    // Whole numbers go out as (iii) and are refused for their type.
    plan.response = response(0, {{"color", structure({51, 102, 153})}});
    QTest::newRow("colour of whole numbers") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0, {{"color", structure({"0.2", "0.4", "0.6"})}});
    QTest::newRow("colour of texts") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0, {{"color", ddd(0.2, 1.5, 0.6)}});
    QTest::newRow("colour out of range") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0, {{"color", ddd(0.2, std::nan(""), 0.6)}});
    QTest::newRow("colour not a number") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0, {{"color", "#336699"}});
    QTest::newRow("colour as a text") << plan << "failed" << QColor() << malformed << false;
    // Three good doubles, but sent as an array (ad) where a structure (ddd) is expected.
    plan.response = response(0, {{"color", QVariant::fromValue(QList<double>{0.2, 0.4, 0.6})}});
    QTest::newRow("colour as an array") << plan << "failed" << QColor() << malformed << false;
    plan.response = response(0);
    QTest::newRow("no colour") << plan << "failed" << QColor() << "without a colour" << false;
    // One argument only, without the map of results, so the signal does not have a Response's
    // signature.
    plan.response = {QVariant(0u)};
    QTest::newRow("code alone") << plan << "failed" << QColor() << "instead of a response code"
                                << false;
    plan.response = {QVariant(QStringLiteral("0")), QVariant::fromValue(blue)};
    QTest::newRow("code as a text")
        << plan << "failed" << QColor() << "instead of a response code" << false;

    plan = {};
    // Nobody owns the name and this bus starts nothing on demand, so the call cannot reach anyone.
    plan.registered = false;
    QTest::newRow("no portal") << plan << "missing" << QColor() << "not running" << false;
    plan = {};
    // An unknown method or interface means a portal that cannot pick, reported like a missing one.
    // The other errors come from a portal that could not do it this time.
    plan.error = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
    QTest::newRow("no PickColor") << plan << "missing" << QColor() << "offers no picking" << false;
    plan.error = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
    QTest::newRow("no Screenshot") << plan << "missing" << QColor() << "offers no picking" << false;
    plan.error = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    QTest::newRow("error") << plan << "failed" << QColor() << "org.freedesktop.DBus.Error.Failed"
                           << false;
    plan.error = QStringLiteral("org.freedesktop.portal.Error.NotAllowed");
    QTest::newRow("not allowed") << plan << "failed" << QColor() << "NotAllowed" << false;
    plan = {};
    plan.badAnswer = true;
    QTest::newRow("answer not a path")
        << plan << "failed" << QColor() << "answered with an error" << false;
    plan = {};
    // The call runs into the picker's timeout. The portal may still hold the request, so this is
    // the one row in which the picker has to close it.
    plan.answer = false;
    QTest::newRow("no answer") << plan << "failed" << QColor() << "did not answer" << true;
    plan = {};
    plan.vanish = true;
    QTest::newRow("portal ends during the pick")
        << plan << "failed" << QColor() << "ended during" << false;
}

void tst_portalpicker::pick()
{
    QFETCH(Plan, plan);
    QFETCH(QString, outcome);
    QFETCH(QColor, colour);
    QFETCH(QString, detail);
    QFETCH(bool, closes);

    QDBusConnection standIn(QStringLiteral("stand-in"));
    // The object is registered before the name is taken, so whoever sees the name can already call
    // PickColor.
    QVERIFY(standIn.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   m_portal.get(), QDBusConnection::ExportAllSlots));
    if (plan.registered)
        QVERIFY(standIn.registerService(portalName));

    PortalPicker picker;
    picker.setCallTimeout(1000);
    QSignalSpy picked(&picker, &PortalPicker::picked);
    QSignalSpy cancelled(&picker, &PortalPicker::cancelled);
    QSignalSpy failed(&picker, &PortalPicker::failed);
    // Counts all three signals together, so a second outcome of another kind is noticed as well.
    auto outcomes = [&] { return picked.size() + cancelled.size() + failed.size(); };
    picker.start();
    m_pickerOnBus = true;

    if (plan.registered) {
        VERIFY_SOON(m_portal->call.type() == QDBusMessage::MethodCallMessage, messageMs);
        QCOMPARE(m_portal->parentWindow, QString());
        // Compares the type, not just the text: the token has to go out as a D-Bus string.
        QCOMPARE(m_portal->options.value(QStringLiteral("handle_token")).metaType(),
                 QMetaType::fromType<QString>());
        QCOMPARE(picker.requestPath(), m_portal->predictedPath());
        const QString path = plan.otherPath ? otherPath : m_portal->predictedPath();
        if (plan.respondFirst)
            m_portal->respond(path, plan.response);
        // At most one kind of answer is sent. With no error, no bad answer and answer false, the
        // call stays open until it times out.
        if (!plan.error.isEmpty())
            m_portal->answerError(plan.error);
        else if (plan.badAnswer)
            m_portal->answerWith(path);
        else if (plan.answer)
            m_portal->answer(path);
        if (plan.otherPath) {
            // The picker learns the new path only from the answer and must then subscribe there.
            // The Response may be sent only when that rule has reached the bus, hence the wait and
            // then the flush.
            COMPARE_SOON(picker.requestPath(), path, messageMs);
            flushPicker();
        }
        if (plan.spoof) {
            // A third connection with a unique name of its own, so the bus marks its signal with a
            // sender other than the portal's.
            QDBusConnection spoofer =
                QDBusConnection::connectToBus(m_address, QStringLiteral("spoofer"));
            QDBusMessage signal =
                QDBusMessage::createSignal(path, requestInterface, QStringLiteral("Response"));
            signal.setArguments(response(0, {{"color", ddd(0, 0, 0)}}));
            spoofer.send(signal);
            // Answered only once the bus has passed the signal on.
            QVERIFY(spoofer.interface()->isServiceRegistered(portalName).isValid());
        }
        if (plan.vanish)
            standIn.unregisterService(portalName);
        if (!plan.respondFirst && !plan.response.isEmpty())
            m_portal->respond(path, plan.response);
    }

    VERIFY_SOON(outcomes() > 0, outcomeMs);
    // Whatever else is on its way (an answer after the Response) changes
    // nothing.
    if (plan.registered && !plan.vanish)
        flushStandIn();
    // Checked after the flush, so a second outcome caused by a late message would be counted too.
    QCOMPARE(outcomes(), 1);
    // An empty path is the sign that the picker no longer holds a request.
    QCOMPARE(picker.requestPath(), QString());
    if (outcome == QLatin1String("picked")) {
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).value<QColor>(), colour);
    } else if (outcome == QLatin1String("cancelled")) {
        QCOMPARE(cancelled.size(), 1);
    } else {
        QCOMPARE(failed.size(), 1);
        const QString message = failed.at(0).at(0).toString();
        // The heading tells the user which case it is, a portal to be installed or started or a
        // pick that failed; the detail follows after an empty line.
        const QString heading = outcome == QLatin1String("missing")
                                    ? PortalPicker::neededMessage()
                                    : PortalPicker::couldNotPickMessage();
        QVERIFY2(message.startsWith(heading + QStringLiteral("\n\n")), qPrintable(message));
        QVERIFY2(message.contains(detail), qPrintable(message));
    }
    // A request the portal ended itself is not closed again; one it never
    // answered for is, lest its picking start late.
    if (closes)
        COMPARE_SOON(m_portal->closed, QStringList{m_portal->predictedPath()}, messageMs);
    else
        QCOMPARE(m_portal->closed, QStringList());
}

// The two flags cross: an answer before or after cancel(), on the predicted path or on another.
// Unanswered with another path is the hard one, as the picker learns what to close only after it
// was cancelled.
void tst_portalpicker::cancel_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("otherPath");
    QTest::newRow("while picking") << true << false;
    QTest::newRow("before the portal answered") << false << false;
    QTest::newRow("before the portal answered with a path of its own") << false << true;
    QTest::newRow("while picking on a path of the portal's own") << true << true;
}

// cancel() ends the request on the portal's side, says so at once, and
// whatever the portal sends afterwards changes nothing.
void tst_portalpicker::cancel()
{
    QFETCH(bool, answered);
    QFETCH(bool, otherPath);

    QDBusConnection standIn(QStringLiteral("stand-in"));
    QVERIFY(standIn.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   m_portal.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(standIn.registerService(portalName));
    PortalPicker picker;
    QSignalSpy picked(&picker, &PortalPicker::picked);
    QSignalSpy cancelled(&picker, &PortalPicker::cancelled);
    QSignalSpy failed(&picker, &PortalPicker::failed);
    picker.start();
    m_pickerOnBus = true;
    VERIFY_SOON(m_portal->call.type() == QDBusMessage::MethodCallMessage, messageMs);
    // The local flag hides the constant of the same name, so the path is reached with the scope
    // operator.
    const QString path = otherPath ? ::otherPath : m_portal->predictedPath();
    if (answered) {
        m_portal->answer(path);
        COMPARE_SOON(picker.requestPath(), path, messageMs);
    }

    picker.cancel();
    // No event loop runs after cancel(), so the signal must come from within the call and cannot
    // wait for the portal.
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(picker.requestPath(), QString());
    if (!answered)
        m_portal->answer(path);
    // Asks only that this path is among the closed ones: when the answer names another path, the
    // predicted one may have been closed as well.
    VERIFY_SOON(m_portal->closed.contains(path), messageMs);
    // A complete and valid pick that comes too late. The flush makes sure it has passed before the
    // counts are compared, otherwise they could hold merely because it was still on its way.
    m_portal->respond(path, response(0, {{"color", ddd(0.2, 0.4, 0.6)}}));
    flushStandIn();
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(picked.size(), 0);
    QCOMPARE(failed.size(), 0);

    // The next pick starts afresh.
    m_portal->call = {};
    // The same picker object is used again. The stored call was cleared above, so the wait sees
    // the new call, and predictedPath() then follows the new call's token.
    picker.start();
    VERIFY_SOON(m_portal->call.type() == QDBusMessage::MethodCallMessage, messageMs);
    m_portal->answer(m_portal->predictedPath());
    m_portal->respond(m_portal->predictedPath(), response(1));
    // The second cancelled() comes from the portal's code 1 and not from cancel(), which shows
    // that the picker listens again.
    COMPARE_SOON(cancelled.size(), 2, messageMs);
}

void tst_portalpicker::cancelWithoutPick()
{
    PortalPicker picker;
    QSignalSpy cancelled(&picker, &PortalPicker::cancelled);
    // With no pick open there is nothing to end, so no signal may come.
    picker.cancel();
    QCOMPARE(cancelled.size(), 0);
}

// A picker that goes away during a pick (the program ends) ends the request.
void tst_portalpicker::destroyedWhilePicking()
{
    QDBusConnection standIn(QStringLiteral("stand-in"));
    QVERIFY(standIn.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   m_portal.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(standIn.registerService(portalName));
    auto picker = std::make_unique<PortalPicker>();
    picker->start();
    m_pickerOnBus = true;
    VERIFY_SOON(m_portal->call.type() == QDBusMessage::MethodCallMessage, messageMs);
    m_portal->answer(m_portal->predictedPath());
    COMPARE_SOON(picker->requestPath(), m_portal->predictedPath(), messageMs);
    picker.reset();
    // Compares the whole list: the request is closed exactly once, and nothing else is.
    COMPARE_SOON(m_portal->closed, QStringList{m_portal->predictedPath()}, messageMs);
}

// Makes a QCoreApplication only: D-Bus needs an event loop, but nothing here needs a display.
QTEST_GUILESS_MAIN(tst_portalpicker)
#include "tst_portalpicker.moc"
