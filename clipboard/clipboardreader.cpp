#include "clipboard/clipboardreader.h"

#include "pick/xcbreply.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// How long an owner may keep silent before its clipboard counts as not
// answering. A program that is there answers within milliseconds, also with
// megabytes, which come in pieces, each an answer of its own.
constexpr int answerDeadlineMs = 1000;
// A text sent in pieces is read up to this much: no code is that long, and an
// owner that never sends the last piece must not keep the paste reading (and
// the program's memory growing) for ever.
constexpr qsizetype maxTextBytes = 16 * 1024 * 1024;

// The text forms in the order a field's paste reads them, and how their
// bytes are read.
enum class Encoding { Utf8, Latin1 };
struct TextForm
{
    const char *name;
    Encoding encoding;
};
constexpr std::array<TextForm, 5> xTextForms{{
    {"text/plain;charset=utf-8", Encoding::Utf8},
    {"UTF8_STRING", Encoding::Utf8},
    {"STRING", Encoding::Latin1},
    {"TEXT", Encoding::Latin1},
    {"text/plain", Encoding::Utf8},
}};

QString decoded(QByteArray bytes, Encoding encoding)
{
    // Some owners end their text with the C string's NUL; a field drops it too.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// What QClipboard holds, read at once: the program's own copy, or a
// platform whose Qt never waits long.
ClipboardContent qtClipboardContent()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QStringList formats = data ? data->formats() : QStringList();
    if (formats.isEmpty())
        return {ClipboardContent::Held::Nothing, {}};
    // Asked once, of the one form taken: on Wayland each ask reads a pipe.
    for (const QString &form :
         {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
        if (formats.contains(form))
            return {ClipboardContent::Held::Text, decoded(data->data(form), Encoding::Utf8)};
    }
    for (const QString &form : formats) {
        if (form.startsWith(QLatin1String("image/")))
            return {ClipboardContent::Held::Image, {}};
    }
    return {ClipboardContent::Held::NoText, {}};
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// One read at a time of the CLIPBOARD selection, as ICCCM has it: a server
// timestamp first (a zero-length change of a property of our own window),
// then TARGETS, then the text in the best form offered, in pieces (INCR)
// where the owner sends it so. Every answer comes as an event on Qt's
// connection, which this filter takes out before Qt sees it.
class ClipboardReader::XRead : public QAbstractNativeEventFilter
{
public:
    XRead(ClipboardReader *reader, xcb_connection_t *connection);
    ~XRead() override;

    void start();
    bool waiting() const { return m_step != Step::Idle; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    enum class Step { Idle, Time, Targets, Text, Pieces };

    void ask(xcb_atom_t target);
    std::optional<QByteArray> takeProperty(xcb_atom_t *type);
    void targetsCame(const xcb_selection_notify_event_t &event);
    void textCame(const xcb_selection_notify_event_t &event);
    void pieceCame();
    void finish(ClipboardContent::Held held, const QString &text = {});

    ClipboardReader *m_reader;
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard;
    xcb_atom_t m_targets;
    xcb_atom_t m_incr;
    xcb_atom_t m_property;
    std::array<xcb_atom_t, xTextForms.size()> m_textForms{};
    xcb_atom_t m_pixmap = XCB_ATOM_PIXMAP;
    Step m_step = Step::Idle;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_pieces;
    QTimer m_deadline;
};

ClipboardReader::XRead::XRead(ClipboardReader *reader, xcb_connection_t *connection)
    : m_reader(reader), m_connection(connection)
{
    // Asked of the server alone, which always answers.
    m_clipboard = internAtom(connection, "CLIPBOARD");
    m_targets = internAtom(connection, "TARGETS");
    m_incr = internAtom(connection, "INCR");
    m_property = internAtom(connection, "HUEVIX_PASTE");
    for (std::size_t i = 0; i < xTextForms.size(); ++i)
        m_textForms[i] = internAtom(connection, xTextForms[i].name);
    // A window of our own to receive the answers; never shown.
    m_window = xcb_generate_id(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush(connection);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(answerDeadlineMs);
    QObject::connect(&m_deadline, &QTimer::timeout, reader,
                     [this] { finish(ClipboardContent::Held::NoAnswer); });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ClipboardReader::XRead::~XRead()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void ClipboardReader::XRead::start()
{
    // Nobody owns it: the server would answer "none" to any request.
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        finish(ClipboardContent::Held::Nothing);
        return;
    }
    m_step = Step::Time;
    m_pieces.clear();
    // Replaced, not appended to: an owner whose pieces were not all read may
    // have left one of another type there, to which nothing can be appended.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_property, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(m_connection);
    m_deadline.start();
}

void ClipboardReader::XRead::ask(xcb_atom_t target)
{
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, m_time);
    xcb_flush(m_connection);
    m_deadline.start();
}

std::optional<QByteArray> ClipboardReader::XRead::takeProperty(xcb_atom_t *type)
{
    // All of it at once, and deleted, which tells an owner sending pieces
    // that the next may come.
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 1, m_window, m_property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                               nullptr));
    if (!reply)
        return std::nullopt;
    *type = reply->type;
    const int bytes = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), bytes);
}

bool ClipboardReader::XRead::nativeEventFilter(const QByteArray &eventType, void *message,
                                               qintptr *)
{
    if (m_step == Step::Idle || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window != m_window || notify->atom != m_property ||
            notify->state != XCB_PROPERTY_NEW_VALUE)
            return notify->window == m_window;
        if (m_step == Step::Time) {
            m_time = notify->time;
            m_step = Step::Targets;
            ask(m_targets);
        } else if (m_step == Step::Pieces) {
            pieceCame();
        }
        return true;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        if (notify->requestor != m_window)
            return false;
        // An answer to an earlier read that came too late. Some owners
        // answer with no time at all.
        if (notify->time != m_time && notify->time != XCB_CURRENT_TIME)
            return true;
        if (m_step == Step::Targets)
            targetsCame(*notify);
        else if (m_step == Step::Text)
            textCame(*notify);
        return true;
    }
    default:
        return false;
    }
}

void ClipboardReader::XRead::targetsCame(const xcb_selection_notify_event_t &event)
{
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::optional<QByteArray> targets =
        event.property == XCB_ATOM_NONE ? std::nullopt : takeProperty(&type);
    if (!targets || type != XCB_ATOM_ATOM) {
        // An owner that names no forms gives no text to a field either.
        finish(ClipboardContent::Held::NoText);
        return;
    }
    const auto *offered = reinterpret_cast<const xcb_atom_t *>(targets->constData());
    const qsizetype count = targets->size() / qsizetype(sizeof(xcb_atom_t));
    auto isOffered = [&](xcb_atom_t form) {
        return form != XCB_ATOM_NONE &&
               std::find(offered, offered + count, form) != offered + count;
    };
    for (std::size_t i = 0; i < xTextForms.size(); ++i) {
        if (isOffered(m_textForms[i])) {
            m_encoding = xTextForms[i].encoding;
            m_step = Step::Text;
            ask(m_textForms[i]);
            return;
        }
    }
    bool image = isOffered(m_pixmap);
    for (qsizetype i = 0; i < count && !image; ++i) {
        const XcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(
            m_connection, xcb_get_atom_name(m_connection, offered[i]), nullptr));
        image = name && QByteArray(xcb_get_atom_name_name(name.get()),
                                   xcb_get_atom_name_name_length(name.get()))
                            .startsWith("image/");
    }
    finish(image ? ClipboardContent::Held::Image : ClipboardContent::Held::NoText);
}

void ClipboardReader::XRead::textCame(const xcb_selection_notify_event_t &event)
{
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::optional<QByteArray> text =
        event.property == XCB_ATOM_NONE ? std::nullopt : takeProperty(&type);
    if (!text) {
        finish(ClipboardContent::Held::NoText);
        return;
    }
    if (type == m_incr) {
        // Taking the property away asked for the first piece.
        m_step = Step::Pieces;
        m_deadline.start();
        return;
    }
    finish(ClipboardContent::Held::Text, decoded(*text, m_encoding));
}

void ClipboardReader::XRead::pieceCame()
{
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::optional<QByteArray> piece = takeProperty(&type);
    if (!piece) {
        finish(ClipboardContent::Held::NoText);
        return;
    }
    // An empty piece ends the text.
    if (piece->isEmpty()) {
        finish(ClipboardContent::Held::Text, decoded(m_pieces, m_encoding));
        return;
    }
    m_pieces += *piece;
    if (m_pieces.size() > maxTextBytes) {
        m_pieces.truncate(maxTextBytes);
        finish(ClipboardContent::Held::Text, decoded(m_pieces, m_encoding));
        return;
    }
    m_deadline.start();
}

void ClipboardReader::XRead::finish(ClipboardContent::Held held, const QString &text)
{
    m_step = Step::Idle;
    m_deadline.stop();
    m_pieces.clear();
    emit m_reader->finished({held, text});
}

ClipboardReader::ClipboardReader(QObject *parent) : QObject(parent) {}

ClipboardReader::~ClipboardReader() = default;

bool ClipboardReader::reading() const
{
    return m_x && m_x->waiting();
}

bool ClipboardReader::read()
{
    if (reading())
        return false;
    // The offscreen platform answers for X11 too, without a connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || QGuiApplication::clipboard()->ownsClipboard()) {
        emit finished(qtClipboardContent());
        return true;
    }
    if (!m_x)
        m_x = std::make_unique<XRead>(this, connection);
    m_x->start();
    return true;
}
