/*
 * Stores lists and overrides in the order they are read and turns a paragraph's override number
 * and level into its label. next() goes from the override to its list by id, advances that level's
 * counter, then copies the level text with counts in place of level indexes, written by
 * formatListNumber(). Counts belong to the list id, so two overrides of one list continue each
 * other's numbering. A counter holds the number last given, so a fresh one is set to one below its
 * start.
 */
#include "rtf/lists.h"

#include <algorithm>
#include <limits>

namespace rtf {
namespace {

// Word counts letters up to 780 ("zz…" thirty times); beyond, and for Roman
// numbers beyond 3999, the number is written in digits.
constexpr int maxLetterNumber = 780;
constexpr int maxRomanNumber = 3999;

QString roman(int value)
{
    static constexpr std::array<std::pair<int, const char *>, 13> parts = {{
        {1000, "M"},
        {900, "CM"},
        {500, "D"},
        {400, "CD"},
        {100, "C"},
        {90, "XC"},
        {50, "L"},
        {40, "XL"},
        {10, "X"},
        {9, "IX"},
        {5, "V"},
        {4, "IV"},
        {1, "I"},
    }};
    QString text;
    // Amounts run from large to small with the subtractive pairs among them, so taking the largest
    // that fits gives the usual form: 1994 yields M, CM, XC and IV. Zero or less would yield an
    // empty text, so the caller checks the range.
    for (const auto &[amount, letters] : parts) {
        while (value >= amount) {
            text += QLatin1String(letters);
            value -= amount;
        }
    }
    return text;
}

QString ordinal(int value)
{
    const int lastTwo = value % 100;
    const int last = value % 10;
    const char *suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            suffix = "st";
        else if (last == 2)
            suffix = "nd";
        else if (last == 3)
            suffix = "rd";
    }
    return QString::number(value) + QLatin1String(suffix);
}

} // namespace

QString formatListNumber(int value, int format)
{
    switch (format) {
    case 1:
    case 2:
        if (value >= 1 && value <= maxRomanNumber) {
            const QString text = roman(value);
            return format == 1 ? text : text.toLower();
        }
        break;
    case 3:
    case 4:
        if (value >= 1 && value <= maxLetterNumber) {
            // Letters repeat instead of going on as AB: for 28, 27 % 26 = 1 picks B and 27 / 26 +
            // 1 = 2 gives BB.
            const char16_t letter = (format == 3 ? u'A' : u'a') + (value - 1) % 26;
            return QString((value - 1) / 26 + 1, QChar(letter));
        }
        break;
    case 5:
        if (value >= 0)
            return ordinal(value);
        break;
    case 22:
        if (value >= 0 && value < 10)
            return QLatin1Char('0') + QString::number(value);
        break;
    case 23:
    case 255:
        return {};
    default:
        break;
    }
    return QString::number(value);
}

ListDefinition &Lists::addList()
{
    return m_lists.emplace_back();
}

ListDefinition *Lists::currentList()
{
    return m_lists.empty() ? nullptr : &m_lists.back();
}

ListLevel *Lists::addLevel()
{
    ListDefinition *list = currentList();
    if (!list)
        return nullptr;
    return &list->levels.emplace_back();
}

ListLevel *Lists::currentLevel()
{
    ListDefinition *list = currentList();
    return list && !list->levels.empty() ? &list->levels.back() : nullptr;
}

const ListLevel *Lists::currentLevel() const
{
    return m_lists.empty() || m_lists.back().levels.empty() ? nullptr
                                                            : &m_lists.back().levels.back();
}

ListOverride &Lists::addOverride()
{
    return m_overrides.emplace_back();
}

ListOverride *Lists::currentOverride()
{
    return m_overrides.empty() ? nullptr : &m_overrides.back();
}

const ListDefinition *Lists::listById(int id) const
{
    // The last definition wins, as a later one would replace the first.
    const auto found = std::find_if(m_lists.rbegin(), m_lists.rend(),
                                    [id](const ListDefinition &list) { return list.id == id; });
    return found == m_lists.rend() ? nullptr : &*found;
}

ListOverride *Lists::overrideByNumber(int number)
{
    const auto found = std::find_if(m_overrides.rbegin(), m_overrides.rend(),
                                    [number](const ListOverride &o) { return o.number == number; });
    return found == m_overrides.rend() ? nullptr : &*found;
}

std::optional<ListLabel> Lists::next(int number, int level)
{
    ListOverride *listOverride = overrideByNumber(number);
    if (!listOverride)
        return std::nullopt;
    const ListDefinition *list = listById(listOverride->listId);
    if (!list || list->levels.empty())
        return std::nullopt;
    const int levelCount = std::min<int>(listLevels, static_cast<int>(list->levels.size()));
    // A level deeper than the list defines counts as its deepest: level 8 in a list of three
    // becomes 2. The test for empty levels above keeps the upper bound from falling below 0.
    level = std::clamp(level, 0, levelCount - 1);
    const std::vector<ListLevel> &levels = list->levels;
    Counters &counters = m_counters[list->id];

    // An override's start value is used once and erased: a start of 5 stores 4, the increment
    // below makes 5, and the next paragraph gets 6. Left in the map, it would give 5 again.
    if (const auto restart = listOverride->startAt.find(level);
        restart != listOverride->startAt.end()) {
        counters.value[level] = restart->second - 1;
        counters.started[level] = true;
        listOverride->startAt.erase(restart);
    }
    if (!counters.started[level]) {
        counters.value[level] = levels[level].startAt - 1;
        counters.started[level] = true;
    }
    if (counters.value[level] < std::numeric_limits<int>::max())
        ++counters.value[level];
    // Deeper levels lose their started mark, so their next use begins at the start value: 1.3 is
    // followed by 2 and then 2.1. A level with noRestart keeps counting.
    for (int deeper = level + 1; deeper < levelCount; ++deeper) {
        if (!levels[deeper].noRestart)
            counters.started[deeper] = false;
    }

    const ListLevel &own = levels[level];
    ListLabel label;
    label.font = own.font;
    const QString &text = own.text;
    // The first character is a count, cut to what follows it so that a count too large cannot
    // index past the end.
    const int length = text.isEmpty() ? 0 : std::min<int>(text[0].unicode(), text.size() - 1);
    for (int place = 1; place <= length; ++place) {
        const char16_t c = text[place].unicode();
        const bool isNumber = own.numberPlaces.empty()
                                  ? c < listLevels
                                  : std::find(own.numberPlaces.begin(), own.numberPlaces.end(),
                                              place) != own.numberPlaces.end();
        if (!isNumber) {
            label.text += QChar(c);
            continue;
        }
        if (c >= levelCount)
            continue;
        // A level not yet used shows its start value without being counted, so an outline whose
        // first paragraph is at the third level begins with 1.1.1.
        const int value = counters.started[c] ? counters.value[c] : levels[c].startAt;
        label.text += formatListNumber(value, own.legal && c != level ? 0 : levels[c].format);
    }
    if (own.follow == 0)
        label.text += QLatin1Char('\t');
    else if (own.follow == 1)
        label.text += QLatin1Char(' ');
    return label;
}

} // namespace rtf
