#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The old controls took a fore and a back colour each; here they are roles of
// the widget's palette.

inline void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The box must fill its background (autoFillBackground) for this to show.
inline void setBackgroundColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}
