#pragma once

#include <QTextEdit>

#include <optional>

// The old rich text control as the readme viewer uses it: a view of one file,
// RTF or plain text, read by our own reader (rtf/rtfreader.h). It is read-only
// to typing, as a viewer, but the selection can be made, formatted and copied.
class RichTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextView(QWidget *parent = nullptr);

    // Shows the file; false, with the view unchanged, when it cannot be read.
    // A file longer than maxLength bytes (when given) is not loaded, even one
    // that grew after its size was looked at.
    bool loadFile(const QString &path, qint64 maxLength = -1);
    // The path last loaded, as it was given, and how many bytes it had.
    QString fileName() const { return m_fileName; }
    qint64 fileLength() const { return m_fileLength; }

    // Whether the selection is bold; no answer when it is partly bold, like the
    // old control's Null. Without a selection, the format at the cursor.
    std::optional<bool> selBold() const;
    void setSelBold(bool bold);
    void setSelUnderline(bool underline);
    void setSelColor(const QColor &colour);
    // The selection as plain text, paragraph and line breaks as "\n".
    QString selText() const;

private:
    QString m_fileName;
    qint64 m_fileLength = 0;
};
