/*
 * Loads a file into the text document through the rtf reader and lets code query and format the
 * selection. The document is touched only after the whole read has succeeded, so a failed load
 * leaves the old text, name and length. The formatting setters go through the text cursor, which
 * read-only mode does not block.
 */
#include "toolkit/richtextview.h"

#include "rtf/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>

namespace {
bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::Bold;
}
} // namespace

RichTextView::RichTextView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setAcceptDrops(false);
    // Nothing to undo in a viewer; highlighting is not worth a history.
    document()->setUndoRedoEnabled(false);
}

bool RichTextView::loadFile(const QString &path, qint64 maxLength)
{
    // A folder, a device or a pipe is not a file to show.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte over the limit: with maxLength 100 a longer file yields 101 bytes and is
    // refused without being read whole.
    const QByteArray bytes = maxLength < 0 ? file.readAll() : file.read(maxLength + 1);
    if (file.error() != QFileDevice::NoError || (maxLength >= 0 && bytes.size() > maxLength))
        return false;
    rtf::load(bytes, document());
    setTextCursor(QTextCursor(document()));
    m_fileName = path;
    m_fileLength = bytes.size();
    return true;
}

std::optional<bool> RichTextView::selBold() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return isBold(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool anyBold = false;
    bool anyPlain = false;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment that only touches the selection does not count: for 5 to 10, one ending
            // at 5 or starting at 10 is passed over.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            (isBold(fragment.charFormat()) ? anyBold : anyPlain) = true;
        }
    }
    if (anyBold && anyPlain)
        return std::nullopt;
    // A selection without any fragment, such as a lone paragraph break, counts as not bold.
    return anyBold;
}

void RichTextView::setSelBold(bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(format);
}

void RichTextView::setSelUnderline(bool underline)
{
    QTextCharFormat format;
    format.setFontUnderline(underline);
    mergeCurrentCharFormat(format);
}

void RichTextView::setSelColor(const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    mergeCurrentCharFormat(format);
}

QString RichTextView::selText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}
