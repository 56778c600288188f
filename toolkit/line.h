#pragma once

#include <QColor>
#include <QWidget>

// A straight line of one colour, placed in twips on its parent like the old
// platform's line control. It takes no mouse input, so it never hides the
// controls it is drawn across.
class Line : public QWidget
{
    Q_OBJECT
public:
    Line(QWidget *parent, const QString &name, double x1, double y1, double x2, double y2,
         const QColor &colour, int width = 1);

    QColor colour() const { return m_colour; }
    int lineWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    int m_width;
};

// The etched look: a grey line two pixels wide with a white one on the same
// coordinates drawn over it.
void addEtchedLine(QWidget *parent, const QString &greyName, const QString &whiteName, double x1,
                   double y1, double x2, double y2);

inline const QColor lineGrey{0x80, 0x80, 0x80};
inline const QColor lineWhite{0xFF, 0xFF, 0xFF};
