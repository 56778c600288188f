#include "toolkit/linklabel.h"

#include "toolkit/legacyfont.h"
#include "toolkit/palette.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFont(sansSerif(8.25, false, true));
    setTextColour(this, linkBlue);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
}

void LinkLabel::setBorderShown(bool shown)
{
    setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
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
