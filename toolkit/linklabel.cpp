#include "toolkit/linklabel.h"

#include "toolkit/legacyfont.h"
#include "toolkit/palette.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// QLabel's own interface is static text with only a focus action; this one
// makes the label the button or link it acts as.
class AccessibleLinkLabel : public QAccessibleWidget
{
public:
    explicit AccessibleLinkLabel(LinkLabel *label) : QAccessibleWidget(label) {}

    LinkLabel *label() const { return static_cast<LinkLabel *>(widget()); }

    QAccessible::Role role() const override
    {
        switch (label()->kind()) {
        case LinkLabel::Kind::Button:
            return QAccessible::PushButton;
        case LinkLabel::Kind::Link:
            return QAccessible::Link;
        case LinkLabel::Kind::Text:
            break;
        }
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = label()->text();
        return text;
    }

    // The press action comes first: a client that runs a control's first
    // action expects it to press. It reports no key binding, as Qt's own
    // buttons do: screen readers read a binding as the control's accelerator
    // ("Copy push button return").
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->kind() != LinkLabel::Kind::Text)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || label()->kind() == LinkLabel::Kind::Text) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The request is answered first, as Qt's own buttons do: a modal
        // dialog the click opens would otherwise hold it up until it closes.
        QMetaObject::invokeMethod(label(), &LinkLabel::click, Qt::QueuedConnection);
    }
};

QAccessibleInterface *accessibleLinkLabel(const QString &className, QObject *object)
{
    if (className != QLatin1String(LinkLabel::staticMetaObject.className()))
        return nullptr;
    auto *label = qobject_cast<LinkLabel *>(object);
    return label ? new AccessibleLinkLabel(label) : nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleLinkLabel);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFont(sansSerif(8.25, false, true));
    setTextColour(this, linkBlue);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setKind(Kind::Button);
}

void LinkLabel::setKind(Kind kind)
{
    m_kind = kind;
    setFocusPolicy(kind == Kind::Text ? Qt::NoFocus : Qt::TabFocus);
}

void LinkLabel::setBorderShown(bool shown)
{
    setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
}

void LinkLabel::click()
{
    emit clicked();
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    if (m_pressedBorder)
        setBorderShown(true);
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_pressedBorder)
        setBorderShown(false);
    if (!m_pressed || event->buttons() != Qt::NoButton)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    const bool plainKey = (event->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier;
    if (!plainKey) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Like a button, Space shows the press while it is down and clicks
        // when it comes up.
        if (!event->isAutoRepeat()) {
            m_spacePressed = true;
            if (m_pressedBorder)
                setBorderShown(true);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || !m_spacePressed) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    m_spacePressed = false;
    if (m_pressedBorder)
        setBorderShown(false);
    click();
}

void LinkLabel::focusOutEvent(QFocusEvent *event)
{
    // Space held down while the focus moves away is no click.
    if (m_spacePressed) {
        m_spacePressed = false;
        if (m_pressedBorder)
            setBorderShown(false);
    }
    QLabel::focusOutEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The old platform's buttons showed the focus as soon as they had it, not
    // only after the keyboard had been used.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(backgroundRole());
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
