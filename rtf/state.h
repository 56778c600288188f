#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

// What a group of the RTF file carries: the character and paragraph formats in
// force, where its text goes, and the tables the whole document shares.
namespace rtf {

inline constexpr int defaultHalfPoints = 24;
// Twips per document pixel at the usual 96 DPI: Qt lays text out in pixels.
inline constexpr double twipsPerPixel = 15.0;

// Where a group's text goes: the document, nowhere, or one of the tables.
enum class Destination : unsigned char {
    Text,
    Skip,
    FontTable,
    ColourTable,
    ListTable,
    List,
    ListLevel,
    LevelText,
    LevelNumbers,
    ListOverride,
    ListOverrideLevel,
};

struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    // -1 subscript, 0 on the line, 1 superscript.
    signed char vertical = 0;
    int halfPoints = defaultHalfPoints;
    // A font number of the font table; -1 is the document's default font.
    int font = -1;
    // Indexes into the colour table; none when out of its range.
    int foreground = -1;
    int background = -1;

    bool operator==(const CharState &) const = default;
};

struct CharStateHash
{
    std::size_t operator()(const CharState &s) const
    {
        std::size_t h = std::size_t(s.bold) | std::size_t(s.italic) << 1 |
                        std::size_t(s.underline) << 2 | std::size_t(s.strike) << 3 |
                        std::size_t(s.hidden) << 4 | std::size_t(s.vertical + 1) << 5;
        for (const int value : {s.halfPoints, s.font, s.foreground, s.background})
            h = h * 1000003 ^ std::hash<int>()(value);
        return h;
    }
};

struct ParagraphState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // The list override (\ls) the paragraph is numbered by, 0 for none, and its
    // level in that list.
    int list = 0;
    int listLevel = 0;

    bool operator==(const ParagraphState &) const = default;
};

// One of these per open group, on the heap: a file nested thousands of groups
// deep costs memory in proportion to its own size and no call stack.
struct Group
{
    CharState chars;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    unsigned char unicodeSkip = 1;
};

struct FontEntry
{
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
    // 0: the document's code page.
    int codePage = 0;
};

// The font and colour tables, which every run's format refers to.
struct Tables
{
    int defaultFont = 0;
    std::map<int, FontEntry> fonts;
    std::vector<QColor> colours;

    const FontEntry *font(int number) const
    {
        const auto found = fonts.find(number < 0 ? defaultFont : number);
        return found == fonts.end() ? nullptr : &found->second;
    }

    QColor colour(int index) const
    {
        if (index < 0 || index >= static_cast<int>(colours.size()))
            return {};
        return colours[index];
    }
};

enum class Word;

// Applies a word that sets a character or paragraph format to the group; false
// for any other word.
bool applyFormatWord(Word word, bool hasParameter, int parameter, Group &group);

} // namespace rtf
