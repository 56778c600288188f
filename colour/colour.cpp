#include "colour/colour.h"

#include "colour/codereader.h"
#include "colour/colourspaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

QColor toQColor(ColourValue value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::optional<double> readComponentNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    qsizetype digits = 0;
    qsizetype points = 0;
    for (const QChar c : trimmed) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Only ASCII digits and one point are left, which QString::toDouble reads
    // the same in every locale. A run of digits too long for a double reads as
    // infinity, which is simply more than 255.
    bool ok = false;
    const double number = trimmed.toString().toDouble(&ok);
    if (!ok)
        return std::numeric_limits<double>::infinity();
    return number;
}

int wholeComponent(double number)
{
    if (std::isnan(number))
        return 0;
    // nearbyint rounds in the current rounding mode, which is to nearest with
    // ties to even unless somebody changed it.
    const double rounded = std::nearbyint(std::clamp(number, 0.0, 255.0));
    return static_cast<int>(rounded);
}

namespace {
QString hexDigits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}
} // namespace

QString statusText(int red, int green, int blue)
{
    return QStringLiteral("RGB:%1 %2 %3 0x%4")
        .arg(red)
        .arg(green)
        .arg(blue)
        .arg(hexDigits(static_cast<int>(RGB(red, green, blue)), 8));
}

QString hex2(QStringView text)
{
    const std::optional<double> number = readComponentNumber(text);
    return hexDigits(number ? wholeComponent(*number) : 0, 2);
}

QString rgbCode(QStringView red, QStringView green, QStringView blue)
{
    return QStringLiteral("RGB(%1, %2, %3)").arg(red, green, blue);
}

QString hexCode(QStringView red, QStringView green, QStringView blue)
{
    return QStringLiteral("0x") + hex2(blue) + hex2(green) + hex2(red);
}

QString htmlCode(QStringView red, QStringView green, QStringView blue)
{
    return QStringLiteral("#") + hex2(red) + hex2(green) + hex2(blue);
}

const CodeFormatName codeFormatNames[10] = {
    {CodeFormat::Rgb, "rgb"},     {CodeFormat::Hex, "hex"},     {CodeFormat::Html, "html"},
    {CodeFormat::Css, "css"},     {CodeFormat::Hsl, "hsl"},     {CodeFormat::Hwb, "hwb"},
    {CodeFormat::Oklch, "oklch"}, {CodeFormat::Oklab, "oklab"}, {CodeFormat::Lab, "lab"},
    {CodeFormat::Lch, "lch"},
};

std::optional<CodeFormat> codeFormatNamed(QStringView name)
{
    for (const auto &[format, formatName] : codeFormatNames) {
        if (name == QLatin1String(formatName))
            return format;
    }
    return std::nullopt;
}

QString codeFormatName(CodeFormat format)
{
    for (const auto &[each, name] : codeFormatNames) {
        if (each == format)
            return QLatin1String(name);
    }
    return {};
}

QString colourCode(CodeFormat format, QStringView red, QStringView green, QStringView blue)
{
    switch (format) {
    case CodeFormat::Rgb:
        return rgbCode(red, green, blue);
    case CodeFormat::Hex:
        return hexCode(red, green, blue);
    case CodeFormat::Html:
        return htmlCode(red, green, blue);
    default:
        break;
    }
    auto component = [](QStringView text) {
        const std::optional<double> number = readComponentNumber(text);
        return number ? wholeComponent(*number) : 0;
    };
    return colourCode(format, component(red), component(green), component(blue));
}

namespace {

// A number with at most `decimals` decimals, without trailing zeros and
// without the sign of a negative zero.
QString decimal(double number, int decimals)
{
    QString text = QString::number(number, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString hueText(double degrees, int decimals)
{
    const QString text = decimal(degrees, decimals);
    return text == u"360" ? QStringLiteral("0") : text;
}

// A colour's coordinates in the space of a CSS function, and the code with
// `decimals` more or fewer decimals: each coordinate gets as many as its
// range needs (OKLab's 0..1 two more than a hue's 0..360).
struct CssCoordinates
{
    CodeFormat format;
    Triple values;
    // No hue: a grey, whose hue CSS calls powerless; the code says 0.
    bool grey;

    QString code(int decimals) const
    {
        auto number = [&](int i, int more = 0) { return decimal(values[i], decimals + more); };
        switch (format) {
        case CodeFormat::Hsl:
        case CodeFormat::Hwb:
            return QStringLiteral("%1(%2 %3% %4%)")
                .arg(format == CodeFormat::Hsl ? u"hsl" : u"hwb",
                     grey ? QStringLiteral("0") : hueText(values[0], decimals), number(1),
                     number(2));
        case CodeFormat::Lab:
            return QStringLiteral("lab(%1 %2 %3)").arg(number(0), number(1), number(2));
        case CodeFormat::Oklab:
            return QStringLiteral("oklab(%1 %2 %3)").arg(number(0, 2), number(1, 2), number(2, 2));
        case CodeFormat::Lch:
        case CodeFormat::Oklch: {
            const int more = format == CodeFormat::Oklch ? 2 : 0;
            const QString chroma = number(1, more);
            const QString hue = chroma == u"0" ? QStringLiteral("0") : hueText(values[2], decimals);
            return QStringLiteral("%1(%2 %3 %4)")
                .arg(format == CodeFormat::Oklch ? u"oklch" : u"lch", number(0, more), chroma, hue);
        }
        default:
            return {};
        }
    }
};

CssCoordinates cssCoordinates(CodeFormat format, int red, int green, int blue)
{
    const Triple srgb{red / 255.0, green / 255.0, blue / 255.0};
    const double most = std::max({srgb[0], srgb[1], srgb[2]});
    const double least = std::min({srgb[0], srgb[1], srgb[2]});
    const bool grey = most == least;
    switch (format) {
    case CodeFormat::Hsl:
    case CodeFormat::Hwb: {
        // CSS Color's own conversion to HSL.
        double hue = 0;
        const double d = most - least;
        if (!grey) {
            if (most == srgb[0])
                hue = (srgb[1] - srgb[2]) / d + (srgb[1] < srgb[2] ? 6 : 0);
            else if (most == srgb[1])
                hue = (srgb[2] - srgb[0]) / d + 2;
            else
                hue = (srgb[0] - srgb[1]) / d + 4;
            hue *= 60;
        }
        if (format == CodeFormat::Hwb)
            return {format, {hue, least * 100, (1 - most) * 100}, grey};
        const double lightness = (most + least) / 2;
        const double saturation = lightness == 0 || lightness == 1
                                      ? 0
                                      : (most - lightness) / std::min(lightness, 1 - lightness);
        return {format, {hue, saturation * 100, lightness * 100}, grey};
    }
    case CodeFormat::Lab:
    case CodeFormat::Lch: {
        const Triple lab = labFromXyzD65(xyzD65FromSrgb(srgb));
        return {format, format == CodeFormat::Lab ? lab : polar(lab), grey};
    }
    default: {
        const Triple oklab = oklabFromXyzD65(xyzD65FromSrgb(srgb));
        return {format, format == CodeFormat::Oklab ? oklab : polar(oklab), grey};
    }
    }
}

} // namespace

QString colourCode(CodeFormat format, int red, int green, int blue)
{
    switch (format) {
    case CodeFormat::Rgb:
    case CodeFormat::Hex:
    case CodeFormat::Html:
    case CodeFormat::Css:
        // Whole numbers, which always read back: the magnifier writes one on
        // every move of the pointer.
        return colourCodeWithDecimals(format, red, green, blue, 0);
    default:
        break;
    }
    // The fewest decimals whose code reads back as this very colour, inside
    // sRGB; more than any colour needs ends the search all the same.
    QString code;
    for (int decimals = 0; decimals <= 8; ++decimals) {
        code = colourCodeWithDecimals(format, red, green, blue, decimals);
        const std::optional<ReadCode> read = readColourCode(code);
        if (read && read->red == red && read->green == green && read->blue == blue &&
            !read->outsideSrgb)
            break;
    }
    return code;
}

QString colourCodeWithDecimals(CodeFormat format, int red, int green, int blue, int decimals)
{
    switch (format) {
    case CodeFormat::Rgb:
    case CodeFormat::Hex:
    case CodeFormat::Html:
        return colourCode(format, QString::number(red), QString::number(green),
                          QString::number(blue));
    case CodeFormat::Css:
        return QStringLiteral("rgb(%1 %2 %3)").arg(red).arg(green).arg(blue);
    default:
        return cssCoordinates(format, red, green, blue).code(decimals);
    }
}

QString colourCode(CodeFormat format, const QColor &colour)
{
    return colourCode(format, colour.red(), colour.green(), colour.blue());
}
