#pragma once

#include <QLabel>

// A label that acts as a button: blue, underlined, centred, with a hand cursor.
// With a pressed border it takes a single-line border while a mouse button is
// down on it, as a pressed look. It is clicked when a button is released over it
// after having been pressed on it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    LinkLabel(const QString &text, QWidget *parent = nullptr);

    void setPressedBorder(bool enabled) { m_pressedBorder = enabled; }
    // Shows or hides the single-line border; the readme viewer's file label sets
    // it itself around its dialog.
    void setBorderShown(bool shown);
    bool borderShown() const { return frameShape() != QFrame::NoFrame; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressedBorder = false;
    bool m_pressed = false;
};

inline const QColor linkBlue{0x00, 0x00, 0xC0};
