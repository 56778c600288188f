/*
 * Builds the font and colour tables from words and bytes that arrive one at a time. A font entry
 * opens with its number, gathers its properties and name, and is stored by endFont(); colour
 * components gather until a semicolon appends them. The fields hold the unfinished entry between
 * calls, and m_beforeChange runs just before either table changes.
 */
#include "rtf/tablereader.h"

#include "rtf/codepages.h"
#include "rtf/controlwords.h"

#include <algorithm>

namespace rtf {
namespace {

constexpr qsizetype maxFontNameBytes = 256;

} // namespace

// Both references are kept, so the tables and code pages must outlive the reader.
TableReader::TableReader(Tables &tables, CodePages &codePages, std::function<void()> beforeChange)
    : m_tables(tables), m_codePages(codePages), m_beforeChange(std::move(beforeChange))
{
}

void TableReader::fontWord(Word word, int value, bool hasParameter, int parameter,
                           int documentCodePage)
{
    switch (word) {
    case Word::Font:
        // The next entry's number ends one that had no ";".
        endFont(documentCodePage);
        m_fontOpen = true;
        m_fontNumber = hasParameter ? parameter : 0;
        m_font = FontEntry();
        m_charsetCodePage = 0;
        m_fontName.clear();
        break;
    case Word::FontFamily:
        m_font.hint = static_cast<QFont::StyleHint>(value);
        break;
    case Word::FontCharset:
        m_charsetCodePage = codePageOfCharset(parameter);
        break;
    case Word::FontCodePage:
        // An unknown page is ignored, so the charset can still decide in endFont().
        if (isKnownCodePage(parameter))
            m_font.codePage = parameter;
        break;
    default:
        break;
    }
}

void TableReader::fontByte(unsigned char byte, int documentCodePage)
{
    if (!m_fontOpen)
        return;
    if (byte == ';')
        endFont(documentCodePage);
    else if (byte >= 0x20 && m_fontName.size() < maxFontNameBytes)
        m_fontName.append(static_cast<char>(byte));
}

void TableReader::endFont(int documentCodePage)
{
    if (!m_fontOpen)
        return;
    // Closed first, so the group end that follows a ";" finds nothing left to store.
    m_fontOpen = false;
    // \cpg says more than \fcharset; the names of the symbol fonts more than both.
    if (m_font.codePage == 0)
        m_font.codePage = m_charsetCodePage;
    // The name stays raw bytes until here because the words that fix its code page may come at any
    // point before the end.
    const int nameCodePage = isKnownCodePage(m_font.codePage) ? m_font.codePage : documentCodePage;
    m_font.name = m_codePages.decode(nameCodePage, m_fontName).trimmed();
    if (const int symbol = codePageOfFontName(m_font.name))
        m_font.codePage = symbol;
    // A nameless entry leaves an earlier font of the same number in place.
    if (m_font.name.isEmpty())
        return;
    m_beforeChange();
    m_tables.fonts.insert_or_assign(m_fontNumber, m_font);
}

void TableReader::startColours()
{
    m_red = m_green = m_blue = 0;
    m_colourGiven = false;
}

void TableReader::colourWord(Word word, int parameter)
{
    const int component = std::clamp(parameter, 0, 255);
    if (word == Word::Red)
        m_red = component;
    else if (word == Word::Green)
        m_green = component;
    else if (word == Word::Blue)
        m_blue = component;
    else
        return;
    // Set even for zeros, so an explicit black differs from the automatic colour.
    m_colourGiven = true;
}

void TableReader::colourByte(unsigned char byte)
{
    if (byte != ';')
        return;
    // An entry with no components (usually the first) is the automatic colour.
    m_beforeChange();
    // The position is the index that formats refer to: in ";\red255;" red is entry 1.
    m_tables.colours.push_back(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
    startColours();
}

} // namespace rtf
