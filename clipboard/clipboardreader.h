#pragma once

#include <QObject>
#include <QString>

#include <memory>

// What one read of the clipboard found.
struct ClipboardContent
{
    enum class Held {
        Text,
        // Nobody owns the clipboard, or its owner offers nothing.
        Nothing,
        // Data of other kinds: an image among them, or none.
        Image,
        NoText,
        // The owner did not answer in time.
        NoAnswer,
    };
    Held held = Held::Nothing;
    QString text;
};

// Reads the clipboard's text for Edit > Paste Code without keeping the window
// waiting. Qt's X11 clipboard waits for the owner's answer inside the call,
// 5 s a request, and a paste asks several times: a hung owner froze the
// window for 20-25 s. On X11 the reader asks the owner itself, once, on Qt's
// own connection, and takes the answer as an event; an owner that stays
// silent for a second has not answered. What the program owns itself, and
// the other platforms (Wayland, whose Qt reads a pipe for at most 1 s, and
// offscreen), are read through QClipboard, at once.
//
// It reads every text form a field's own paste (Ctrl+V) reads, in the same
// order: text/plain;charset=utf-8, UTF8_STRING, STRING, TEXT, text/plain.
class ClipboardReader : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardReader(QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Starts a read; finished() follows, possibly before this returns. A read
    // asked for while one still waits is not started, and gives false.
    bool read();
    bool reading() const;

signals:
    void finished(const ClipboardContent &content);

private:
    class XRead;
    std::unique_ptr<XRead> m_x;
};
