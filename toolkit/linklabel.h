#pragma once

#include <QLabel>

// A label that acts as a button: blue, underlined, centred, with a hand cursor.
// With a pressed border it takes a single-line border while a mouse button is
// down on it, as a pressed look. It is clicked when a button is released over it
// after having been pressed on it.
//
// The keyboard reaches it with Tab (a mouse click leaves the focus where it
// was, as the old label did); it then shows a focus rectangle, and Enter or
// Space clicks it. Assistive technology sees a push button or a link whose
// press action clicks it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    // What the label is to the keyboard and to assistive technology. A label
    // that only looks like a link and does nothing is text: it takes no focus
    // and offers no action, so a screen reader does not announce a dead link.
    enum class Kind { Button, Link, Text };

    LinkLabel(const QString &text, QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    void setPressedBorder(bool enabled) { m_pressedBorder = enabled; }
    // Shows or hides the single-line border; the readme viewer's file label sets
    // it itself around its dialog.
    void setBorderShown(bool shown);
    bool borderShown() const { return frameShape() != QFrame::NoFrame; }

    // Does what a click with the mouse does.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind = Kind::Button;
    bool m_pressedBorder = false;
    bool m_pressed = false;
    bool m_spacePressed = false;
};

inline const QColor linkBlue{0x00, 0x00, 0xC0};
