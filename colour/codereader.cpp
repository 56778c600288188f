#include "colour/codereader.h"

#include "colour/colour.h"
#include "colour/colourspaces.h"

#include <QColor>
#include <QList>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <charconv>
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

// The colour read, each channel held to 0..255: CSS holds rgb()'s numbers to
// it when it reads them, and a browser shows what hsl() and hwb() give
// beyond it clipped.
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

// The pieces of a colour function's arguments as CSS's tokenizer cuts them:
// numbers, percentages, dimensions (a number and its unit), idents, commas
// and slashes. Two tokens need no blank between them where CSS needs none: an
// ident holds no point, so "srgb.5" is srgb and .5, "100%50%" is two
// percentages and "1-2" the numbers 1 and -2, as browsers read them.
struct Token
{
    enum class Kind { Number, Percentage, Dimension, Ident, Comma, Slash };
    Kind kind = Kind::Number;
    double number = 0;
    // A dimension's unit, or the ident itself.
    QStringView name;
};

// The most any colour function has: rgb()'s four values and three commas.
constexpr qsizetype mostTokens = 7;

struct Tokens
{
    std::array<Token, mostTokens> at;
    qsizetype size = 0;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_';
}

bool isIdentCharacter(QChar c)
{
    return isIdentStart(c) || isDigit(c) || c == u'-';
}

// CSS's "would start an ident sequence", without the escapes and the
// characters beyond ASCII that no name inside a colour function has.
bool startsIdent(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return false;
    if (text[i] == u'-')
        return i + 1 < text.size() && (isIdentStart(text[i + 1]) || text[i + 1] == u'-');
    return isIdentStart(text[i]);
}

bool startsNumber(QStringView text, qsizetype i)
{
    auto digitAt = [&](qsizetype at) { return at < text.size() && isDigit(text[at]); };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    return digitAt(i) || (i < text.size() && text[i] == u'.' && digitAt(i + 1));
}

// Where a number that starts at `i` ends: a point belongs to it only before
// a digit, an exponent only with digits ("1e2" is 100, "1em" the number 1 in
// em).
qsizetype numberEnd(QStringView text, qsizetype i)
{
    auto digitsFrom = [&](qsizetype at) {
        while (at < text.size() && isDigit(text[at]))
            ++at;
        return at;
    };
    if (text[i] == u'+' || text[i] == u'-')
        ++i;
    i = digitsFrom(i);
    if (i + 1 < text.size() && text[i] == u'.' && isDigit(text[i + 1]))
        i = digitsFrom(i + 1);
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype after = i + 1;
        if (after < text.size() && (text[after] == u'+' || text[after] == u'-'))
            ++after;
        if (after < text.size() && isDigit(text[after]))
            i = digitsFrom(after);
    }
    return i;
}

// A number's text as the nearest double, alike in every locale. One too small
// for a double is 0; one too large is no number this reader holds.
std::optional<double> numberValue(QStringView text)
{
    if (text.front() == u'+')
        text = text.sliced(1);
    std::array<char, longestCode> ascii;
    for (qsizetype i = 0; i < text.size(); ++i)
        ascii[size_t(i)] = char(text[i].unicode());
    double number = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) {
        const qsizetype exponent = std::max(text.indexOf(u'e'), text.indexOf(u'E'));
        if (exponent > 0 && text[exponent + 1] == u'-')
            return 0.0;
        return std::nullopt;
    }
    if (error != std::errc() || end != ascii.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<Tokens> tokens(QStringView text)
{
    Tokens found;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A comment parts two tokens as a blank does.
        if (text.sliced(i).startsWith(u"/*")) {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            if (close < 0)
                return std::nullopt;
            i = close + 2;
            continue;
        }
        if (found.size == mostTokens)
            return std::nullopt;
        Token &token = found.at[size_t(found.size++)];
        if (c == u',' || c == u'/') {
            token.kind = c == u',' ? Token::Kind::Comma : Token::Kind::Slash;
            ++i;
        } else if (startsNumber(text, i)) {
            const qsizetype end = numberEnd(text, i);
            const std::optional<double> number = numberValue(text.sliced(i, end - i));
            if (!number)
                return std::nullopt;
            token.number = *number;
            i = end;
            if (startsIdent(text, i)) {
                const qsizetype unitStart = i;
                while (i < text.size() && isIdentCharacter(text[i]))
                    ++i;
                token.kind = Token::Kind::Dimension;
                token.name = text.sliced(unitStart, i - unitStart);
            } else if (i < text.size() && text[i] == u'%') {
                token.kind = Token::Kind::Percentage;
                ++i;
            }
        } else if (startsIdent(text, i)) {
            const qsizetype start = i;
            while (i < text.size() && isIdentCharacter(text[i]))
                ++i;
            token.kind = Token::Kind::Ident;
            token.name = text.sliced(start, i - start);
        } else {
            // Any other character is a token of its own that no colour
            // function takes: "+-1", "1 . 2", "rgb(1, 2, 3;)".
            return std::nullopt;
        }
    }
    return found;
}

std::optional<Value::Unit> angleUnitNamed(QStringView name)
{
    using U = Value::Unit;
    const std::array<std::pair<const char16_t *, U>, 4> units{{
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

std::optional<Value> valueOf(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Number:
        return Value{token.number, Value::Unit::None};
    case Token::Kind::Percentage:
        return Value{token.number, Value::Unit::Percent};
    case Token::Kind::Dimension:
        if (const std::optional<Value::Unit> unit = angleUnitNamed(token.name))
            return Value{token.number, *unit};
        return std::nullopt;
    case Token::Kind::Ident:
        if (token.name.compare(u"none", Qt::CaseInsensitive) == 0)
            return Value{0, Value::Unit::None, true};
        return std::nullopt;
    case Token::Kind::Comma:
    case Token::Kind::Slash:
        break;
    }
    return std::nullopt;
}

struct Arguments
{
    std::array<Value, 4> values;
    qsizetype count = 0;
};

// The arguments of a colour function from its `first` token on: three values
// and an optional alpha, apart by blanks with a slash before the alpha, or,
// where the function has CSS's older form (rgb() and hsl()), all apart by
// commas.
std::optional<Arguments> arguments(const Tokens &found, qsizetype first, bool commasAllowed)
{
    const Token *const begin = found.at.data() + first;
    const Token *const end = found.at.data() + found.size;
    const bool commas =
        std::any_of(begin, end, [](const Token &t) { return t.kind == Token::Kind::Comma; });
    if (commas && !commasAllowed)
        return std::nullopt;
    Arguments read;
    for (const Token *token = begin; token != end; ++token) {
        const qsizetype i = token - begin;
        const bool separatorHere = commas ? i % 2 == 1 : (read.count == 3 && i == 3);
        if (separatorHere) {
            const Token::Kind wanted = commas ? Token::Kind::Comma : Token::Kind::Slash;
            // A separator must be followed by a value.
            if (token->kind != wanted || token + 1 == end)
                return std::nullopt;
            continue;
        }
        const std::optional<Value> value = valueOf(*token);
        // "none" belongs to the form with blanks only.
        if (!value || read.count == 4 || (commas && value->none))
            return std::nullopt;
        read.values[size_t(read.count++)] = *value;
    }
    if (read.count != 3 && read.count != 4)
        return std::nullopt;
    return read;
}

// What CSS makes of a channel it computes, numerator / denominator of 255:
// the nearest whole number, halves up, as browsers show it (30% is 77). Each
// caller keeps the numerator exact where the text's numbers are whole or
// short binary fractions of the units they are written in (percent,
// degrees), so that an exact half stays one: in fractions of 1, 0.5 - 0.4 in
// binary falls just below 0.1, and hsl(0 80% 50%) below its halves. A
// quotient that is no half lies at least 1 / (2 × denominator) from one, far
// beyond the rounding of the one division.
double halfUp(double numerator, double denominator)
{
    return std::floor(numerator / denominator + 0.5);
}

// A component of rgb(): 0 to 255, or 0% to 100%. One beyond its range is
// held to it (by made()), as CSS holds it when it reads the code: rgb(300 0
// 0) is red. A number written out keeps the fields' own rounding, so that
// RGB(12.5, 0, 0) copied from a field reads back as the field's value.
std::optional<double> rgbComponent(const Value &value)
{
    if (value.none)
        return 0.0;
    if (value.unit == Value::Unit::None)
        return value.number;
    if (value.unit == Value::Unit::Percent)
        return halfUp(value.number * 255, 100);
    return std::nullopt;
}

// Saturation and lightness of hsl(), whiteness and blackness of hwb(), in
// percent; the % may be left out.
std::optional<double> percent(const Value &value)
{
    if (value.none)
        return 0.0;
    if (value.unit == Value::Unit::None || value.unit == Value::Unit::Percent)
        return value.number;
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

// CSS holds an alpha to 0..1 (0%..100%): one beyond it is read, and held
// there.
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
    return made(halfUp(255 * srgb[0], 1), halfUp(255 * srgb[1], 1), halfUp(255 * srgb[2], 1), code);
}

// CSS Color's max(-1, min(k - 3, 9 - k, 1)) of HSL's channel n (0 red, 8
// green, 4 blue) with k = (n + hue / 30) mod 12, in thirtieths: a whole
// number for a hue in whole degrees.
double hueShare(double n, double hue)
{
    const double k = std::fmod(n * 30 + hue, 360.0);
    return std::max(-30.0, std::min({k - 90, 270 - k, 30.0}));
}

// CSS Color's conversion from HSL, f(n) = L - S min(L, 1 - L) share(n), with
// saturation and lightness in percent, to whole channels. Only a saturation
// below 0 is held, at 0, as CSS holds it; channels beyond 0..255 are clipped
// as a browser shows them.
Triple channelsFromHsl(double hue, double saturation, double lightness)
{
    saturation = std::max(saturation, 0.0);
    const double least = std::min(lightness, 100 - lightness);
    auto channel = [&](double n) {
        return halfUp(255 * (3000 * lightness - saturation * least * hueShare(n, hue)), 300000);
    };
    return {channel(0), channel(8), channel(4)};
}

// CSS Color's conversion from HWB: the hue's colour at full saturation mixed
// with whiteness and blackness in percent; together 100% or more they are a
// grey in their ratio.
Triple channelsFromHwb(double hue, double whiteness, double blackness)
{
    if (whiteness + blackness >= 100) {
        const double grey = halfUp(255 * whiteness, whiteness + blackness);
        return {grey, grey, grey};
    }
    auto channel = [&](double n) {
        // Three times the channel of hsl(hue 100% 50%), in percent.
        const double pure = 150 - 5 * hueShare(n, hue);
        return halfUp(255 * (pure * (100 - whiteness - blackness) + 300 * whiteness), 30000);
    };
    return {channel(0), channel(8), channel(4)};
}

// A colour of another space than sRGB, brought into sRGB as CSS shows it.
std::optional<ReadCode> readInSpace(ColourSpace space, const Triple &coordinates, QStringView code)
{
    // An sRGB colour needs no conversion, and one by way of XYZ would move an
    // exact half (color(srgb 1 0.5 0)) a little below it.
    if (space == ColourSpace::Srgb && std::all_of(coordinates.begin(), coordinates.end(),
                                                  [](double c) { return c >= 0 && c <= 1; }))
        return madeFromSrgb(coordinates, code);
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
        const double channel = halfUp(255 * c, 1);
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

std::optional<ReadCode> readFunction(QStringView name, QStringView inside, QStringView code)
{
    const std::optional<Family> family = familyNamed(name);
    if (!family)
        return std::nullopt;
    const std::optional<Tokens> found = tokens(inside);
    if (!found)
        return std::nullopt;
    // color()'s first argument is its space: "display-p3 1 0 0".
    ColourSpace space = ColourSpace::Srgb;
    qsizetype first = 0;
    if (*family == Family::Color) {
        if (found->size == 0 || found->at[0].kind != Token::Kind::Ident)
            return std::nullopt;
        const std::optional<ColourSpace> named = predefinedSpaceNamed(found->at[0].name);
        if (!named)
            return std::nullopt;
        space = *named;
        first = 1;
    }
    const bool legacy = *family == Family::Rgb || *family == Family::Hsl;
    const std::optional<Arguments> read = arguments(*found, first, legacy);
    if (!read)
        return std::nullopt;
    if (read->count == 4 && !alphaReadable(read->values[3]))
        return std::nullopt;
    const Value &firstValue = read->values[0];
    const Value &second = read->values[1];
    const Value &third = read->values[2];
    const double alpha = read->count == 4 ? alphaOf(read->values[3]) : 1.0;
    const auto withAlpha = [alpha](std::optional<ReadCode> code) {
        if (code)
            code->alpha = alpha;
        return code;
    };

    switch (*family) {
    case Family::Rgb: {
        const std::optional<double> red = rgbComponent(firstValue);
        const std::optional<double> green = rgbComponent(second);
        const std::optional<double> blue = rgbComponent(third);
        if (!red || !green || !blue)
            return std::nullopt;
        return withAlpha(made(*red, *green, *blue, code));
    }
    case Family::Hsl:
    case Family::Hwb: {
        const std::optional<double> hue = hueDegrees(firstValue);
        const std::optional<double> one = percent(second);
        const std::optional<double> two = percent(third);
        if (!hue || !one || !two)
            return std::nullopt;
        const Triple channels = *family == Family::Hsl ? channelsFromHsl(*hue, *one, *two)
                                                       : channelsFromHwb(*hue, *one, *two);
        return withAlpha(made(channels[0], channels[1], channels[2], code));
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
        one = onAxis(firstValue, lightness);
        two = onAxis(second, opponent);
        three = onAxis(third, opponent);
        break;
    }
    case Family::Lch:
    case Family::Oklch:
        space = ok ? ColourSpace::Oklch : ColourSpace::Lch;
        one = onAxis(firstValue, lightness);
        two = onAxis(second, Axis{ok ? 0.4 : 150.0, 0});
        three = hueDegrees(third);
        break;
    default:
        one = onAxis(firstValue, Axis{1});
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
