/*
 * Turns RTF bytes into the content of a QTextDocument in one pass. The main loop splits the input
 * into braces, controls and text; an opening brace pushes a copy of the current group state and a
 * closing one drops it, so formats end with their group. The destination in that state decides
 * whether bytes reach the document builder, the font, colour or list tables, or nothing. Two
 * things can wait between calls, bytes not yet decoded and half a surrogate pair, and both must be
 * settled before other text or a paragraph end is added.
 */
#include "rtf/reader.h"

#include "rtf/codepages.h"
#include "rtf/controlwords.h"
#include "rtf/documentbuilder.h"
#include "rtf/listtables.h"
#include "rtf/state.h"
#include "rtf/tablereader.h"

#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace rtf {
namespace {

// The RTF specification's own limit; a longer word is read whole and unknown.
constexpr qsizetype maxWordLength = 32;
// Further digits are read and dropped, so a parameter never overflows.
constexpr int maxParameterDigits = 10;
// 22 inches, the widest page the old platform knew.
constexpr int maxTabTwips = 31680;
// Half an inch, RTF's tab stops when \deftab does not say.
constexpr int defaultTabTwips = 720;
// Marks the code page cache as empty. Fonts taken from \f for text and from list labels are 0 or
// more, so neither can equal it.
constexpr int noFont = std::numeric_limits<int>::min();

// What each byte can be, looked up once per byte of the file.
enum ByteClass : unsigned char { Letter = 1, Digit = 2, PlainText = 4 };

// Built at compile time; the bits combine, so 'a' is Letter and PlainText (5), '7' is Digit and
// PlainText (6), and '{' is 0. Bytes from 0x80 up count as plain text, while those below 0x20 have
// no bit and end a stretch.
constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0x20; c < 0x100; ++c) {
        if (c != '{' && c != '}' && c != '\\')
            classes[c] |= PlainText;
    }
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= Letter;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= Letter;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= Digit;
    return classes;
}();

bool isLetter(char c)
{
    // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
    return byteClasses[static_cast<uchar>(c)] & Letter;
}

bool isDigit(char c)
{
    return byteClasses[static_cast<uchar>(c)] & Digit;
}

// Bytes that are text as they stand, read a stretch at a time.
bool isPlainTextByte(char c)
{
    return byteClasses[static_cast<uchar>(c)] & PlainText;
}

// Gives 0 to 15, or -1 for a byte that is no hexadecimal digit, in either case of letter.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Good for one input: nothing sets m_position or m_finished back, so run() is called once.
class Reader
{
public:
    Reader(QByteArrayView input, QTextDocument *document)
        : m_input(input), m_document(document), m_builder(document, m_tables),
          m_tableReader(m_tables, m_codePages, [this] { tablesChanging(); })
    {
        setDefaultTab(defaultTabTwips);
        // The state outside every group; "{\rtf" opens the document's group.
        m_groups.emplace_back();
    }

    // Each branch moves m_position forward by at least one byte, which is what ends the loop.
    // Input that stops with groups still open also reaches finish(), so its last paragraph is
    // kept.
    void run()
    {
        const qsizetype size = m_input.size();
        while (m_position < size && !m_finished) {
            switch (m_input[m_position]) {
            case '{':
                ++m_position;
                openGroup();
                break;
            case '}':
                ++m_position;
                closeGroup();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                // Line ends in RTF only wrap the file's lines.
                ++m_position;
                break;
            default:
                readText();
                break;
            }
        }
        finish();
    }

private:
    Group &group() { return m_groups.back(); }

    // The new group starts as a copy of its parent, so it inherits formats and destination, and
    // its own changes vanish when closeGroup() pops it.
    void openGroup()
    {
        m_fallbackLeft = 0;
        // Has to come before the Skip test: in "{\*{" the star turns the outer group into a
        // skipped one, and the inner brace is then only counted.
        resolveStar();
        // Nothing inside a skipped group matters but where it ends.
        if (group().destination == Destination::Skip) {
            // Groups within a skipped one are counted, not pushed. In "{\*\foo{a{b}}}", with \foo
            // unknown, the count goes 1, 2, 1, 0, and the last brace then pops the skipped group
            // itself.
            ++m_skipDepth;
            return;
        }
        m_groups.push_back(m_groups.back());
    }

    void closeGroup()
    {
        m_fallbackLeft = 0;
        m_starPending = false;
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return;
        }
        // Inner groups inherit the destination, so this runs for the group around a single font as
        // well as for the table's own group.
        if (group().destination == Destination::FontTable)
            m_tableReader.endFont(m_documentCodePage);
        // The document's own group ends the document; what follows is not read.
        if (m_groups.size() <= 2) {
            // Entry 0 is the state outside and entry 1 the document's group, so a stray '}' before
            // any group also stops reading. Nothing is popped here: m_groups stays non-empty, and
            // finish() still finds the paragraph format of the document's group.
            m_finished = true;
            return;
        }
        // The depth is taken before the pop, so it is the same count that listWord() passed while
        // this group was open. The level's text is decoded with the code page of its font when it
        // has one.
        if (ListLevel *level = m_listTables.endGroup(m_groups.size()))
            decodeLevelText(*level, level->font >= 0 ? codePageOf(level->font) : m_documentCodePage,
                            m_codePages);
        m_groups.pop_back();
    }

    // "\*" makes the destination that follows skipped when the reader does not
    // know its word; anything but a word after it leaves nothing to know.
    void resolveStar()
    {
        if (!m_starPending)
            return;
        m_starPending = false;
        group().destination = Destination::Skip;
    }

    // Takes one byte below 0x20 by itself, or else the longest stretch of plain bytes, so that
    // ordinary text is not handled byte by byte.
    void readText()
    {
        resolveStar();
        const qsizetype start = m_position;
        if (!isPlainTextByte(m_input[start])) {
            ++m_position;
            if (!takeFallback())
                textByte(static_cast<uchar>(m_input[start]));
            return;
        }
        const char *const data = m_input.data();
        const char *const last = data + m_input.size();
        const char *p = data + start + 1;
        while (p < last && isPlainTextByte(*p))
            ++p;
        const qsizetype end = p - data;
        m_position = end;
        QByteArrayView bytes = m_input.sliced(start, end - start);
        const qsizetype fallback = std::min<qsizetype>(m_fallbackLeft, bytes.size());
        m_fallbackLeft -= static_cast<int>(fallback);
        bytes = bytes.sliced(fallback);
        if (bytes.isEmpty())
            return;
        if (group().destination == Destination::Text) {
            if (!group().chars.hidden)
                appendBytes(bytes);
            return;
        }
        // Hidden formatting is not looked at here, since it concerns document text only. In a
        // skipped group tableByte() drops the bytes.
        for (const char c : bytes)
            tableByte(static_cast<uchar>(c));
    }

    // Starts on the backslash itself. A word is letters, an optional signed number and one
    // optional space: "\fs24 Hi" gives "fs" and 24 and leaves m_position on the 'H'. A backslash
    // that ends the input is dropped.
    void readControl()
    {
        const qsizetype size = m_input.size();
        ++m_position;
        if (m_position >= size)
            return;
        const char first = m_input[m_position];
        if (isLetter(first)) {
            // Read through a pointer: every control word of the file passes here.
            const char *const data = m_input.data();
            const char *const end = data + size;
            const char *p = data + m_position;
            const char *const start = p;
            std::uint32_t hash = wordHashStart;
            while (p < end && isLetter(*p)) {
                hash = wordHashStep(hash, *p);
                ++p;
            }
            const qsizetype length = p - start;
            bool negative = false;
            // The minus belongs to the word only when a digit follows; in "\par-x" it stays in the
            // input as text.
            if (end - p > 1 && *p == '-' && isDigit(p[1])) {
                negative = true;
                ++p;
            }
            bool hasParameter = false;
            qint64 value = 0;
            int digits = 0;
            while (p < end && isDigit(*p)) {
                if (digits < maxParameterDigits)
                    value = value * 10 + (*p - '0');
                ++digits;
                ++p;
                hasParameter = true;
            }
            // One space ends the word and is swallowed with it; a second one is text.
            if (p < end && *p == ' ')
                ++p;
            // Must be set before controlWord() is called, because \bin moves it on past its data.
            m_position = p - data;
            // Ten digits fit in 64 bits but not in an int: 9999999999 becomes 2147483647. Its
            // negative is in range too, so the cast below loses nothing.
            value = std::min<qint64>(value, std::numeric_limits<int>::max());
            // A word past the longest known one is unknown, whatever it hashes to.
            const WordInfo info =
                length > maxWordLength ? WordInfo{} : lookUp(QByteArrayView(start, length), hash);
            controlWord(info, hasParameter, static_cast<int>(negative ? -value : value));
            return;
        }
        // "\'e9" gives 14 * 16 + 9 = 233. When a digit is wrong, reading resumes at that byte, so
        // in "\'4z" the 'z' is read as text. A brace written as "\'7b" is text as well and opens
        // no group.
        if (first == '\'') {
            resolveStar();
            ++m_position;
            const int high = m_position < size ? hexValue(m_input[m_position]) : -1;
            if (high < 0)
                return;
            ++m_position;
            const int low = m_position < size ? hexValue(m_input[m_position]) : -1;
            if (low < 0)
                return;
            ++m_position;
            if (!takeFallback())
                textByte(static_cast<uchar>(high * 16 + low));
            return;
        }
        ++m_position;
        controlSymbol(first);
    }

    // After \uN the next \ucN characters are the fallback for readers without
    // Unicode; a control word, symbol or \'hh counts as one.
    bool takeFallback()
    {
        if (m_fallbackLeft <= 0)
            return false;
        --m_fallbackLeft;
        return true;
    }

    // The order of the tests matters: binary data is stepped over first, even in a skipped group,
    // because its bytes may look like braces. Fallback words are dropped next, and only then may a
    // word change the group or the tables.
    void controlWord(WordInfo info, bool hasParameter, int parameter)
    {
        // The star counts for this one word, whether or not the word turns out to be known.
        const bool starred = std::exchange(m_starPending, false);
        if (info.word == Word::Bin) {
            // Binary data would otherwise be read as text and control words.
            const qsizetype length = hasParameter ? std::max(parameter, 0) : 0;
            // A missing or negative length skips nothing, and a length beyond the input stops at
            // its end.
            m_position += std::min(length, m_input.size() - m_position);
            takeFallback();
            return;
        }
        if (takeFallback())
            return;
        Group &g = group();
        if (g.destination == Destination::Skip)
            return;
        if (starred && info.word == Word::Unknown) {
            g.destination = Destination::Skip;
            return;
        }
        if (isListWord(info.word)) {
            listWord(info.word, hasParameter, parameter);
            return;
        }
        // In the colour table every word that is no list word stops here, so none of them reaches
        // the text formats or the switch below.
        if (g.destination == Destination::ColourTable) {
            m_tableReader.colourWord(info.word, parameter);
            return;
        }
        if (applyFormatWord(info.word, hasParameter, parameter, g))
            return;
        switch (info.word) {
        case Word::SkippedDestination:
            g.destination = Destination::Skip;
            break;
        case Word::FontTable:
            g.destination = Destination::FontTable;
            break;
        case Word::ColourTable:
            g.destination = Destination::ColourTable;
            m_tableReader.startColours();
            break;
        case Word::Par:
            if (g.destination == Destination::Text)
                paragraphBreak();
            break;
        case Word::Line:
            textCharacter(QChar::LineSeparator);
            break;
        case Word::Tab:
            textCharacter(u'\t');
            break;
        case Word::Character:
            textCharacter(static_cast<char32_t>(info.value));
            break;
        // The same word means three things: the entry being described in the font table, the font
        // of a list level, or the font of the text that follows. A number without an entry in the
        // font table is accepted; codePageOf() then uses the document's code page.
        case Word::Font:
            if (g.destination == Destination::FontTable)
                m_tableReader.fontWord(info.word, info.value, hasParameter, parameter,
                                       m_documentCodePage);
            else if (g.destination == Destination::ListLevel && hasParameter)
                m_listTables.levelFont(parameter);
            else if (hasParameter && parameter >= 0)
                g.chars.font = parameter;
            break;
        case Word::FontFamily:
        case Word::FontCharset:
        case Word::FontCodePage:
            if (g.destination == Destination::FontTable)
                m_tableReader.fontWord(info.word, info.value, hasParameter, parameter,
                                       m_documentCodePage);
            break;
        case Word::Unicode:
            if (hasParameter) {
                if (g.destination == Destination::Text)
                    unicodeUnit(parameter);
                else if (g.destination == Destination::LevelText)
                    m_listTables.unicode(static_cast<char32_t>(parameter & 0xFFFF));
                // Set for every destination and for hidden text too, or the fallback characters
                // would be read as text of their own.
                m_fallbackLeft = g.unicodeSkip;
            }
            break;
        case Word::AnsiCodePage:
            if (hasParameter)
                setDocumentCodePage(parameter);
            break;
        case Word::Ansi:
            setDocumentCodePage(1252);
            break;
        case Word::Mac:
            setDocumentCodePage(10000);
            break;
        case Word::Pc:
            setDocumentCodePage(437);
            break;
        case Word::Pca:
            setDocumentCodePage(850);
            break;
        case Word::DefaultTab:
            // Zero or a negative distance leaves the current tab stops as they are.
            if (hasParameter && parameter > 0)
                setDefaultTab(std::min(parameter, maxTabTwips));
            break;
        case Word::DefaultFont:
            if (hasParameter) {
                // Has to come before the assignment, so that waiting bytes are written while the
                // old default font is still in place.
                tablesChanging();
                m_tables.defaultFont = parameter;
            }
            break;
        default:
            break;
        }
    }

    // A paragraph's own list words; the rest are the list tables'.
    void listWord(Word word, bool hasParameter, int parameter)
    {
        Group &g = group();
        if (g.destination != Destination::Text) {
            m_listTables.word(word, hasParameter, parameter, g.destination, m_groups.size());
            return;
        }
        switch (word) {
        case Word::ListText:
            // The destination stays Text, so the written label goes into the paragraph as ordinary
            // text; the flag keeps endParagraph() from adding a second one.
            m_listTextSeen = true;
            break;
        case Word::ListNumber:
            // 0 means no list, and a missing or negative number becomes 0.
            g.paragraph.list = std::max(parameter, 0);
            break;
        case Word::ListLevelNumber:
            g.paragraph.listLevel = std::clamp(parameter, 0, listLevels - 1);
            break;
        default:
            m_listTables.word(word, hasParameter, parameter, g.destination, m_groups.size());
            break;
        }
    }

    void controlSymbol(char symbol)
    {
        if (symbol == '*') {
            if (!takeFallback() && group().destination != Destination::Skip)
                m_starPending = true;
            return;
        }
        // A symbol other than '*' after "\*" makes the group a skipped one, and the test below
        // then drops the symbol as well.
        resolveStar();
        if (takeFallback())
            return;
        Group &g = group();
        if (g.destination == Destination::Skip)
            return;
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            // Passed on as a byte, not as a character, because in a two-byte code page it may be
            // the second half of one, as 0x5C can be in Shift-JIS.
            textByte(static_cast<uchar>(symbol));
            break;
        case '~':
            textCharacter(QChar::Nbsp);
            break;
        case '_':
            textCharacter(u'\u2011');
            break;
        case '\r':
        case '\n':
            // A backslash before a line end works like \par. With CR LF it breaks once: the CR is
            // taken here and run() passes over the LF.
            if (g.destination == Destination::Text)
                paragraphBreak();
            break;
        default:
            // "\-" (an optional hyphen), "\:" and "\|" show nothing.
            break;
        }
    }

    // Takes single bytes from \'hh, escaped symbols and raw control bytes. Tables get each of them
    // as it is, while the document keeps only the tab of those below 0x20.
    void textByte(uchar byte)
    {
        if (group().destination != Destination::Text) {
            tableByte(byte);
            return;
        }
        if (byte == '\t') {
            textCharacter(u'\t');
            return;
        }
        if (byte < 0x20 || group().chars.hidden)
            return;
        const char c = static_cast<char>(byte);
        appendBytes(QByteArrayView(&c, 1));
    }

    // Text of the tables, which is never the document's.
    void tableByte(uchar byte)
    {
        switch (group().destination) {
        case Destination::FontTable:
            m_tableReader.fontByte(byte, m_documentCodePage);
            break;
        case Destination::ColourTable:
            m_tableReader.colourByte(byte);
            break;
        case Destination::LevelText:
        case Destination::LevelNumbers:
            m_listTables.byte(byte, group().destination);
            break;
        default:
            break;
        }
    }

    void appendBytes(QByteArrayView bytes)
    {
        resolveSurrogate();
        const CharState &chars = group().chars;
        const int codePage = codePageFor(chars);
        // Bytes can wait together only under one format, since flushBytes() writes them as one
        // run.
        if (!m_pendingBytes.isEmpty() && !(chars == m_pendingState))
            flushBytes();
        // Single bytes are characters of their own; only the code pages where
        // a character may take two bytes wait for the rest.
        if (codePage == defaultCodePage) {
            flushBytes();
            m_codePages.decode(codePage, bytes, m_builder.runText(chars));
            return;
        }
        if (m_pendingBytes.isEmpty()) {
            m_pendingState = chars;
            m_pendingCodePage = codePage;
        }
        // The two bytes of "\'82\'a0" arrive in separate calls. Joined here, they can be decoded
        // as the one character they form in code page 932.
        m_pendingBytes.append(bytes);
    }

    void flushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        // Uses the saved format and not the group's, because the group may have changed or closed
        // since the bytes were read.
        QString &text = m_builder.runText(m_pendingState);
        // Remembers where the new text begins, so that only what is decoded here is checked and
        // not the whole run again.
        const qsizetype from = text.size();
        m_codePages.decode(m_pendingCodePage, m_pendingBytes, text);
        // Windows-1252 gives no character that needs it, other code pages may.
        makeInsertable(text, from);
        m_pendingBytes.clear();
    }

    // Checks destination and hidden text for its callers; appendCharacter() checks neither, so
    // other callers must do so themselves.
    void textCharacter(char32_t character)
    {
        if (group().destination != Destination::Text || group().chars.hidden)
            return;
        appendCharacter(character);
    }

    void appendCharacter(char32_t character)
    {
        character = insertableCharacter(character);
        resolveSurrogate();
        flushBytes();
        // Asked for after the two calls above, since both may add earlier text, possibly to a run
        // of another format.
        QString &text = m_builder.runText(group().chars);
        if (QChar::requiresSurrogates(character)) {
            text.append(QChar(QChar::highSurrogate(character)));
            text.append(QChar(QChar::lowSurrogate(character)));
        } else {
            text.append(QChar(static_cast<char16_t>(character)));
        }
    }

    // \uN takes a signed 16-bit number; characters beyond the first plane come
    // as two of them, a surrogate pair.
    void unicodeUnit(int value)
    {
        if (group().chars.hidden)
            return;
        // -10179 becomes 55357 (0xD83D) and -8704 becomes 56832 (0xDE00), the two halves of
        // U+1F600. Numbers still outside 0 to 0xFFFF, such as 70000, show as a replacement
        // character.
        const int unit = value < 0 ? value + 0x10000 : value;
        if (unit < 0 || unit > 0xFFFF) {
            appendCharacter(QChar::ReplacementCharacter);
            return;
        }
        const auto code = static_cast<char16_t>(unit);
        if (QChar::isHighSurrogate(code)) {
            resolveSurrogate();
            // Kept until the next unit arrives. The fallback between the halves does not disturb
            // it, because takeFallback() and readText() drop those characters before they reach
            // appendBytes(). A second high half first turns the waiting one into a replacement.
            m_highSurrogate = code;
            return;
        }
        if (QChar::isLowSurrogate(code)) {
            if (m_highSurrogate == 0) {
                appendCharacter(QChar::ReplacementCharacter);
                return;
            }
            const char32_t character = QChar::surrogateToUcs4(m_highSurrogate, code);
            // Cleared before the call, or appendCharacter() would find it waiting and put a
            // replacement in front of the finished character.
            m_highSurrogate = 0;
            appendCharacter(character);
            return;
        }
        if (code < 0x20 && code != '\t')
            return;
        appendCharacter(symbolCharacter(codePageFor(group().chars), code));
    }

    // A high surrogate not followed by its low half shows as a replacement.
    void resolveSurrogate()
    {
        if (m_highSurrogate == 0)
            return;
        // Cleared first because appendCharacter() calls back into this method; with the value
        // still set the two would call each other without end.
        m_highSurrogate = 0;
        appendCharacter(QChar::ReplacementCharacter);
    }

    void setDefaultTab(int twips)
    {
        // Starts from the document's present options, so that only the tab distance changes.
        QTextOption option = m_document->defaultTextOption();
        option.setTabStopDistance(twips / twipsPerPixel);
        m_document->setDefaultTextOption(option);
    }

    void setDocumentCodePage(int codePage)
    {
        // Without this, later bytes of the same format would join the waiting ones and be decoded
        // with the old m_pendingCodePage.
        flushBytes();
        m_documentCodePage = isKnownCodePage(codePage) ? codePage : defaultCodePage;
        // Fonts without a code page of their own follow the document's, so the kept answer may be
        // out of date.
        m_codePageFont = noFont;
    }

    // A font that is not in the table, or whose code page is 0, takes the document's.
    int codePageOf(int fontNumber) const
    {
        if (const FontEntry *font = m_tables.font(fontNumber); font && font->codePage != 0)
            return font->codePage;
        return m_documentCodePage;
    }

    // Asked for every stretch of text: the answer is kept until a font, the
    // default font or the document's code page changes.
    int codePageFor(const CharState &chars)
    {
        if (chars.font != m_codePageFont) {
            m_codePageFont = chars.font;
            m_codePage = codePageOf(chars.font);
        }
        return m_codePage;
    }

    // A hidden paragraph mark breaks nothing, so the text on both sides of it shares a paragraph.
    // Waiting text is added first, because it belongs to the paragraph being ended.
    void paragraphBreak()
    {
        if (group().chars.hidden)
            return;
        resolveSurrogate();
        flushBytes();
        endParagraph();
    }

    // List and paragraph format are those in force at the paragraph's end, not at its start. That
    // is why a label is put in front of text already built.
    void endParagraph()
    {
        const Group &g = group();
        if (g.paragraph.list > 0) {
            // Counted even where the writer wrote the label out, so that the
            // paragraphs after it are numbered on from it.
            const std::optional<ListLabel> label =
                m_listTables.lists().next(g.paragraph.list, g.paragraph.listLevel);
            if (label && !m_listTextSeen) {
                // The label takes the character format in force at the paragraph mark, with the
                // font of its list level in place of the text's when there is one.
                CharState chars = g.chars;
                if (label->font >= 0)
                    chars.font = label->font;
                m_builder.prependToParagraph(label->text, chars);
            }
        }
        // The flag holds for one paragraph; the next one gets a label again unless it brings its
        // own.
        m_listTextSeen = false;
        m_builder.endParagraph(g.paragraph);
    }

    // Ends what the input left open. Input without any text still gets one paragraph, since the
    // builder has no blocks then.
    void finish()
    {
        resolveSurrogate();
        flushBytes();
        // A paragraph mark opens the next paragraph only when something
        // follows it, so the usual "\par}" at the end leaves no empty line.
        if (m_builder.paragraphHasText() || !m_builder.hasBlocks())
            endParagraph();
        m_builder.finish();
    }

    // Before a font or colour is added: text read before keeps its formats.
    void tablesChanging()
    {
        flushBytes();
        m_builder.tablesChanged();
        // The font number kept in the cache may stand for another entry after the change.
        m_codePageFont = noFont;
    }

    // A view that owns nothing: the caller's bytes must outlive the reader.
    QByteArrayView m_input;
    qsizetype m_position = 0;
    bool m_finished = false;
    QTextDocument *m_document;
    // Members are built in the order they are declared, so this must stay above m_builder and
    // m_tableReader, and m_codePages above m_tableReader, because their constructors are given
    // them.
    Tables m_tables;
    DocumentBuilder m_builder;

    std::vector<Group> m_groups;
    // Groups open inside a skipped group; they have no entry in m_groups.
    std::size_t m_skipDepth = 0;
    int m_fallbackLeft = 0;
    bool m_starPending = false;
    // 0 when none is waiting, which cannot be mistaken for a surrogate.
    char16_t m_highSurrogate = 0;

    int m_documentCodePage = defaultCodePage;
    CodePages m_codePages;
    int m_codePageFont = noFont;
    int m_codePage = defaultCodePage;

    // Bytes of a code page whose characters may take two of them.
    QByteArray m_pendingBytes;
    // Format and code page of the waiting bytes, with meaning only while m_pendingBytes is not
    // empty.
    CharState m_pendingState;
    int m_pendingCodePage = defaultCodePage;

    TableReader m_tableReader;
    ListTableReader m_listTables;
    bool m_listTextSeen = false;
};

} // namespace

// The reader lives for this one call, so the input need not stay valid after it returns.
void readInto(QByteArrayView input, QTextDocument *document)
{
    Reader(input, document).run();
}

} // namespace rtf
