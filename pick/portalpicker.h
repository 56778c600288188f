#pragma once

#include "pick/screenpicker.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// The parts of a portal request that need no bus: its name, and what its
// answer means.
namespace portal {

// The handle_token of the serial-th request this program makes. A token is
// one element of an object path: letters, digits and underscores.
QString requestToken(quint64 serial);

// The object path the portal gives the request with that token from the
// connection with that unique name (":1.42" -> .../request/1_42/TOKEN), or an
// empty string for a name that is not a unique connection name.
QString requestPath(const QString &uniqueName, const QString &token);

// The colour the portal's three components from 0 to 1 stand for, each
// rounded to 0..255; nothing unless the list holds exactly three finite
// doubles within that range.
std::optional<QColor> colourFromComponents(const QVariantList &components);

// What the request's Response (its code and results) says. The results'
// "color" holds the components as a list of values, as
// structureToList makes it from the bus's (ddd).
struct Outcome
{
    enum Kind { Picked, Cancelled, Failed };
    Kind kind = Failed;
    QColor colour;  // Picked only
    QString detail; // Failed only: what went wrong, for the message's end
};
Outcome readResponse(uint response, const QVariantMap &results);

// The fields of a D-Bus structure (a QDBusArgument) as a list of values;
// anything else as it is.
QVariant structureToList(const QVariant &value);

} // namespace portal

// Picks through the desktop portal (org.freedesktop.portal.Screenshot's
// PickColor): on Wayland an X client sees other programs' windows as black, so
// the compositor's own picker is the only exact one there. Nothing touches
// D-Bus before start(); everything after it is asynchronous. While a pick is in
// progress, start() does nothing.
class PortalPicker : public ScreenPicker
{
    Q_OBJECT
public:
    using ScreenPicker::ScreenPicker;
    ~PortalPicker() override;

    void start() override;
    void cancel() override;

    // How long the portal may take to answer the call itself (the user's
    // picking comes after that answer and has no limit).
    void setCallTimeout(int milliseconds) { m_callTimeout = milliseconds; }

    // The object path of the request in progress, as far as it is known yet;
    // empty while no pick is in progress.
    QString requestPath() const { return m_path; }

    // The message failed() starts with where no portal can pick here: none
    // runs, none of its backends offers picking, or there is no session bus.
    static QString neededMessage();
    // The message failed() starts with where the portal is there but gave no
    // colour: it answered with an error or a failure, or not at all.
    static QString couldNotPickMessage();

private slots:
    void response(const QDBusMessage &message);

private:
    void callFinished(QDBusPendingCallWatcher *call);
    bool subscribe(const QString &path);
    void unsubscribe();
    void abandon();
    void fail(const QString &detail);
    void failMissing(const QString &detail);
    void finish();

    int m_callTimeout = 30000;
    // The request's path: the predicted one until the portal's answer names
    // it; empty while no pick is in progress.
    QString m_path;
    QDBusPendingCallWatcher *m_call = nullptr;
    QDBusServiceWatcher *m_portalWatcher = nullptr;
};
