#pragma once

#include "rtf/lists.h"
#include "rtf/state.h"

#include <cstddef>

// Reads the list and list-override tables. They may stand anywhere, even in the
// body where a broken writer put them; their names and texts are never the
// document's text.
namespace rtf {

class CodePages;
enum class Word;

class ListTableReader
{
public:
    // A word of the tables in a group of the given destination and depth; it
    // may make the group one of the tables' destinations.
    void word(Word word, bool hasParameter, int parameter, Destination &destination,
              std::size_t depth);
    // The font of the level being read, for its bullet.
    void levelFont(int font);
    // Text in a level's "\leveltext" or "\levelnumbers".
    void byte(unsigned char byte, Destination destination);
    void unicode(char32_t unit);

    // The group at that depth ends: the level it read, if any, whose text can
    // now be decoded (writers give a level's font after its text).
    ListLevel *endGroup(std::size_t depth);

    Lists &lists() { return m_lists; }

private:
    template <typename Change> void withLevel(Change change);
    template <typename Change> void withOverride(Change change);
    // "\leveltext" ends at the ";" after as many characters as its first one
    // counts; a ";" before that is one of its characters.
    bool levelTextComplete() const;
    void levelTextUnit(LevelTextUnit unit);

    Lists m_lists;
    // The depth of the group that opened the level being read, 0 when none.
    std::size_t m_levelGroup = 0;
    bool m_levelTextDone = false;
    bool m_levelNumbersDone = false;
};

// The level's text from what "\leveltext" held, in its font's code page.
void decodeLevelText(ListLevel &level, int codePage, CodePages &codePages);

} // namespace rtf
