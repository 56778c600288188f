/*
 * Collects a paragraph as runs of equally formatted text and writes it to a QTextDocument when the
 * paragraph ends, since its block format is passed in only then. Callers append to the string
 * runText returns; a change of CharState closes the run, and endParagraph writes the block and its
 * runs. Runs refer to formats by index, so equal states share one. finish must come last, to close
 * the edit block the constructor opened.
 */
#include "rtf/documentbuilder.h"

#include <QTextDocument>

namespace rtf {
namespace {

constexpr qsizetype runCapacity = 64;

// QTextCursor::insertText copies the format it is given, and with it the hash
// the format keeps of itself once anything asks for it; a format never compared
// is hashed anew on every insertion. Comparing it once with another format that
// has properties of its own asks for that hash.
void cacheHash(const QTextCharFormat &format)
{
    static const QTextCharFormat other = [] {
        QTextCharFormat f;
        f.setProperty(QTextFormat::UserProperty, true);
        return f;
    }();
    [[maybe_unused]] const bool same = format == other;
}

} // namespace

char32_t insertableCharacter(char32_t c)
{
    // Nearly all text leaves by this first test. QTextDocument uses U+FDD0, U+FDD1 and U+FFFC as
    // its own markers and breaks paragraphs at U+2029, so these are replaced: U+2029 becomes
    // U+2028, a line feed U+FFFD.
    if (c >= 0x20 && c < 0xFDD0 && c != QChar::ParagraphSeparator)
        return c;
    if (c == QChar::ParagraphSeparator)
        return QChar::LineSeparator;
    if ((c < 0x20 && c != '\t') || c == 0xFDD0 || c == 0xFDD1 ||
        c == QChar::ObjectReplacementCharacter)
        return QChar::ReplacementCharacter;
    return c;
}

void makeInsertable(QString &text, qsizetype from)
{
    // Works on UTF-16 units: surrogates lie below U+FDD0 and pass unchanged, so pairs stay whole.
    for (qsizetype i = from; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(insertableCharacter(text[i].unicode())));
}

DocumentBuilder::DocumentBuilder(QTextDocument *document, const Tables &tables)
    : m_cursor(document), m_tables(tables)
{
    // One edit block: the document tells its views of the change once.
    m_cursor.beginEditBlock();
}

QString &DocumentBuilder::runText(const CharState &chars)
{
    // The old run must be closed before m_runState changes, because endRun takes the format from
    // it.
    if (!(chars == m_runState)) {
        endRun();
        m_runState = chars;
    }
    return m_runText;
}

void DocumentBuilder::endRun()
{
    if (m_runText.isEmpty())
        return;
    m_runs.push_back({std::move(m_runText), formatIndex(m_runState)});
    // Room for a usual run at once, rather than growing a character at a time.
    m_runText = QString();
    m_runText.reserve(runCapacity);
}

void DocumentBuilder::prependToParagraph(const QString &text, const CharState &chars)
{
    // The pending text must become a run first, or it would not count as following the label.
    // Unlike runText, this cleans the text itself.
    endRun();
    QString label = text;
    makeInsertable(label, 0);
    m_runs.insert(m_runs.begin(), Run{std::move(label), formatIndex(chars)});
}

bool DocumentBuilder::paragraphHasText() const
{
    return !m_runText.isEmpty() || !m_runs.empty();
}

void DocumentBuilder::endParagraph(const ParagraphState &paragraph)
{
    endRun();
    const QTextBlockFormat &format = blockFormat(paragraph);
    // A new document already has one empty block, which the first paragraph takes over; inserting
    // there would leave a blank line on top.
    if (m_blocks == 0)
        m_cursor.setBlockFormat(format);
    else
        m_cursor.insertBlock(format);
    ++m_blocks;
    for (const Run &run : m_runs)
        m_cursor.insertText(run.text, m_formats[run.format]);
    m_runs.clear();
}

void DocumentBuilder::tablesChanged()
{
    // Runs already gathered keep the formats they were given.
    endRun();
    // Only the lookup is emptied. m_formats keeps its entries, so indexes held by runs stay valid,
    // while an equal CharState is built afresh from the tables.
    m_formatIndexes.clear();
}

void DocumentBuilder::finish()
{
    m_cursor.endEditBlock();
}

int DocumentBuilder::formatIndex(const CharState &chars)
{
    // The current size is the index the new format will get when pushed below.
    const auto [found, added] = m_formatIndexes.try_emplace(chars, int(m_formats.size()));
    if (added) {
        m_formats.push_back(charFormat(chars));
        cacheHash(m_formats.back());
    }
    return found->second;
}

QTextCharFormat DocumentBuilder::charFormat(const CharState &chars) const
{
    QTextCharFormat format;
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    if (chars.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (chars.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Sizes come in half points: 23 gives 11.5.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (const FontEntry *font = m_tables.font(chars.font)) {
        format.setFontFamilies({font->name});
        if (font->hint != QFont::AnyStyle)
            format.setFontStyleHint(font->hint);
    }
    if (const QColor c = m_tables.colour(chars.foreground); c.isValid())
        format.setForeground(c);
    if (const QColor c = m_tables.colour(chars.background); c.isValid())
        format.setBackground(c);
    return format;
}

const QTextBlockFormat &DocumentBuilder::blockFormat(const ParagraphState &paragraph)
{
    // Remembers just the last format, enough for neighbouring paragraphs that are alike. The flag
    // keeps the first call from matching a state never set.
    if (m_hasBlockFormat && paragraph == m_lastParagraph)
        return m_lastBlockFormat;
    QTextBlockFormat format;
    format.setAlignment(paragraph.alignment);
    format.setLeftMargin(paragraph.leftIndent / twipsPerPixel);
    format.setRightMargin(paragraph.rightIndent / twipsPerPixel);
    format.setTextIndent(paragraph.firstIndent / twipsPerPixel);
    format.setTopMargin(paragraph.spaceBefore / twipsPerPixel);
    format.setBottomMargin(paragraph.spaceAfter / twipsPerPixel);
    m_lastParagraph = paragraph;
    m_lastBlockFormat = format;
    m_hasBlockFormat = true;
    return m_lastBlockFormat;
}

} // namespace rtf
