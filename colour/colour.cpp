#include "colour/colour.h"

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

QString colourCode(CodeFormat format, int red, int green, int blue)
{
    // Placeholder until the CSS writers land: every CSS form as its HTML code.
    return colourCode(format == CodeFormat::Rgb || format == CodeFormat::Hex ? format
                                                                             : CodeFormat::Html,
                      QString::number(red), QString::number(green), QString::number(blue));
}

QString colourCode(CodeFormat format, const QColor &colour)
{
    return colourCode(format, colour.red(), colour.green(), colour.blue());
}
