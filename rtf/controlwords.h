#pragma once

#include <QByteArrayView>

#include <cstdint>

// The control words the reader knows. A word not listed is unknown: ignored,
// or, after "\*", the start of a destination to skip.
namespace rtf {

enum class Word {
    Unknown,
    // Known and read, but nothing the document shows depends on it.
    Ignored,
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
    // A paragraph's own number or bullet, written for readers without lists.
    ListText,
    // The list and list-override tables and their parts.
    ListTable,
    List,
    ListId,
    ListLevel,
    LevelFormat,
    LevelStartAt,
    LevelFollow,
    LevelLegal,
    LevelNoRestart,
    LevelText,
    LevelNumbers,
    ListOverride,
    ListOverrideLevel,
    ListOverrideStartAt,
    // A paragraph's list (its list override's number) and level.
    ListNumber,
    ListLevelNumber,
};

// The words of lists, which come last: the list tables' and a paragraph's.
inline bool isListWord(Word word)
{
    return word >= Word::ListText;
}

struct WordInfo
{
    Word word = Word::Unknown;
    // The font family style for FontFamily, the character for Character.
    int value = 0;
};

// The table's hash of a word, taken a byte at a time while the word is read, so
// that the bytes are gone through once.
inline constexpr std::uint32_t wordHashStart = 2166136261u;

inline std::uint32_t wordHashStep(std::uint32_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}

// The word's meaning; "hash" is the word's bytes through wordHashStep.
WordInfo lookUp(QByteArrayView word, std::uint32_t hash);

} // namespace rtf
