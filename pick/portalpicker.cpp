/*
 * Picks a colour through the desktop portal's PickColor call on the session bus. start subscribes
 * to the Response signal on a predicted request path and then calls asynchronously; callFinished
 * handles the reply, which only names the request, and response receives the colour later. A
 * non-empty m_path marks a running pick and says which request it is. Each ending goes through
 * finish, which clears that state before a signal is emitted, except destruction, which only
 * abandons the request. The functions in namespace portal do the parsing and hold no state.
 */
#include "pick/portalpicker.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <cmath>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString translated(const char *text)
{
    return QCoreApplication::translate("PortalPicker", text);
}

// Letters, digits and underscores: what one element of an object path may
// hold.
bool isPathElement(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isDigit() || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Ends the request at PATH; the portal sends no Response after that.
void sendClose(const QString &path)
{
    // send() waits for no answer, so this can be used while cancelling or destroying a picker
    // without blocking.
    QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
        portalService, path, requestInterface, QStringLiteral("Close")));
}

// The portal gave the call no answer in time: it might still start picking.
bool unanswered(const QDBusError &error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}

// What an error answer to the call means to the user, and whether it says
// that no portal can pick here at all.
struct Problem
{
    // Chooses between failMissing, whose message names what has to be installed, and fail.
    bool missing;
    QString detail;
};
Problem describe(const QDBusError &error, int timeout)
{
    const QString name = error.name();
    // The timeout is in milliseconds and is rounded up to whole seconds: 2500 gives (2500 + 999) /
    // 1000 = 3.
    if (unanswered(error))
        return {false, translated("The desktop portal did not answer within %1 s.")
                           .arg((timeout + 999) / 1000)};
    if (error.type() == QDBusError::ServiceUnknown ||
        name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")) ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {true, translated("The desktop portal is not running (%1).").arg(error.message())};
    // xdg-desktop-portal offers the Screenshot interface only where one of
    // its backends offers picking.
    if (error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownInterface ||
        error.type() == QDBusError::UnknownObject || error.type() == QDBusError::NotSupported)
        return {true,
                translated("The desktop portal here offers no picking (%1).").arg(error.message())};
    if (error.type() == QDBusError::Disconnected)
        return {false, translated("The connection to the D-Bus session bus was lost.")};
    // Both texts go into one arg() call, so a "%2" inside the error's message is not taken for a
    // placeholder.
    return {false, translated("The desktop portal answered with an error: %1 (%2).")
                       .arg(error.message(), name)};
}

} // namespace

namespace portal {

QString requestToken(quint64 serial)
{
    return QStringLiteral("huevix%1").arg(serial);
}

QString requestPath(const QString &uniqueName, const QString &token)
{
    // Unique bus names start with a colon, and the portal builds the request path from the
    // caller's. ":1.42" with the token huevix1 ends in /request/1_42/huevix1. An empty result
    // means that no path can be predicted, and start then gives up.
    if (!uniqueName.startsWith(u':'))
        return {};
    const QString sender = uniqueName.mid(1).replace(u'.', u'_');
    if (!isPathElement(sender) || !isPathElement(token))
        return {};
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

std::optional<QColor> colourFromComponents(const QVariantList &components)
{
    if (components.size() != 3)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        // Only doubles are accepted; an integer is refused, not converted.
        if (components[i].typeId() != QMetaType::Double)
            return std::nullopt;
        // Out of range before rounding: a value far outside 0..1 has no
        // whole number to round to. NaN fails the comparison too.
        const double scaled = components[i].toDouble() * 255.0;
        // Leaves room for small rounding errors: 1.001 scales to 255.255 and becomes 255, while
        // 1.01 scales to 257.55 and is refused.
        if (!(scaled >= -0.5 && scaled < 255.5))
            return std::nullopt;
        const long channel = std::lround(scaled);
        channels[i] = int(channel);
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// The results are looked at for code 0 only. The colour must already be a list of values, which is
// why response runs it through structureToList first.
Outcome readResponse(uint response, const QVariantMap &results)
{
    switch (response) {
    case 0: {
        const auto colour = results.find(QStringLiteral("color"));
        if (colour == results.end())
            return {
                Outcome::Failed, {}, translated("The desktop portal answered without a colour.")};
        const auto picked = colour->typeId() == QMetaType::QVariantList
                                ? colourFromComponents(colour->toList())
                                : std::nullopt;
        if (!picked)
            return {
                Outcome::Failed,
                {},
                translated("The desktop portal answered with a colour it could not have picked.")};
        return {Outcome::Picked, *picked, {}};
    }
    case 1:
        return {Outcome::Cancelled, {}, {}};
    case 2:
        return {Outcome::Failed,
                {},
                translated("The desktop portal ended the pick without a colour: its backend could "
                           "not pick (its own messages in the session's log may say why), or the "
                           "pick was ended there.")};
    default:
        return {
            Outcome::Failed,
            {},
            translated("The desktop portal answered with the unknown response %1.").arg(response)};
    }
}

// Qt leaves a D-Bus structure inside a variant map as an unread QDBusArgument. This reads its
// fields in order into a list, so a colour of three doubles becomes three QVariants. Other values
// come back unchanged, and the parsing above can work without any D-Bus type.
QVariant structureToList(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return value;
    QVariantList fields;
    argument.beginStructure();
    while (!argument.atEnd())
        fields.append(argument.asVariant());
    argument.endStructure();
    return fields;
}

} // namespace portal

PortalPicker::~PortalPicker()
{
    // Tells the portal to stop but emits nothing. The pending call is detached from this object
    // first, since as a child it would be deleted along with it and a late answer would go unread.
    if (!m_path.isEmpty())
        abandon();
}

QString PortalPicker::neededMessage()
{
    return tr("Picking a colour from the screen on Wayland needs the desktop portal "
              "(xdg-desktop-portal) with a backend that can pick colours: GNOME's, "
              "KDE's, or wlroots' with grim and slurp.");
}

QString PortalPicker::couldNotPickMessage()
{
    return tr("The desktop portal (xdg-desktop-portal) could not pick a colour from the screen.");
}

void PortalPicker::start()
{
    // A pick is already running; a second start leaves it as it is.
    if (!m_path.isEmpty())
        return;
    // The bus is reached here for the first time: the program's start-up
    // never waits on it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failMissing(tr("There is no D-Bus session bus (%1).").arg(bus.lastError().message()));
        return;
    }
    // Process-wide, as every picker shares the one connection.
    static quint64 serial = 0;
    // Counted up before use, so the first token is huevix1 and later requests on the shared
    // connection get paths of their own.
    const QString token = portal::requestToken(++serial);
    // The portal may answer on the request's path before its reply to the
    // call says which path that is: listen there before calling.
    const QString path = portal::requestPath(bus.baseService(), token);
    // subscribe stores the path even when it fails; fail then clears it again through finish, so a
    // later start is not refused.
    if (path.isEmpty() || !subscribe(path)) {
        fail(tr("Could not listen for the desktop portal's answer."));
        return;
    }
    // The call's timeout covers only the reply that names the request, not the time the user
    // takes. Without this watcher, a portal that quits during the pick would leave it waiting for
    // a Response that never comes.
    m_portalWatcher = new QDBusServiceWatcher(portalService, bus,
                                              QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { fail(tr("The desktop portal ended during the pick.")); });

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, screenshotInterface, QStringLiteral("PickColor"));
    // The portal uses handle_token as the last element of the request's path, which makes it the
    // path subscribed to above.
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    m_call = new QDBusPendingCallWatcher(bus.asyncCall(call, m_callTimeout), this);
    connect(m_call, &QDBusPendingCallWatcher::finished, this, &PortalPicker::callFinished);
}

void PortalPicker::cancel()
{
    if (m_path.isEmpty())
        return;
    // Has to come before finish, which clears the path that Close needs and would delete the
    // pending call whose answer may name another one.
    abandon();
    finish();
    emit cancelled();
}

void PortalPicker::callFinished(QDBusPendingCallWatcher *call)
{
    // Cleared at once, so that finish, reached through fail below, does not handle this watcher a
    // second time. It is the sender of the running signal, hence deleteLater.
    m_call = nullptr;
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // Sent before the failure is reported, because m_path is empty afterwards.
        if (unanswered(reply.error()))
            sendClose(m_path);
        const Problem problem = describe(reply.error(), m_callTimeout);
        if (problem.missing)
            failMissing(problem.detail);
        else
            fail(problem.detail);
        return;
    }
    // Portals older than handle_token choose the path themselves.
    const QString path = reply.value().path();
    // A successful reply does not end the pick, it only settles the path. Where the portal named
    // another one, the subscription moves there; the old one goes first, as subscribe overwrites
    // the m_path that unsubscribe reads.
    if (path != m_path) {
        unsubscribe();
        if (!subscribe(path))
            fail(tr("Could not listen for the desktop portal's answer."));
    }
}

void PortalPicker::response(const QDBusMessage &message)
{
    // Drops a Response that arrives after the pick has ended or that belongs to a path since
    // replaced.
    if (m_path.isEmpty() || message.path() != m_path)
        return;
    // This check also guarantees the two arguments read by index below.
    if (message.signature() != QLatin1String("ua{sv}")) {
        fail(tr("The desktop portal answered with %1 instead of a response code and results.")
                 .arg(message.signature()));
        return;
    }
    const QList<QVariant> arguments = message.arguments();
    QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));
    const auto colour = results.find(QStringLiteral("color"));
    if (colour != results.end())
        *colour = portal::structureToList(*colour);
    const portal::Outcome outcome = portal::readResponse(arguments.at(0).toUInt(), results);
    switch (outcome.kind) {
    case portal::Outcome::Picked:
        // The state is cleared before the signal goes out, so a connected slot may call start
        // again at once; with m_path still set, that call would do nothing.
        finish();
        emit picked(outcome.colour);
        break;
    case portal::Outcome::Cancelled:
        finish();
        emit cancelled();
        break;
    case portal::Outcome::Failed:
        fail(outcome.detail);
        break;
    }
}

bool PortalPicker::subscribe(const QString &path)
{
    m_path = path;
    // The slot is found by its signature text at run time, so renaming response or changing its
    // parameter compiles but makes the connection fail.
    return QDBusConnection::sessionBus().connect(portalService, path, requestInterface,
                                                 QStringLiteral("Response"), this,
                                                 SLOT(response(QDBusMessage)));
}

void PortalPicker::unsubscribe()
{
    // Must name the same path, interface, signal and slot as the connect in subscribe, or the
    // subscription stays.
    QDBusConnection::sessionBus().disconnect(portalService, m_path, requestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(response(QDBusMessage)));
}

// Ends the request on the portal's side: the path known now is closed, and
// one the portal's answer may still name once it comes.
void PortalPicker::abandon()
{
    sendClose(m_path);
    // No call is pending, so the reply has already settled the path and the Close above is enough.
    if (!m_call)
        return;
    QDBusPendingCallWatcher *call = m_call;
    m_call = nullptr;
    // Keeps callFinished from running for a pick that is over.
    call->disconnect(this);
    // It outlives this picker if need be; the call's timeout bounds its life.
    call->setParent(nullptr);
    // The watcher is its own context and the path is copied in, so nothing here touches the
    // picker, which may be gone by then. If the answer names the path already closed, or is an
    // error, nothing more is sent; a different path gets its own Close.
    connect(call, &QDBusPendingCallWatcher::finished, call,
            [closed = m_path](QDBusPendingCallWatcher *answered) {
                const QDBusPendingReply<QDBusObjectPath> reply = *answered;
                if (!reply.isError() && reply.value().path() != closed)
                    sendClose(reply.value().path());
                answered->deleteLater();
            });
}

void PortalPicker::fail(const QString &detail)
{
    finish();
    emit failed(couldNotPickMessage() + QStringLiteral("\n\n") + detail);
}

void PortalPicker::failMissing(const QString &detail)
{
    finish();
    emit failed(neededMessage() + QStringLiteral("\n\n") + detail);
}

// Resets the picker to its idle state and emits nothing; the callers do that afterwards. It may
// also run when nothing has started, as after a failed bus connection: the path is then empty and
// both watchers are null.
void PortalPicker::finish()
{
    // Needs m_path, so it comes before the clearing.
    if (!m_path.isEmpty())
        unsubscribe();
    m_path.clear();
    // Either may be the sender of the signal that ends the pick.
    for (QObject *watcher :
         {static_cast<QObject *>(m_call), static_cast<QObject *>(m_portalWatcher)}) {
        if (watcher) {
            // deleteLater leaves the watcher alive until the event loop runs again; disconnecting
            // keeps it from reporting to this object in the meantime.
            watcher->disconnect(this);
            watcher->deleteLater();
        }
    }
    m_call = nullptr;
    m_portalWatcher = nullptr;
}
