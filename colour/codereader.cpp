#include "colour/codereader.h"

#include "colour/colour.h"
#include "colour/colourspaces.h"

#include <QColor>
#include <QList>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Longer than any code with generous blanks ("color(prophoto-rgb 0.4123
// 0.2126 0.0193 / 50%)" is 46); a longer text is no code, and only its ends are ever looked at.
constexpr qsizetype longestCode = 200;

const QString bgrOrder = QStringLiteral("blue, green, red");
const QString alphaLastOrder = QStringLiteral("red, green, blue, alpha");

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'`';
}

QStringView withoutTrailingSemicolon(QStringView text)
{
    if (text.endsWith(u';'))
        text.chop(1);
    return text.trimmed();
}

// The code inside the blanks, quotes and ';' a text copied from a source file
// or a style sheet brings along: "'#FF8000';", "  rgb(1, 2, 3);\n".
QStringView codeInside(QStringView text)
{
    text = withoutTrailingSemicolon(text.trimmed());
    if (text.size() >= 2 && isQuote(text.front()) && text.back() == text.front())
        text = withoutTrailingSemicolon(text.sliced(1, text.size() - 2).trimmed());
    return text;
}

ReadCode made(double red, double green, double blue, QStringView code, const QString &order = {})
{
    return {wholeComponent(red), wholeComponent(green), wholeComponent(blue),
            code.toString().simplified(), order};
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// One to eight hexadecimal digits.
std::optional<quint32> hexNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | quint32(digit);
    }
    return value;
}

// 0x0080FF, &H0080FF& and &H000080FF&: the old platform's packed colour, blue
// in the high byte.
std::optional<ReadCode> readPacked(QStringView digits, QStringView code)
{
    const std::optional<quint32> value = hexNumber(digits);
    if (!value || *value > 0xFFFFFF)
        return std::nullopt;
    return made(*value & 0xFF, (*value >> 8) & 0xFF, (*value >> 16) & 0xFF, code, bgrOrder);
}

// #F80 and #FF8000; #F808 and #FF800080 as CSS writes them, with the alpha
// last (QColor would read it first).
std::optional<ReadCode> readHash(QStringView code)
{
    const QStringView digits = code.sliced(1);
    if (!hexNumber(digits))
        return std::nullopt;
    const QString order = digits.size() % 4 == 0 ? alphaLastOrder : QString();
    switch (digits.size()) {
    case 3:
    case 4: {
        auto doubled = [&](int i) { return hexDigit(digits[i]) * 17; };
        ReadCode read = made(doubled(0), doubled(1), doubled(2), code, order);
        if (digits.size() == 4)
            read.alpha = doubled(3) / 255.0;
        return read;
    }
    case 6:
    case 8: {
        auto pair = [&](int i) { return hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1]); };
        ReadCode read = made(pair(0), pair(2), pair(4), code, order);
        if (digits.size() == 8)
            read.alpha = pair(6) / 255.0;
        return read;
    }
    default:
        return std::nullopt;
    }
}

// A number inside a colour function, with its unit.
struct Value
{
    enum class Unit { None, Percent, Degrees, Radians, Gradians, Turns };
    double number = 0;
    Unit unit = Unit::None;
    // CSS's "none", a missing component, which counts as 0.
    bool none = false;
};

struct Token
{
    enum class Kind { Value, Comma, Slash };
    Kind kind = Kind::Value;
    Value value;
};

std::optional<Value::Unit> unitNamed(QStringView name)
{
    using U = Value::Unit;
    const std::array<std::pair<const char16_t *, U>, 6> units{{
        {u"", U::None},
        {u"%", U::Percent},
        {u"deg", U::Degrees},
        {u"rad", U::Radians},
        {u"grad", U::Gradians},
        {u"turn", U::Turns},
    }};
    for (const auto &[unitName, unit] : units) {
        if (name.compare(QStringView(unitName), Qt::CaseInsensitive) == 0)
            return unit;
    }
    return std::nullopt;
}

// "255, 50% ,0.5" into values, commas and slashes.
std::optional<QList<Token>> tokens(QStringView text)
{
    QList<Token> found;
    qsizetype i = 0;
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u',' || c == u'/') {
            found.append({c == u',' ? Token::Kind::Comma : Token::Kind::Slash, {}});
            ++i;
        } else {
            const qsizetype start = i;
            Value value;
            if (const QStringView none = u"none";
                text.sliced(i).startsWith(none, Qt::CaseInsensitive) &&
                (i + none.size() == text.size() || text[i + none.size()].isSpace() ||
                 text[i + none.size()] == u',' || text[i + none.size()] == u'/')) {
                value.none = true;
                found.append({Token::Kind::Value, value});
                i += none.size();
                continue;
            }
            if (c == u'+' || c == u'-')
                ++i;
            qsizetype digits = 0;
            while (i < text.size() && isDigit(text[i])) {
                ++i;
                ++digits;
            }
            if (i < text.size() && text[i] == u'.') {
                ++i;
                while (i < text.size() && isDigit(text[i])) {
                    ++i;
                    ++digits;
                }
            }
            if (digits == 0)
                return std::nullopt;
            // An exponent, as CSS numbers have them ("1e2" is 100): an "e" not
            // followed by digits begins a unit instead ("1em").
            if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
                qsizetype after = i + 1;
                if (after < text.size() && (text[after] == u'+' || text[after] == u'-'))
                    ++after;
                if (after < text.size() && isDigit(text[after])) {
                    i = after;
                    while (i < text.size() && isDigit(text[i]))
                        ++i;
                }
            }
            // Only ASCII digits, a sign, a point and an exponent: read alike in
            // every locale.
            value.number = text.sliced(start, i - start).toString().toDouble();
            const qsizetype unitStart = i;
            while (i < text.size() && (text[i] == u'%' || text[i].isLetter()))
                ++i;
            const std::optional<Value::Unit> unit =
                unitNamed(text.sliced(unitStart, i - unitStart));
            if (!unit)
                return std::nullopt;
            value.unit = *unit;
            found.append({Token::Kind::Value, value});
        }
    }
    return found;
}

// The arguments of a colour function: three values and an optional alpha,
// apart by blanks with a slash before the alpha, or, where the function has
// CSS's older form (rgb() and hsl()), all apart by commas.
std::optional<QList<Value>> arguments(QStringView text, bool commasAllowed)
{
    const std::optional<QList<Token>> found = tokens(text);
    if (!found)
        return std::nullopt;
    const bool commas = std::any_of(found->cbegin(), found->cend(),
                                    [](const Token &t) { return t.kind == Token::Kind::Comma; });
    if (commas && !commasAllowed)
        return std::nullopt;
    // "none" belongs to the form with blanks only.
    if (commas &&
        std::any_of(found->cbegin(), found->cend(), [](const Token &t) { return t.value.none; }))
        return std::nullopt;
    QList<Value> values;
    for (qsizetype i = 0; i < found->size(); ++i) {
        const Token &token = found->at(i);
        const bool separatorHere = commas ? i % 2 == 1 : (values.size() == 3 && i == 3);
        if (separatorHere) {
            const Token::Kind wanted = commas ? Token::Kind::Comma : Token::Kind::Slash;
            if (token.kind != wanted)
                return std::nullopt;
            // A separator must be followed by a value.
            if (i + 1 == found->size())
                return std::nullopt;
            continue;
        }
        if (token.kind != Token::Kind::Value)
            return std::nullopt;
        values.append(token.value);
    }
    if (values.size() != 3 && values.size() != 4)
        return std::nullopt;
    return values;
}

bool inRange(double number, double most)
{
    return number >= 0 && number <= most;
}

// What CSS makes of a channel it computed (from a percentage or from HSL):
// the nearest whole number, halves up, as browsers show it (30% is 77). A
// number written out keeps the fields' own rounding, so that RGB(12.5, 0, 0)
// copied from a field reads back as the field's value.
double cssRounded(double channel)
{
    return std::floor(channel + 0.5);
}

// A component of rgb(): 0 to 255, or 0% to 100%.
std::optional<double> rgbComponent(const Value &value)
{
    if (value.none)
        return 0.0;
    if (value.unit == Value::Unit::None && inRange(value.number, 255))
        return value.number;
    if (value.unit == Value::Unit::Percent && inRange(value.number, 100))
        return cssRounded(value.number * 255 / 100);
    return std::nullopt;
}

// Saturation and lightness of hsl(), whiteness and blackness of hwb(): 0% to
// 100%, the % may be left out.
std::optional<double> fraction(const Value &value)
{
    if (value.none)
        return 0.0;
    if ((value.unit == Value::Unit::None || value.unit == Value::Unit::Percent) &&
        inRange(value.number, 100))
        return value.number / 100;
    return std::nullopt;
}

// A hue in degrees, from 0 up to 360: any angle is a hue.
std::optional<double> hueDegrees(const Value &value)
{
    if (value.none)
        return 0.0;
    double degrees = 0;
    switch (value.unit) {
    case Value::Unit::None:
    case Value::Unit::Degrees:
        degrees = value.number;
        break;
    case Value::Unit::Radians:
        degrees = value.number * 180 / M_PI;
        break;
    case Value::Unit::Gradians:
        degrees = value.number * 0.9;
        break;
    case Value::Unit::Turns:
        degrees = value.number * 360;
        break;
    case Value::Unit::Percent:
        return std::nullopt;
    }
    if (!std::isfinite(degrees))
        return std::nullopt;
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

// CSS holds an alpha to 0..1 (0%..100%): one beyond it is read, and dropped
// like any other.
bool alphaReadable(const Value &alpha)
{
    return alpha.none || alpha.unit == Value::Unit::None || alpha.unit == Value::Unit::Percent;
}

// A readable alpha as a number from 0 to 1; "none" is 0.
double alphaOf(const Value &alpha)
{
    if (alpha.none || std::isnan(alpha.number))
        return 0;
    const double number = alpha.unit == Value::Unit::Percent ? alpha.number / 100 : alpha.number;
    return std::clamp(number, 0.0, 1.0);
}

// A component of lab(), lch(), oklab(), oklch() or color(): a number, or a
// percentage of the number 100% stands for, held to what CSS holds it to.
struct Axis
{
    double hundredPercent;
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
};

std::optional<double> onAxis(const Value &value, const Axis &axis)
{
    if (value.none)
        return 0.0;
    double number = value.number;
    if (value.unit == Value::Unit::Percent)
        number = number * axis.hundredPercent / 100;
    else if (value.unit != Value::Unit::None)
        return std::nullopt;
    if (!std::isfinite(number))
        return std::nullopt;
    return std::clamp(number, axis.least, axis.most);
}

ReadCode madeFromSrgb(const Triple &srgb, QStringView code)
{
    return made(cssRounded(255 * srgb[0]), cssRounded(255 * srgb[1]), cssRounded(255 * srgb[2]),
                code);
}

// CSS Color's own conversion from HSL, to 0..1 each.
Triple srgbFromHsl(double hue, double saturation, double lightness)
{
    const double a = saturation * std::min(lightness, 1 - lightness);
    auto channel = [&](double n) {
        const double k = std::fmod(n + hue / 30, 12.0);
        return lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {channel(0), channel(8), channel(4)};
}

// A colour of another space than sRGB, brought into sRGB as CSS shows it.
std::optional<ReadCode> readInSpace(ColourSpace space, const Triple &coordinates, QStringView code)
{
    const Triple xyz = xyzD65(space, coordinates);
    const Triple srgb = srgbFromXyzD65(xyz);
    const Triple oklab = oklabFromXyzD65(xyz);
    auto finite = [](const Triple &t) {
        return std::all_of(t.begin(), t.end(), [](double c) { return std::isfinite(c); });
    };
    // Numbers so large that the conversion overflows name no colour.
    if (!finite(srgb) || !finite(oklab))
        return std::nullopt;
    ReadCode read = madeFromSrgb(gamutMappedSrgb(xyz), code);
    // Outside sRGB by more than what rounding to 8 bits hides.
    read.outsideSrgb = std::any_of(srgb.begin(), srgb.end(), [](double c) {
        const double channel = cssRounded(255 * c);
        return channel < 0 || channel > 255;
    });
    return read;
}

enum class Family { Rgb, Hsl, Hwb, Lab, Lch, Oklab, Oklch, Color };

std::optional<Family> familyNamed(QStringView name)
{
    static constexpr std::pair<const char16_t *, Family> families[] = {
        {u"rgb", Family::Rgb},     {u"rgba", Family::Rgb},    {u"hsl", Family::Hsl},
        {u"hsla", Family::Hsl},    {u"hwb", Family::Hwb},     {u"lab", Family::Lab},
        {u"lch", Family::Lch},     {u"oklab", Family::Oklab}, {u"oklch", Family::Oklch},
        {u"color", Family::Color},
    };
    for (const auto &[familyName, family] : families) {
        if (name.compare(QStringView(familyName), Qt::CaseInsensitive) == 0)
            return family;
    }
    return std::nullopt;
}

// color()'s first argument, the space: "display-p3 1 0 0" gives display-p3 and
// "1 0 0".
std::optional<std::pair<ColourSpace, QStringView>> predefinedSpace(QStringView inside)
{
    inside = inside.trimmed();
    qsizetype end = 0;
    while (end < inside.size() && (isAsciiLetter(inside[end]) || inside[end] == u'-' ||
                                   (inside[end] >= u'0' && inside[end] <= u'9')))
        ++end;
    if (end == inside.size() || !inside[end].isSpace())
        return std::nullopt;
    const std::optional<ColourSpace> space = predefinedSpaceNamed(inside.first(end));
    if (!space)
        return std::nullopt;
    return std::pair{*space, inside.sliced(end)};
}

std::optional<ReadCode> readFunction(QStringView name, QStringView inside, QStringView code)
{
    const std::optional<Family> family = familyNamed(name);
    if (!family)
        return std::nullopt;
    ColourSpace space = ColourSpace::Srgb;
    if (*family == Family::Color) {
        const auto spaceAndRest = predefinedSpace(inside);
        if (!spaceAndRest)
            return std::nullopt;
        space = spaceAndRest->first;
        inside = spaceAndRest->second;
    }
    const bool legacy = *family == Family::Rgb || *family == Family::Hsl;
    const std::optional<QList<Value>> values = arguments(inside, legacy);
    if (!values)
        return std::nullopt;
    if (values->size() == 4 && !alphaReadable(values->at(3)))
        return std::nullopt;
    const Value &first = values->at(0);
    const Value &second = values->at(1);
    const Value &third = values->at(2);
    const double alpha = values->size() == 4 ? alphaOf(values->at(3)) : 1.0;
    const auto withAlpha = [alpha](std::optional<ReadCode> read) {
        if (read)
            read->alpha = alpha;
        return read;
    };

    switch (*family) {
    case Family::Rgb: {
        const std::optional<double> red = rgbComponent(first);
        const std::optional<double> green = rgbComponent(second);
        const std::optional<double> blue = rgbComponent(third);
        if (!red || !green || !blue)
            return std::nullopt;
        return withAlpha(made(*red, *green, *blue, code));
    }
    case Family::Hsl:
    case Family::Hwb: {
        const std::optional<double> hue = hueDegrees(first);
        const std::optional<double> one = fraction(second);
        const std::optional<double> two = fraction(third);
        if (!hue || !one || !two)
            return std::nullopt;
        if (*family == Family::Hsl)
            return withAlpha(madeFromSrgb(srgbFromHsl(*hue, *one, *two), code));
        // Whiteness and blackness that add up to 100% or more are a grey,
        // in their ratio.
        const double whiteness = *one;
        const double blackness = *two;
        if (whiteness + blackness >= 1) {
            const double grey = whiteness / (whiteness + blackness);
            return withAlpha(madeFromSrgb({grey, grey, grey}, code));
        }
        Triple srgb = srgbFromHsl(*hue, 1, 0.5);
        for (double &channel : srgb)
            channel = channel * (1 - whiteness - blackness) + whiteness;
        return withAlpha(madeFromSrgb(srgb, code));
    }
    case Family::Lab:
    case Family::Lch:
    case Family::Oklab:
    case Family::Oklch:
    case Family::Color:
        break;
    }

    const bool ok = *family == Family::Oklab || *family == Family::Oklch;
    const Axis lightness{ok ? 1.0 : 100.0, 0, ok ? 1.0 : 100.0};
    std::optional<double> one, two, three;
    switch (*family) {
    case Family::Lab:
    case Family::Oklab: {
        space = ok ? ColourSpace::Oklab : ColourSpace::Lab;
        const Axis opponent{ok ? 0.4 : 125.0};
        one = onAxis(first, lightness);
        two = onAxis(second, opponent);
        three = onAxis(third, opponent);
        break;
    }
    case Family::Lch:
    case Family::Oklch:
        space = ok ? ColourSpace::Oklch : ColourSpace::Lch;
        one = onAxis(first, lightness);
        two = onAxis(second, Axis{ok ? 0.4 : 150.0, 0});
        three = hueDegrees(third);
        break;
    default:
        one = onAxis(first, Axis{1});
        two = onAxis(second, Axis{1});
        three = onAxis(third, Axis{1});
        break;
    }
    if (!one || !two || !three)
        return std::nullopt;
    return withAlpha(readInSpace(space, {*one, *two, *three}, code));
}

// "255 128 0" or "255, 128, 0": whole numbers, red, green, blue.
std::optional<ReadCode> readThreeNumbers(QStringView code)
{
    const bool commas = code.contains(u',');
    const QList<QStringView> parts =
        commas ? code.split(u',')
               : code.split(u' ', Qt::SkipEmptyParts); // blanks inside are one blank by now
    if (parts.size() != 3)
        return std::nullopt;
    std::array<int, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts[i].trimmed();
        if (part.isEmpty() ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        if (!ok || numbers[i] > 255)
            return std::nullopt;
    }
    return made(numbers[0], numbers[1], numbers[2], code);
}

// The CSS colour names, as QColor knows them, and the one CSS added after
// Qt 6.4's list was made.
std::optional<ReadCode> readName(QStringView code)
{
    if (code.compare(u"rebeccapurple", Qt::CaseInsensitive) == 0)
        return made(0x66, 0x33, 0x99, code);
    // QColor knows "transparent" too, which has no colour to show.
    if (code.compare(u"transparent", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QColor colour = QColor::fromString(code);
    if (!colour.isValid())
        return std::nullopt;
    return made(colour.red(), colour.green(), colour.blue(), code);
}

} // namespace

QString ReadCode::described() const
{
    if (order.isEmpty())
        return code;
    return code + QStringLiteral(" (") + order + QLatin1Char(')');
}

std::optional<ReadCode> readColourCode(QStringView text)
{
    // trimmed() on a view only moves its ends: a text of megabytes is not
    // copied, and only its blanks at either end are looked at.
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() > longestCode + 4)
        return std::nullopt;
    const QStringView code = codeInside(trimmed);
    if (code.isEmpty() || code.size() > longestCode)
        return std::nullopt;

    if (code.startsWith(u'#'))
        return readHash(code);
    if (code.startsWith(u"0x", Qt::CaseInsensitive))
        return readPacked(code.sliced(2), code);
    if (code.startsWith(u"&h", Qt::CaseInsensitive)) {
        QStringView digits = code.sliced(2);
        // Visual Basic marks a long number with a trailing '&'.
        if (digits.endsWith(u'&'))
            digits.chop(1);
        return readPacked(digits, code);
    }
    if (std::all_of(code.begin(), code.end(), isAsciiLetter))
        return readName(code);
    if (const qsizetype open = code.indexOf(u'('); open > 0) {
        if (!code.endsWith(u')'))
            return std::nullopt;
        const QStringView name = code.first(open);
        if (!std::all_of(name.begin(), name.end(), isAsciiLetter))
            return std::nullopt;
        return readFunction(name, code.sliced(open + 1, code.size() - open - 2), code);
    }
    const QString simplified = code.toString().simplified();
    return readThreeNumbers(simplified);
}

std::optional<ReadCode> readColourData(const QMimeData &data)
{
    if (data.hasColor()) {
        const QColor colour = qvariant_cast<QColor>(data.colorData()).toRgb();
        if (colour.isValid()) {
            const QString code = colourCode(CodeFormat::Html, colour);
            return ReadCode{colour.red(), colour.green(), colour.blue(), code, {}};
        }
    }
    if (data.hasText())
        return readColourCode(data.text());
    return std::nullopt;
}

QString oneLinePreview(QStringView text, qsizetype count)
{
    // Marks the window's own font draws: the default fonts have none of the
    // Control Pictures (U+2400...).
    const QChar lineBreak(u'\u21B5'); // ↵
    const QChar tab(u'\u21E5');       // ⇥
    QString line;
    qsizetype taken = 0;
    qsizetype i = 0;
    for (; i < text.size() && taken < count; ++taken) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += text.sliced(i, 2);
            i += 2;
            continue;
        }
        ++i;
        const char16_t u = c.unicode();
        if (u == u'\r' && i < text.size() && text[i] == u'\n')
            ++i; // CR LF is one line break
        if (u == u'\n' || u == u'\r' || u == 0x85 || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            line += lineBreak;
        else if (u == u'\t')
            line += tab;
        else if (u < 0x20 || u == 0x7F)
            line +=
                QLatin1Char('^') + QChar(char16_t(u ^ 0x40)); // ^@, ^[, ^? as terminals show them
        else if (c.isSurrogate() || c.category() == QChar::Other_Control ||
                 c.category() == QChar::Other_Format)
            line += QChar(QChar::ReplacementCharacter);
        else
            line += c;
    }
    if (i < text.size())
        line += QStringLiteral("...");
    return line;
}
