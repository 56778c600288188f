#pragma once

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

// Paragraph numbers and bullets from the list table: writers since Word 97 give
// a list paragraph only "\lsN\ilvlM" and leave the number to the reader (most
// also write it out in "\listtext", which the reader shows as it stands).
namespace rtf {

inline constexpr int listLevels = 9;

// A character of "\leveltext" as written: a byte in the level's font, or a
// Unicode character.
struct LevelTextUnit
{
    char32_t value = 0;
    bool isByte = false;
};

struct ListLevel
{
    // \levelnfc: 0 decimal, 1 and 2 upper and lower Roman, 3 and 4 upper and
    // lower letters, 5 ordinals, 22 decimal of two digits, 23 a bullet, 255 none.
    int format = 0;
    int startAt = 1;
    // What follows the number: 0 a tab, 1 a space, 2 nothing.
    int follow = 0;
    bool legal = false;
    bool noRestart = false;
    int font = -1;
    std::vector<LevelTextUnit> textUnits;
    // \leveltext decoded: its length first, then the characters, where a
    // level's number stands as that level's index.
    QString text;
    // \levelnumbers: the places in text that are numbers; when a writer gives
    // none, the characters below the count of levels are.
    std::vector<int> numberPlaces;
};

struct ListDefinition
{
    int id = 0;
    std::vector<ListLevel> levels;
};

struct ListOverride
{
    int listId = 0;
    int number = 0;
    // Levels the override starts afresh, by level, and where.
    std::map<int, int> startAt;
    // The \lfolevel groups read so far, and whether the current one restarts.
    int levelsSeen = 0;
    bool restartsLevel = false;
};

// The label a numbered paragraph starts with, and the font the list asks for
// it (-1 for the paragraph's own).
struct ListLabel
{
    QString text;
    int font = -1;
};

class Lists
{
public:
    ListDefinition &addList();
    // The list being defined, or null before any.
    ListDefinition *currentList();
    // A new level of the current list, or null when there is none.
    ListLevel *addLevel();
    ListLevel *currentLevel();
    const ListLevel *currentLevel() const;
    ListOverride &addOverride();
    ListOverride *currentOverride();

    // The next label of a paragraph in list override "number" at "level":
    // counts it, and starts the deeper levels afresh. None when the tables do
    // not define it.
    std::optional<ListLabel> next(int number, int level);

private:
    struct Counters
    {
        std::array<int, listLevels> value{};
        std::array<bool, listLevels> started{};
    };

    const ListDefinition *listById(int id) const;
    ListOverride *overrideByNumber(int number);

    std::vector<ListDefinition> m_lists;
    std::vector<ListOverride> m_overrides;
    // By list id: overrides of one list share its numbering.
    std::map<int, Counters> m_counters;
};

// A number as a list level's format writes it.
QString formatListNumber(int value, int format);

} // namespace rtf
