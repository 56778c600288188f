/*
 * Turns one format word into a change of a group's character or paragraph state. A word outside
 * the switch returns false and leaves the group untouched. Sizes, distances and the Unicode skip
 * are clamped as they are stored; colour indexes are kept as given, since Tables::colour() checks
 * them against its table.
 */
#include "rtf/state.h"

#include "rtf/controlwords.h"

#include <algorithm>

namespace rtf {
namespace {

constexpr int maxUnicodeSkip = 16;
// 1638 points, the largest size the old rich text control took.
constexpr int maxHalfPoints = 3276;
// 22 inches, the widest page the old platform knew.
constexpr int maxIndentTwips = 31680;

// Keeps the sign, since a hanging first line needs a negative indent: -360 stays -360, while 40000
// becomes 31680.
int clampIndent(int twips)
{
    return std::clamp(twips, -maxIndentTwips, maxIndentTwips);
}

} // namespace

bool applyFormatWord(Word word, bool hasParameter, int parameter, Group &group)
{
    // Only an explicit 0 turns a toggle off: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    CharState &chars = group.chars;
    ParagraphState &paragraph = group.paragraph;
    switch (word) {
    case Word::Pard:
        // The fresh struct also has list 0, so the paragraph leaves its list here.
        paragraph = ParagraphState();
        return true;
    case Word::Plain:
        chars = CharState();
        return true;
    case Word::Bold:
        chars.bold = on;
        return true;
    case Word::Italic:
        chars.italic = on;
        return true;
    case Word::Underline:
        chars.underline = on;
        return true;
    case Word::UnderlineNone:
        chars.underline = false;
        return true;
    case Word::Strike:
        chars.strike = on;
        return true;
    case Word::Hidden:
        chars.hidden = on;
        return true;
    case Word::Super:
        chars.vertical = 1;
        return true;
    case Word::Sub:
        chars.vertical = -1;
        return true;
    case Word::NoSuperSub:
        chars.vertical = 0;
        return true;
    case Word::FontSize:
        // No number, zero or a negative one gives the default of 24 half-points, 12 points; 1 is
        // raised to 2.
        chars.halfPoints = hasParameter && parameter > 0 ? std::clamp(parameter, 2, maxHalfPoints)
                                                         : defaultHalfPoints;
        return true;
    case Word::Foreground:
        chars.foreground = hasParameter ? parameter : -1;
        return true;
    case Word::Background:
        chars.background = hasParameter ? parameter : -1;
        return true;
    case Word::AlignLeft:
        paragraph.alignment = Qt::AlignLeft;
        return true;
    case Word::AlignCentre:
        paragraph.alignment = Qt::AlignHCenter;
        return true;
    case Word::AlignRight:
        paragraph.alignment = Qt::AlignRight;
        return true;
    case Word::AlignJustify:
        paragraph.alignment = Qt::AlignJustify;
        return true;
    case Word::LeftIndent:
        paragraph.leftIndent = clampIndent(parameter);
        return true;
    case Word::RightIndent:
        paragraph.rightIndent = clampIndent(parameter);
        return true;
    case Word::FirstIndent:
        paragraph.firstIndent = clampIndent(parameter);
        return true;
    case Word::SpaceBefore:
        paragraph.spaceBefore = std::clamp(parameter, 0, maxIndentTwips);
        return true;
    case Word::SpaceAfter:
        paragraph.spaceAfter = std::clamp(parameter, 0, maxIndentTwips);
        return true;
    case Word::UnicodeSkip:
        // Without a number the current skip stays. The clamp has to come before the cast: 300
        // becomes 16, where a bare cast would wrap it to 44.
        if (hasParameter)
            group.unicodeSkip =
                static_cast<unsigned char>(std::clamp(parameter, 0, maxUnicodeSkip));
        return true;
    default:
        return false;
    }
}

} // namespace rtf
