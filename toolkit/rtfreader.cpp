/*
 * Turns RTF or plain-text bytes into the contents of a QTextDocument. load picks the path: RTF
 * goes through read to a Reader, which makes one pass over the bytes, and anything else is decoded
 * as plain text. The Reader keeps a stack of groups with the current formatting and destination;
 * control words change the top group, while text gathers in a run of undecoded bytes and decoded
 * characters. A run goes into the document when the format of new text differs, a paragraph ends
 * or the input is done. Malformed input raises no error: it is skipped, clamped or replaced.
 */
#include "toolkit/rtfreader.h"

#include <QColor>
#include <QFont>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {
namespace {

// The RTF specification's own limit; a longer word is read whole and unknown.
constexpr qsizetype maxWordLength = 32;
// Further digits are read and dropped, so a parameter never overflows.
constexpr int maxParameterDigits = 10;
constexpr int maxUnicodeSkip = 16;
// 12 points, the size until \fs says otherwise.
constexpr int defaultHalfPoints = 24;
// 1638 points, the largest size the old rich text control took.
constexpr int maxHalfPoints = 3276;
// 22 inches, the widest page the old platform knew.
constexpr int maxIndentTwips = 31680;
// A longer font name is cut here, but its entry is still kept.
constexpr qsizetype maxFontNameBytes = 256;
// A QTextDocument's tab stops before anything sets them.
constexpr qreal qtDefaultTabPixels = 80;
// Half an inch, RTF's tab stops when \deftab does not say.
constexpr int defaultTabTwips = 720;
// Holds until the file names a code page, and again when it names one that codePageName does not
// know.
constexpr int defaultCodePage = 1252;
// Twips per document pixel at the usual 96 DPI: Qt lays text out in pixels.
constexpr double twipsPerPixel = 15.0;

// Characters for the bytes 0x80 to 0x9F, indexed by the byte minus 0x80. The five bytes without a
// character, such as 0x81, map to the control code of the same number, so every byte decodes to
// something.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built in rather than asked of ICU: it is the default of every RTF file and of
// plain text that is not UTF-8, and Qt may be built without ICU.
QString decodeWindows1252(QByteArrayView bytes)
{
    // One byte gives one UTF-16 unit, so the string is sized once. Outside the table the byte is
    // the code point itself: 0xE9 becomes U+00E9.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        // Where char is signed, a byte above 0x7F would be negative and fail both the range test
        // and the indexing.
        const auto byte = static_cast<uchar>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// The code pages RTF writers name, by the names ICU knows them under; any
// other number reads as Windows-1252.
const char *codePageName(int codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "windows-932";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    // 1252 lands here too; setDocumentCodePage turns a null into the default, which is 1252
    // itself.
    default:
        return nullptr;
    }
}

// A font's \fcharset as a code page; 0 leaves the document's code page (ANSI,
// default and symbol fonts, and numbers no writer uses).
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

// Decodes byte runs by code page, keeping one decoder per page for reuse. Page 1252 goes straight
// to the built-in table. A page without a name, or one Qt has no decoder for, is remembered as a
// null entry, so it is not tried again and its text reads as Windows-1252.
class CodePages
{
public:
    QString decode(int codePage, QByteArrayView bytes)
    {
        if (codePage != defaultCodePage) {
            auto found = m_decoders.find(codePage);
            if (found == m_decoders.end()) {
                std::unique_ptr<QStringDecoder> decoder;
                if (const char *name = codePageName(codePage)) {
                    // Stateless: a run cut inside a character must not leak
                    // half of it into the next run.
                    decoder =
                        std::make_unique<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
                    if (!decoder->isValid())
                        decoder.reset();
                }
                found = m_decoders.emplace(codePage, std::move(decoder)).first;
            }
            if (found->second)
                return found->second->decode(bytes);
        }
        return decodeWindows1252(bytes);
    }

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// What a control word means to the Reader. Words with the same effect share a value: \par, \sect,
// \page and \row are all Par.
enum class Word {
    Unknown,
    SkippedDestination,
    FontTable,
    ColourTable,
    Bin,
    Par,
    Line,
    Tab,
    Pard,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Super,
    Sub,
    NoSuperSub,
    FontSize,
    Font,
    Foreground,
    Background,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    UnicodeSkip,
    Unicode,
    AnsiCodePage,
    Ansi,
    Mac,
    Pc,
    Pca,
    DefaultFont,
    DefaultTab,
    FontFamily,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    Character,
};

struct WordInfo
{
    Word word = Word::Unknown;
    // The font family style for FontFamily, the character for Character.
    int value = 0;
};

// Destinations whose content is not text of the document: tables, metadata,
// pictures and objects, headers and footers, notes, field instructions (their
// results are shown) and drawing shapes.
constexpr std::string_view skippedDestinations =
    "stylesheet info pict object objdata header headerl headerr headerf footer "
    "footerl footerr footerf fldinst footnote annotation atnid atnauthor xe tc txe "
    "rxe bkmkstart bkmkend themedata colorschememapping datastore latentstyles "
    "listtable listoverridetable revtbl rsidtbl generator filetbl pn pntxta pntxtb "
    "nonshppict shp shpinst sp sn sv do ftnsep ftnsepc ftncn aftnsep aftnsepc aftncn "
    "template userprops docvar xmlnstbl mmathPr pgdsctbl private protusertbl "
    "background fchars lchars author buptim comment creatim doccomm hlinkbase "
    "keywords operator printim revtim subject title company category manager "
    "wgrffmtfilter pgptbl password passwordhash blipuid picprop";

// Maps a control word, without its backslash and with case significant, to its meaning. It is
// built once, on first use. The keys only view string literals and skippedDestinations, which last
// as long as the program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, WordInfo> &wordTable()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"bin", {Word::Bin}},
            {"par", {Word::Par}},
            {"sect", {Word::Par}},
            {"page", {Word::Par}},
            {"row", {Word::Par}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Tab}},
            {"nestcell", {Word::Tab}},
            {"pard", {Word::Pard}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"uldashd", {Word::Underline}},
            {"uldashdd", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"ulhwave", {Word::Underline}},
            {"ulldash", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"ulthd", {Word::Underline}},
            {"ulthdash", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"v", {Word::Hidden}},
            {"super", {Word::Super}},
            {"sub", {Word::Sub}},
            {"nosupersub", {Word::NoSuperSub}},
            {"fs", {Word::FontSize}},
            {"f", {Word::Font}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"chcbpat", {Word::Background}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"deff", {Word::DefaultFont}},
            {"deftab", {Word::DefaultTab}},
            {"fnil", {Word::FontFamily, QFont::AnyStyle}},
            {"froman", {Word::FontFamily, QFont::Serif}},
            {"fswiss", {Word::FontFamily, QFont::SansSerif}},
            {"fmodern", {Word::FontFamily, QFont::TypeWriter}},
            {"fscript", {Word::FontFamily, QFont::Cursive}},
            {"fdecor", {Word::FontFamily, QFont::Decorative}},
            {"ftech", {Word::FontFamily, QFont::AnyStyle}},
            {"fbidi", {Word::FontFamily, QFont::AnyStyle}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::FontCodePage}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"emdash", {Word::Character, 0x2014}},
            {"endash", {Word::Character, 0x2013}},
            {"bullet", {Word::Character, 0x2022}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}},
            {"qmspace", {Word::Character, 0x2005}},
            {"zwj", {Word::Character, 0x200D}},
            {"zwnj", {Word::Character, 0x200C}},
            {"ltrmark", {Word::Character, 0x200E}},
            {"rtlmark", {Word::Character, 0x200F}},
        };
        // Splits the list at single spaces. At the last word find returns npos, which the first
        // min turns into the remaining length; the second min keeps remove_prefix within bounds,
        // so the loop ends with an empty rest. emplace leaves an existing key alone, so a word
        // already in the table above would keep its meaning.
        for (std::string_view rest = skippedDestinations; !rest.empty();) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            t.emplace(rest.substr(0, end), WordInfo{Word::SkippedDestination});
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return t;
    }();
    return table;
}

// A word that is not in the table gives Unknown, which controlWord ignores. The text of its group
// is therefore shown, unless \* has marked the group to be skipped.
WordInfo lookUp(QByteArrayView word)
{
    const auto &table = wordTable();
    const auto found = table.find(std::string_view(word.data(), word.size()));
    return found == table.end() ? WordInfo{} : found->second;
}

// Where a group's bytes go: into the document, nowhere, or into one of the two tables.
enum class Destination { Text, Skip, FontTable, ColourTable };

// The character formatting in force. Font and colours stay plain numbers here and are looked up
// only when a run is decoded or inserted.
struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    // -1 subscript, 0 on the line, 1 superscript.
    int vertical = 0;
    int halfPoints = defaultHalfPoints;
    // A font number of the font table; -1 is the document's default font.
    int font = -1;
    // Indexes into the colour table; none when out of its range.
    int foreground = -1;
    int background = -1;

    // startRun uses this to tell whether new text may join the run. Being defaulted, it takes in
    // any field added later.
    bool operator==(const CharState &) const = default;
};

// The paragraph formatting in force, with lengths in twips.
struct ParagraphState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

// What '{' saves and '}' restores. A new group starts as a copy of the one around it, so what is
// changed inside ends with it.
struct Group
{
    CharState chars;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// One font of the font table. The name is filled in last, by commitFont, once the entry's code
// page is known.
struct FontEntry
{
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
    // 0: the document's code page.
    int codePage = 0;
};

// ASCII only, whatever the locale: a byte such as 0xE9 ends a control word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but a hex digit; readControl uses the same value for the end of the input.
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

// Negative indents are kept, because a hanging first line needs one: \fi-360 moves it 24 pixels to
// the left.
int clampIndent(int twips)
{
    return std::clamp(twips, -maxIndentTwips, maxIndentTwips);
}

// Characters that QTextCursor::insertText would turn into blocks or frames, and
// control characters, are not let through as text.
void sanitise(QString &text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if ((u < 0x20 && u != '\t') || u == 0xFDD0 || u == 0xFDD1 ||
                 u == QChar::ObjectReplacementCharacter)
            c = QChar::ReplacementCharacter;
    }
}

// One parse of one input: construct it, then call run once. It only views the bytes, so they must
// outlive it. Text waits in m_runText and m_runBytes, both in the format m_runState; the bytes
// always come after the characters, which is why appendCharacter decodes them before it adds
// anything.
class Reader
{
public:
    Reader(QByteArrayView input, QTextDocument *document)
        : m_input(input), m_document(document), m_cursor(document)
    {
        // Done before anything is read, so that a distance set by a file shown earlier does not
        // remain when this one has no \deftab.
        setDefaultTab(defaultTabTwips);
        // The state outside every group; "{\rtf" opens the document's group.
        m_groups.emplace_back();
    }

    // Reads the input byte by byte and hands each construct to its method. Every branch moves
    // m_position on by at least one byte, so the loop ends on any input. Line ends are passed over
    // without counting as a fallback character.
    void run()
    {
        // One edit block: the document tells its views of the change once.
        m_cursor.beginEditBlock();
        const qsizetype size = m_input.size();
        while (m_position < size && !m_finished) {
            const char c = m_input[m_position];
            switch (c) {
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
                ++m_position;
                if (!takeFallback())
                    textByte(static_cast<uchar>(c));
                break;
            }
        }
        // Also reached when the input ends before the last '}', so a file cut short shows the text
        // read so far.
        finish();
    }

private:
    // The innermost group. The stack is never empty: the constructor adds an entry, and closeGroup
    // ends the run instead of popping the last two. A push may move the entries, so a reference
    // must not be held across openGroup.
    Group &group() { return m_groups.back(); }

    void openGroup()
    {
        m_fallbackLeft = 0;
        // Past the depth limit a brace is only counted, which bounds the memory that a file of
        // nothing but '{' can take.
        if (static_cast<int>(m_groups.size()) > maxGroupDepth) {
            ++m_overflowDepth;
            return;
        }
        m_groups.push_back(m_groups.back());
    }

    void closeGroup()
    {
        m_fallbackLeft = 0;
        // The uncounted-for groups are the innermost, so they close first; this keeps each '}'
        // paired with its own '{'.
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return;
        }
        // Keeps an entry whose name was not ended by ';'. After a ';' the call does nothing.
        if (group().destination == Destination::FontTable)
            commitFont();
        // The document's own group ends the document; what follows is not read.
        if (m_groups.size() <= 2) {
            // Two entries are the outer state and the "{\rtf" group. The latter is not popped,
            // because finish still takes the last paragraph's format from it.
            m_finished = true;
            return;
        }
        // The run is not flushed here. If the restored format equals the run's, the next text
        // simply joins it; if not, startRun flushes first.
        m_groups.pop_back();
    }

    // Reads what follows a backslash: a word of letters with an optional number, \'hh for one
    // byte, or a single symbol. A backslash at the very end of the input is dropped.
    void readControl()
    {
        const qsizetype size = m_input.size();
        ++m_position;
        if (m_position >= size)
            return;
        const char first = m_input[m_position];
        if (isLetter(first)) {
            const qsizetype start = m_position;
            while (m_position < size && isLetter(m_input[m_position]))
                ++m_position;
            // Cut at 33 letters, one over the limit, so that an overlong word cannot pass for its
            // first 32 letters. The position is already behind the whole word.
            const QByteArrayView word =
                m_input.sliced(start, std::min(m_position - start, maxWordLength + 1));
            bool negative = false;
            // A '-' belongs to the number only when a digit follows. Otherwise it is text: "\b-x"
            // turns bold on and shows "-x".
            if (m_position + 1 < size && m_input[m_position] == '-' &&
                isDigit(m_input[m_position + 1])) {
                negative = true;
                ++m_position;
            }
            bool hasParameter = false;
            qint64 value = 0;
            int digits = 0;
            // Ten digits fit a qint64, and the min below brings the value into the range of int:
            // \li99999999999 reads as ten nines and becomes 2147483647. Its negative fits an int
            // as well.
            while (m_position < size && isDigit(m_input[m_position])) {
                if (digits < maxParameterDigits)
                    value = value * 10 + (m_input[m_position] - '0');
                ++digits;
                ++m_position;
                hasParameter = true;
            }
            // One space ends the word and is not text; a second one is: "\b  x" shows a space
            // before the x.
            if (m_position < size && m_input[m_position] == ' ')
                ++m_position;
            value = std::min<qint64>(value, std::numeric_limits<int>::max());
            controlWord(word, hasParameter, static_cast<int>(negative ? -value : value));
            return;
        }
        if (first == '\'') {
            ++m_position;
            // When a digit is missing, the escape is dropped and the byte found in its place is
            // left for run: "\'4g" shows "g".
            const int high = m_position < size ? hexValue(m_input[m_position]) : -1;
            if (high < 0)
                return;
            ++m_position;
            const int low = m_position < size ? hexValue(m_input[m_position]) : -1;
            if (low < 0)
                return;
            ++m_position;
            // The byte is handled like a literal one, so a character of two bytes decodes whole:
            // in code page 932, \'82\'a0 gives the single character U+3042.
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

    // Applies one control word to the top group. The order of the checks matters: \bin comes
    // first, because its data must be stepped over even inside a fallback or a skipped group; then
    // the fallback count; then the Skip destination, which ignores all other words and so lasts
    // until the group closes.
    void controlWord(QByteArrayView name, bool hasParameter, int parameter)
    {
        const WordInfo info = lookUp(name);
        if (info.word == Word::Bin) {
            // Binary data would otherwise be read as text and control words.
            const qsizetype length = hasParameter ? std::max(parameter, 0) : 0;
            // A stated length beyond the end of the input stops at the end.
            m_position += std::min(length, m_input.size() - m_position);
            takeFallback();
            return;
        }
        if (takeFallback())
            return;
        Group &g = group();
        if (g.destination == Destination::Skip)
            return;
        // For switches such as bold: \b and \b1 turn it on, \b0 turns it off.
        const bool on = !hasParameter || parameter != 0;
        CharState &chars = g.chars;
        ParagraphState &paragraph = g.paragraph;
        switch (info.word) {
        case Word::Unknown:
        case Word::Bin:
            break;
        case Word::SkippedDestination:
            // Groups nested inside copy this, so everything up to the matching '}' is dropped.
            g.destination = Destination::Skip;
            break;
        case Word::FontTable:
            g.destination = Destination::FontTable;
            break;
        case Word::ColourTable:
            g.destination = Destination::ColourTable;
            // Clears components left over from a colour table that ended without a ';'.
            resetColour();
            break;
        case Word::Par:
            // paragraphBreak does not look at the destination, whereas textCharacter, used by the
            // next cases, does.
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
        case Word::Pard:
            paragraph = ParagraphState();
            break;
        case Word::Plain:
            chars = CharState();
            break;
        case Word::Bold:
            chars.bold = on;
            break;
        case Word::Italic:
            chars.italic = on;
            break;
        case Word::Underline:
            chars.underline = on;
            break;
        case Word::UnderlineNone:
            chars.underline = false;
            break;
        case Word::Strike:
            chars.strike = on;
            break;
        case Word::Hidden:
            chars.hidden = on;
            break;
        case Word::Super:
            chars.vertical = 1;
            break;
        case Word::Sub:
            chars.vertical = -1;
            break;
        case Word::NoSuperSub:
            chars.vertical = 0;
            break;
        case Word::FontSize:
            // \fs24 is 12 points. A missing, zero or negative size gives the default, and \fs1 is
            // raised to 2, so no text is smaller than one point.
            chars.halfPoints = hasParameter && parameter > 0
                                   ? std::clamp(parameter, 2, maxHalfPoints)
                                   : defaultHalfPoints;
            break;
        case Word::Font:
            // In the font table \f opens an entry; elsewhere it chooses one. Negative numbers are
            // refused there, because -1 stands for the default font.
            if (g.destination == Destination::FontTable)
                startFont(hasParameter ? parameter : 0);
            else if (hasParameter && parameter >= 0)
                chars.font = parameter;
            break;
        case Word::Foreground:
            chars.foreground = hasParameter ? parameter : -1;
            break;
        case Word::Background:
            chars.background = hasParameter ? parameter : -1;
            break;
        case Word::AlignLeft:
            paragraph.alignment = Qt::AlignLeft;
            break;
        case Word::AlignCentre:
            paragraph.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignRight:
            paragraph.alignment = Qt::AlignRight;
            break;
        case Word::AlignJustify:
            paragraph.alignment = Qt::AlignJustify;
            break;
        case Word::LeftIndent:
            paragraph.leftIndent = clampIndent(parameter);
            break;
        case Word::RightIndent:
            paragraph.rightIndent = clampIndent(parameter);
            break;
        case Word::FirstIndent:
            paragraph.firstIndent = clampIndent(parameter);
            break;
        case Word::SpaceBefore:
            paragraph.spaceBefore = std::clamp(parameter, 0, maxIndentTwips);
            break;
        case Word::SpaceAfter:
            paragraph.spaceAfter = std::clamp(parameter, 0, maxIndentTwips);
            break;
        case Word::UnicodeSkip:
            if (hasParameter)
                g.unicodeSkip = std::clamp(parameter, 0, maxUnicodeSkip);
            break;
        case Word::Unicode:
            if (hasParameter) {
                if (g.destination == Destination::Text)
                    unicodeUnit(parameter);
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
            if (hasParameter && parameter > 0)
                setDefaultTab(std::min(parameter, maxIndentTwips));
            break;
        case Word::DefaultFont:
            if (hasParameter)
                m_defaultFont = parameter;
            break;
        case Word::FontFamily:
            if (g.destination == Destination::FontTable)
                m_fontEntry.hint = static_cast<QFont::StyleHint>(info.value);
            break;
        case Word::FontCharset:
            // Taken only while the entry has no code page, so an earlier \cpg stands. A later \cpg
            // replaces the value if codePageName knows its number.
            if (g.destination == Destination::FontTable && m_fontEntry.codePage == 0)
                m_fontEntry.codePage = codePageOfCharset(parameter);
            break;
        case Word::FontCodePage:
            if (g.destination == Destination::FontTable && codePageName(parameter))
                m_fontEntry.codePage = parameter;
            break;
        case Word::Red:
        case Word::Green:
        case Word::Blue:
            if (g.destination == Destination::ColourTable) {
                // QColor is invalid with a component above 255, so \red300 counts as 255.
                const int component = std::clamp(parameter, 0, 255);
                (info.word == Word::Red     ? m_red
                 : info.word == Word::Green ? m_green
                                            : m_blue) = component;
                // Set for zeros too: \red0\green0\blue0 is a real black, not the automatic colour.
                m_colourGiven = true;
            }
            break;
        }
    }

    void controlSymbol(char symbol)
    {
        // An escaped character counts as one fallback character, like a plain byte.
        if (takeFallback())
            return;
        Group &g = group();
        if (g.destination == Destination::Skip)
            return;
        switch (symbol) {
        case '*':
            // Marks a destination that a reader may not know; none of them is
            // the document's text.
            g.destination = Destination::Skip;
            break;
        case '\\':
        case '{':
        case '}':
            // Goes through textByte, so an escaped brace also reaches a font name when it stands
            // in the font table.
            textByte(static_cast<uchar>(symbol));
            break;
        case '~':
            textCharacter(QChar::Nbsp);
            break;
        case '_':
            // The non-breaking hyphen.
            textCharacter(u'\u2011');
            break;
        case '\r':
        case '\n':
            // A backslash before a line end means \par. Of "\r\n" only the '\r' is used up here;
            // run passes over the '\n', so there is one break, not two.
            if (g.destination == Destination::Text)
                paragraphBreak();
            break;
        default:
            // "\-" (an optional hyphen), "\:" and "\|" show nothing.
            break;
        }
    }

    // Sends one byte to the destination of the current group. Document text is stored undecoded,
    // because a character may take several bytes and their meaning depends on the code page of the
    // run.
    void textByte(uchar byte)
    {
        switch (group().destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            fontTableByte(byte);
            return;
        case Destination::ColourTable:
            if (byte == ';')
                commitColour();
            return;
        case Destination::Text:
            break;
        }
        if (byte == '\t') {
            textCharacter(u'\t');
            return;
        }
        // Other control bytes, literal or written as \'hh, show nothing.
        if (byte < 0x20 || group().chars.hidden)
            return;
        // The order counts: an unpaired surrogate must be placed before this byte, and startRun
        // must flush a run of another format before the byte is added.
        resolveSurrogate();
        startRun();
        m_runBytes.append(static_cast<char>(byte));
    }

    // The guard in front of appendCharacter, which tests neither the destination nor hidden text
    // itself.
    void textCharacter(char32_t character)
    {
        if (group().destination != Destination::Text || group().chars.hidden)
            return;
        appendCharacter(character);
    }

    // Adds one code point to the run, as a surrogate pair when it lies beyond U+FFFF. Bytes still
    // waiting are decoded first so that they stay in front of it.
    void appendCharacter(char32_t character)
    {
        resolveSurrogate();
        startRun();
        decodeRunBytes();
        if (QChar::requiresSurrogates(character)) {
            m_runText.append(QChar(QChar::highSurrogate(character)));
            m_runText.append(QChar(QChar::lowSurrogate(character)));
        } else {
            m_runText.append(QChar(static_cast<char16_t>(character)));
        }
    }

    // \uN takes a signed 16-bit number; characters beyond the first plane come
    // as two of them, a surrogate pair.
    void unicodeUnit(int value)
    {
        if (group().chars.hidden)
            return;
        const int unit = value < 0 ? value + 0x10000 : value;
        if (unit < 0 || unit > 0xFFFF) {
            appendCharacter(QChar::ReplacementCharacter);
            return;
        }
        const auto code = static_cast<char16_t>(unit);
        if (QChar::isHighSurrogate(code)) {
            // For two high halves in a row, the first gets its replacement before the second is
            // held.
            resolveSurrogate();
            m_highSurrogate = code;
            return;
        }
        if (QChar::isLowSurrogate(code)) {
            if (m_highSurrogate == 0) {
                appendCharacter(QChar::ReplacementCharacter);
                return;
            }
            const char32_t character = QChar::surrogateToUcs4(m_highSurrogate, code);
            m_highSurrogate = 0;
            appendCharacter(character);
            return;
        }
        if (code < 0x20 && code != '\t')
            return;
        appendCharacter(code);
    }

    // A high surrogate not followed by its low half shows as a replacement.
    void resolveSurrogate()
    {
        if (m_highSurrogate == 0)
            return;
        // Must be cleared before the call, because appendCharacter calls this method again and
        // would otherwise recurse without end.
        m_highSurrogate = 0;
        appendCharacter(QChar::ReplacementCharacter);
    }

    // Applies to the whole document, since paragraphs get no tab stops of their own: 720 twips
    // become 48 pixels.
    void setDefaultTab(int twips)
    {
        QTextOption option = m_document->defaultTextOption();
        option.setTabStopDistance(twips / twipsPerPixel);
        m_document->setDefaultTextOption(option);
    }

    void setDocumentCodePage(int codePage)
    {
        // The bytes gathered so far belong to the old code page and have to be decoded before it
        // changes.
        decodeRunBytes();
        m_documentCodePage = codePageName(codePage) ? codePage : defaultCodePage;
    }

    // The font's own code page wins; a font that has none, or is not in the table, leaves the
    // document's.
    int codePageFor(const CharState &chars) const
    {
        if (const FontEntry *font = fontFor(chars); font && font->codePage != 0)
            return font->codePage;
        return m_documentCodePage;
    }

    // Null when the table has no such number. The default font is resolved at each use, not stored
    // in the state, so \deff may come before the font table.
    const FontEntry *fontFor(const CharState &chars) const
    {
        const auto found = m_fonts.find(chars.font < 0 ? m_defaultFont : chars.font);
        return found == m_fonts.end() ? nullptr : &found->second;
    }

    // The index comes unchecked from \cf or \cb. Out of range it gives an invalid colour, just
    // like the automatic entry, and charFormat sets no colour for either.
    QColor colour(int index) const
    {
        if (index < 0 || index >= static_cast<int>(m_colours.size()))
            return {};
        return m_colours[index];
    }

    // Text of one format is gathered and inserted at once.
    void startRun()
    {
        const CharState &now = group().chars;
        // An empty run takes on the new format without a flush, so format changes with no text
        // between them leave no trace in the document.
        if (m_runBytes.isEmpty() && m_runText.isEmpty()) {
            m_runState = now;
            return;
        }
        if (!(now == m_runState)) {
            flushRun();
            m_runState = now;
        }
    }

    void decodeRunBytes()
    {
        if (m_runBytes.isEmpty())
            return;
        // Uses the run's state, not the current group's, which may already have moved on to
        // another font and code page.
        m_runText += m_codePages.decode(codePageFor(m_runState), m_runBytes);
        m_runBytes.clear();
    }

    void flushRun()
    {
        decodeRunBytes();
        // With nothing to insert, a pending paragraph stays pending.
        if (m_runText.isEmpty())
            return;
        sanitise(m_runText);
        // The new block has to exist before the text goes in, or the text would join the paragraph
        // before it.
        startPendingParagraph();
        m_cursor.insertText(m_runText, charFormat(m_runState));
        m_runText.clear();
    }

    // A paragraph mark opens the next block only when something follows it, so
    // the usual "\par}" at the end leaves no empty line behind.
    void startPendingParagraph()
    {
        if (!m_paragraphPending)
            return;
        m_paragraphPending = false;
        m_cursor.insertBlock();
    }

    // Ends the current paragraph. RTF applies the properties in force at the mark to the whole
    // paragraph, so the text goes in first and the block's format is set afterwards. The next
    // block is only noted as pending.
    void paragraphBreak()
    {
        if (group().chars.hidden)
            return;
        resolveSurrogate();
        flushRun();
        // Makes the block of an empty paragraph: in "a\par\par b" the second mark finds the first
        // still pending, and the result is "a", an empty line and "b".
        startPendingParagraph();
        m_cursor.setBlockFormat(blockFormat(group().paragraph));
        m_paragraphPending = true;
    }

    // Inserts what is still waiting and closes the edit block that run opened.
    void finish()
    {
        resolveSurrogate();
        flushRun();
        // While a mark is pending, the last block already has its format from that mark. Otherwise
        // the text ended without one and takes the state at the end of the input.
        if (!m_paragraphPending)
            m_cursor.setBlockFormat(blockFormat(group().paragraph));
        m_cursor.endEditBlock();
    }

    // Turns a run's state into a Qt format. Properties at their plain value are left unset, except
    // the size, which is given every time.
    QTextCharFormat charFormat(const CharState &chars) const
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
        format.setFontPointSize(chars.halfPoints / 2.0);
        if (const FontEntry *font = fontFor(chars)) {
            format.setFontFamilies({font->name});
            // Tells Qt which kind of font to look for when the named one is not installed.
            if (font->hint != QFont::AnyStyle)
                format.setFontStyleHint(font->hint);
        }
        if (const QColor c = colour(chars.foreground); c.isValid())
            format.setForeground(c);
        if (const QColor c = colour(chars.background); c.isValid())
            format.setBackground(c);
        return format;
    }

    // Converts twips to pixels at 15 to one: \li1440, an inch, gives a margin of 96.
    static QTextBlockFormat blockFormat(const ParagraphState &paragraph)
    {
        QTextBlockFormat format;
        format.setAlignment(paragraph.alignment);
        format.setLeftMargin(paragraph.leftIndent / twipsPerPixel);
        format.setRightMargin(paragraph.rightIndent / twipsPerPixel);
        format.setTextIndent(paragraph.firstIndent / twipsPerPixel);
        format.setTopMargin(paragraph.spaceBefore / twipsPerPixel);
        format.setBottomMargin(paragraph.spaceAfter / twipsPerPixel);
        return format;
    }

    // The font table: "\f1\fswiss\fcharset0 Arial;", in a group of its own or
    // one after the other.
    void startFont(int number)
    {
        // The entry before may lack its ';' and must be stored before its fields are cleared.
        commitFont();
        m_fontEntryOpen = true;
        m_fontNumber = number;
        m_fontEntry = FontEntry();
        m_fontNameBytes.clear();
    }

    void fontTableByte(uchar byte)
    {
        // Bytes before the first \f, or between a ';' and the next \f, belong to no entry.
        if (!m_fontEntryOpen)
            return;
        if (byte == ';')
            commitFont();
        else if (byte >= 0x20 && m_fontNameBytes.size() < maxFontNameBytes)
            m_fontNameBytes.append(static_cast<char>(byte));
    }

    // Stores the open entry and closes it. A second call does nothing, so ';', the next \f and the
    // end of the group can each make it. An entry without a name is not stored, and a repeated
    // number replaces the earlier font.
    void commitFont()
    {
        if (!m_fontEntryOpen)
            return;
        m_fontEntryOpen = false;
        // Decoding waits until here because \fcharset or \cpg may come after part of the name.
        const int codePage = m_fontEntry.codePage != 0 ? m_fontEntry.codePage : m_documentCodePage;
        m_fontEntry.name = m_codePages.decode(codePage, m_fontNameBytes).trimmed();
        if (!m_fontEntry.name.isEmpty())
            m_fonts.insert_or_assign(m_fontNumber, m_fontEntry);
    }

    // The colour table: "\red255\green0\blue0;" per entry; an entry with no
    // components (usually the first) is the automatic colour.
    void resetColour()
    {
        m_red = m_green = m_blue = 0;
        m_colourGiven = false;
    }

    // The position in m_colours is the number \cf uses: ";\red255\green0\blue0;" makes entry 0
    // automatic and entry 1 red.
    void commitColour()
    {
        m_colours.push_back(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
        resetColour();
    }

    QByteArrayView m_input;
    qsizetype m_position = 0;
    bool m_finished = false;
    QTextDocument *m_document;
    QTextCursor m_cursor;

    std::vector<Group> m_groups;
    // Open groups past the depth limit, which have no entry in m_groups.
    int m_overflowDepth = 0;
    int m_fallbackLeft = 0;
    // The first half of a pair waiting for its second; 0 when there is none.
    char16_t m_highSurrogate = 0;

    int m_documentCodePage = defaultCodePage;
    int m_defaultFont = 0;
    CodePages m_codePages;
    std::map<int, FontEntry> m_fonts;
    std::vector<QColor> m_colours;

    // True from an entry's \f until it is committed.
    bool m_fontEntryOpen = false;
    int m_fontNumber = 0;
    FontEntry m_fontEntry;
    QByteArray m_fontNameBytes;

    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colourGiven = false;

    // Means something only while m_runBytes or m_runText holds text.
    CharState m_runState;
    QByteArray m_runBytes;
    QString m_runText;
    // A paragraph mark has been read whose following block is not inserted yet.
    bool m_paragraphPending = false;
};

} // namespace

// The signature must be the very first bytes; anything in front of it makes the input plain text.
bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Replaces the document's content with the parsed RTF. Undo is off meanwhile, so the load is not
// recorded; switching it off also discards any earlier history. The previous setting is put back
// at the end.
void read(const QByteArray &bytes, QTextDocument *document)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // The Reader only inserts, so the old content has to go first.
    document->clear();
    Reader(bytes, document).run();
    document->setUndoRedoEnabled(undo);
}

// Tries the clearest sign first: a UTF-16 byte order mark, then UTF-8 if the bytes are valid as
// such, then Windows-1252, which accepts any byte. A lone 0xE9 followed by a space is not valid
// UTF-8 and so reads as U+00E9.
QString decodePlainText(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes);
        bom && (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE)) {
        QStringDecoder utf16(*bom);
        return utf16.decode(bytes);
    }
    // Stateless, so a character cut off at the end counts as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

// Replaces the document's content with a file of either kind. The RTF branch returns early because
// read looks after the undo setting itself.
void load(const QByteArray &bytes, QTextDocument *document)
{
    if (isRtf(bytes)) {
        read(bytes, document);
        return;
    }
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // Plain text keeps Qt's tab stops, whatever an RTF file shown before set.
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(qtDefaultTabPixels);
    document->setDefaultTextOption(option);
    document->setPlainText(decodePlainText(bytes));
    document->setUndoRedoEnabled(undo);
}

} // namespace rtf
