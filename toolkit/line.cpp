#include "toolkit/line.h"

#include "toolkit/twips.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

// Lines only decorate: assistive technology sees separators, which screen
// readers pass over, rather than unnamed panels.
QAccessibleInterface *accessibleLine(const QString &className, QObject *object)
{
    if (className != QLatin1String(Line::staticMetaObject.className()))
        return nullptr;
    auto *line = qobject_cast<Line *>(object);
    return line ? new QAccessibleWidget(line, QAccessible::Separator) : nullptr;
}

} // namespace

Line::Line(QWidget *parent, const QString &name, double x1, double y1, double x2, double y2,
           const QColor &colour, int width)
    : QWidget(parent), m_colour(colour), m_width(width)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleLine);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPoint from = twips::point(x1, y1, this);
    const QPoint to = twips::point(x2, y2, this);
    // The width is drawn inside: it grows right of a vertical line and below a
    // horizontal one, never across the coordinates.
    const QRect box(
        QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
        QPoint(std::max(from.x(), to.x()) + width - 1, std::max(from.y(), to.y()) + width - 1));
    setGeometry(box);
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
}

void addEtchedLine(QWidget *parent, const QString &greyName, const QString &whiteName, double x1,
                   double y1, double x2, double y2)
{
    new Line(parent, greyName, x1, y1, x2, y2, lineGrey, 2);
    new Line(parent, whiteName, x1, y1, x2, y2, lineWhite, 1);
}
