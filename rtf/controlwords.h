#pragma once

#include <QByteArrayView>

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

WordInfo lookUp(QByteArrayView word);

} // namespace rtf
