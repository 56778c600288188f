#pragma once

#include "rtf/state.h"

#include <QByteArray>

#include <functional>

// The font table ("\f1\fswiss\fcharset0 Arial;", in a group of its own or one
// after the other) and the colour table ("\red255\green0\blue0;" per entry).
namespace rtf {

class CodePages;
enum class Word;

class TableReader
{
public:
    // beforeChange runs before an entry is added, so that text read before it
    // keeps the formats it was read with.
    TableReader(Tables &tables, CodePages &codePages, std::function<void()> beforeChange);

    // A word in the font table.
    void fontWord(Word word, int value, bool hasParameter, int parameter, int documentCodePage);
    void fontByte(unsigned char byte, int documentCodePage);
    // The entry ends with its group as well as with ";".
    void endFont(int documentCodePage);

    void startColours();
    void colourWord(Word word, int parameter);
    void colourByte(unsigned char byte);

private:
    Tables &m_tables;
    CodePages &m_codePages;
    std::function<void()> m_beforeChange;

    bool m_fontOpen = false;
    int m_fontNumber = 0;
    FontEntry m_font;
    int m_charsetCodePage = 0;
    QByteArray m_fontName;

    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colourGiven = false;
};

} // namespace rtf
