/*
 * Fills the lists from control words and text as their groups are read. word() changes the newest
 * list, level or override and moves the caller's destination, which decides what later words and
 * bytes mean. A level's text is kept as raw units because its font may come after it; once
 * endGroup() hands the level back, decodeLevelText() can turn them into text. The depth in
 * m_levelGroup marks the open level, and endGroup() must clear it before another can open.
 */
#include "rtf/listtables.h"

#include "rtf/codepages.h"
#include "rtf/controlwords.h"

#include <QByteArray>

#include <algorithm>

namespace rtf {
namespace {

// Word's own bounds for a list's start number; a level text is far shorter.
constexpr int maxListStart = 32767;
constexpr std::size_t maxLevelTextUnits = 256;

} // namespace

// Words may come before a list or level exists; they then change nothing.
template <typename Change> void ListTableReader::withLevel(Change change)
{
    if (ListLevel *level = m_lists.currentLevel())
        change(*level);
}

template <typename Change> void ListTableReader::withOverride(Change change)
{
    if (ListOverride *listOverride = m_lists.currentOverride())
        change(*listOverride);
}

void ListTableReader::word(Word word, bool hasParameter, int parameter, Destination &destination,
                           std::size_t depth)
{
    const Destination d = destination;
    const bool on = !hasParameter || parameter != 0;
    switch (word) {
    case Word::ListTable:
        destination = Destination::ListTable;
        break;
    case Word::List:
        m_lists.addList();
        destination = Destination::List;
        break;
    case Word::ListId:
        if (d == Destination::List)
            m_lists.currentList()->id = parameter;
        else if (d == Destination::ListOverride)
            withOverride([&](ListOverride &o) { o.listId = parameter; });
        break;
    case Word::ListLevel:
        // A level opens directly in a list and while no other is open; elsewhere its group is
        // skipped, so its words cannot alter the level being read. The depth is what endGroup()
        // later compares with.
        if (d == Destination::List && m_levelGroup == 0) {
            m_lists.addLevel();
            destination = Destination::ListLevel;
            m_levelGroup = depth;
        } else {
            destination = Destination::Skip;
        }
        break;
    case Word::LevelFormat:
        if (d == Destination::ListLevel)
            withLevel([&](ListLevel &level) { level.format = parameter; });
        break;
    case Word::LevelStartAt:
        if (d == Destination::ListLevel) {
            withLevel(
                [&](ListLevel &level) { level.startAt = std::clamp(parameter, 0, maxListStart); });
        } else if (d == Destination::ListOverrideLevel) {
            withOverride([&](ListOverride &o) {
                // The restart word must have come earlier in the same group. Levels are known by
                // the order of their groups: the ninth one seen sets level 8, and a tenth is
                // ignored.
                if (o.restartsLevel && o.levelsSeen >= 1 && o.levelsSeen <= listLevels)
                    o.startAt[o.levelsSeen - 1] = std::clamp(parameter, 0, maxListStart);
            });
        }
        break;
    case Word::LevelFollow:
        if (d == Destination::ListLevel)
            withLevel([&](ListLevel &level) { level.follow = parameter; });
        break;
    case Word::LevelLegal:
        if (d == Destination::ListLevel)
            withLevel([&](ListLevel &level) { level.legal = on; });
        break;
    case Word::LevelNoRestart:
        if (d == Destination::ListLevel)
            withLevel([&](ListLevel &level) { level.noRestart = on; });
        break;
    case Word::LevelText:
        if (d == Destination::ListLevel) {
            destination = Destination::LevelText;
            m_levelTextDone = false;
            withLevel([](ListLevel &level) { level.textUnits.clear(); });
        }
        break;
    case Word::LevelNumbers:
        if (d == Destination::ListLevel) {
            destination = Destination::LevelNumbers;
            m_levelNumbersDone = false;
            withLevel([](ListLevel &level) { level.numberPlaces.clear(); });
        }
        break;
    case Word::ListOverride:
        m_lists.addOverride();
        destination = Destination::ListOverride;
        break;
    case Word::ListOverrideLevel:
        if (d == Destination::ListOverride) {
            withOverride([](ListOverride &o) {
                // Groups without a restart are counted too, as they hold the place of their level.
                // The flag is cleared so that one level's restart does not pass to the next.
                ++o.levelsSeen;
                o.restartsLevel = false;
            });
            destination = Destination::ListOverrideLevel;
        }
        break;
    case Word::ListOverrideStartAt:
        if (d == Destination::ListOverrideLevel)
            withOverride([](ListOverride &o) { o.restartsLevel = true; });
        break;
    case Word::ListNumber:
        if (d == Destination::ListOverride)
            withOverride([&](ListOverride &o) { o.number = parameter; });
        break;
    default:
        break;
    }
}

void ListTableReader::levelFont(int font)
{
    withLevel([&](ListLevel &level) { level.font = font; });
}

void ListTableReader::byte(unsigned char byte, Destination destination)
{
    if (destination == Destination::LevelText) {
        if (byte == ';' && levelTextComplete())
            m_levelTextDone = true;
        else
            levelTextUnit({byte, true});
    } else if (destination == Destination::LevelNumbers) {
        if (byte == ';')
            m_levelNumbersDone = true;
        else if (!m_levelNumbersDone)
            withLevel([&](ListLevel &level) {
                if (level.numberPlaces.size() < listLevels)
                    level.numberPlaces.push_back(byte);
            });
    }
}

void ListTableReader::unicode(char32_t unit)
{
    // There is no destination to check here, so the caller must be in level text. A ";" given this
    // way is stored and does not end the text.
    levelTextUnit({unit, false});
}

bool ListTableReader::levelTextComplete() const
{
    // With the units 2 and 0 stored, the size 2 does not exceed the count 2, so a ";" is kept;
    // that makes the size 3, and the next ";" ends the text. Without a level or units the first
    // ";" ends it.
    const ListLevel *level = m_lists.currentLevel();
    return !level || level->textUnits.empty() ||
           level->textUnits.size() > level->textUnits.front().value;
}

void ListTableReader::levelTextUnit(LevelTextUnit unit)
{
    if (m_levelTextDone)
        return;
    withLevel([&](ListLevel &level) {
        if (level.textUnits.size() < maxLevelTextUnits)
            level.textUnits.push_back(unit);
    });
}

ListLevel *ListTableReader::endGroup(std::size_t depth)
{
    // Groups inside the level, such as its text, end deeper and give null. The zero test keeps
    // depth 0 from matching when no level is open.
    if (m_levelGroup == 0 || depth != m_levelGroup)
        return nullptr;
    m_levelGroup = 0;
    return m_lists.currentLevel();
}

void decodeLevelText(ListLevel &level, int codePage, CodePages &codePages)
{
    QString text;
    QByteArray bytes;
    // Bytes are gathered and decoded together, since a character may take two, as 0x83 0x56 does
    // in Shift-JIS. They are flushed before anything else is appended, which keeps the order.
    auto decodeBytes = [&] {
        codePages.decode(codePage, bytes, text);
        bytes.clear();
    };
    for (std::size_t i = 0; i < level.textUnits.size(); ++i) {
        const LevelTextUnit unit = level.textUnits[i];
        // The count and the number places are values, not characters.
        if (i == 0 || (unit.isByte && unit.value < 0x20)) {
            decodeBytes();
            text += QChar(static_cast<char16_t>(unit.value));
        } else if (unit.isByte) {
            bytes.append(static_cast<char>(unit.value));
        } else {
            decodeBytes();
            text += QChar(static_cast<char16_t>(symbolCharacter(codePage, unit.value)));
        }
    }
    // Bytes at the end of the text have no later unit to flush them.
    decodeBytes();
    level.text = text;
}

} // namespace rtf
