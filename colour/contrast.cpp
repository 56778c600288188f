#include "colour/contrast.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

int redOf(ColourValue colour)
{
    return colour & 0xFF;
}

int greenOf(ColourValue colour)
{
    return (colour >> 8) & 0xFF;
}

int blueOf(ColourValue colour)
{
    return (colour >> 16) & 0xFF;
}

// Each 8-bit channel value made linear, once: a refresh on every slider step
// then costs a few table reads instead of six powers.
struct ChannelTables
{
    std::array<double, 256> wcag{};
    std::array<double, 256> apca{};

    ChannelTables()
    {
        for (int value = 0; value < 256; ++value) {
            const double c = value / 255.0;
            // sRGB's own break point. WCAG 2's text gives 0.03928, from an
            // older draft of sRGB; no 8-bit value lies between the two
            // (10/255 is 0.0392, 11/255 is 0.0431), so both give the same
            // luminance for every colour the program shows.
            wcag[value] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            // APCA's plain power curve, its "mainTRC".
            apca[value] = std::pow(c, 2.4);
        }
    }
};

const ChannelTables &channelTables()
{
    static const ChannelTables tables;
    return tables;
}

// What the cut figure forgives of the floating-point sum and quotient, in
// hundredths: far below any difference two 8-bit colours make (the pairs
// nearest a threshold differ from it by about 1e-7), far above the rounding
// of a double, so that a ratio that is 4.5 in exact arithmetic shows 4.50.
constexpr double quotientNoise = 1e-9;

} // namespace

double relativeLuminance(ColourValue colour)
{
    const ChannelTables &tables = channelTables();
    return 0.2126 * tables.wcag[redOf(colour)] + 0.7152 * tables.wcag[greenOf(colour)] +
           0.0722 * tables.wcag[blueOf(colour)];
}

double contrastRatio(ColourValue text, ColourValue background)
{
    const double one = relativeLuminance(text);
    const double two = relativeLuminance(background);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

int contrastRatioHundredths(double ratio)
{
    return static_cast<int>(std::floor(ratio * 100 + quotientNoise));
}

QString contrastRatioText(double ratio)
{
    const int hundredths = contrastRatioHundredths(ratio);
    return QStringLiteral("%1.%2:1")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

const std::array<ContrastCheckRule, 5> contrastCheckRules{{
    {ContrastCheck::AaNormal, 450, "AA"},
    {ContrastCheck::AaLarge, 300, "AA-large"},
    {ContrastCheck::AaaNormal, 700, "AAA"},
    {ContrastCheck::AaaLarge, 450, "AAA-large"},
    {ContrastCheck::Graphics, 300, "graphics"},
}};

bool passes(ContrastCheck check, double ratio)
{
    // Every threshold is a whole number of hundredths, so the cut figure
    // reaches it exactly when the ratio itself does; comparing the figure
    // shown keeps the shown ratio and the check from ever disagreeing.
    return contrastRatioHundredths(ratio) >=
           contrastCheckRules[static_cast<int>(check)].leastHundredths;
}

double apcaContrast(ColourValue text, ColourValue background)
{
    // APCA-W3 0.0.98G-4g's constants.
    constexpr double redCoefficient = 0.2126729;
    constexpr double greenCoefficient = 0.7151522;
    constexpr double blueCoefficient = 0.0721750;
    constexpr double normBG = 0.56;
    constexpr double normTXT = 0.57;
    constexpr double revTXT = 0.62;
    constexpr double revBG = 0.65;
    constexpr double blkThrs = 0.022;
    constexpr double blkClmp = 1.414;
    constexpr double scaleBoW = 1.14;
    constexpr double scaleWoB = 1.14;
    constexpr double loBoWoffset = 0.027;
    constexpr double loWoBoffset = 0.027;
    constexpr double deltaYmin = 0.0005;
    constexpr double loClip = 0.1;

    const ChannelTables &tables = channelTables();
    auto screenLuminance = [&](ColourValue colour) {
        const double y = redCoefficient * tables.apca[redOf(colour)] +
                         greenCoefficient * tables.apca[greenOf(colour)] +
                         blueCoefficient * tables.apca[blueOf(colour)];
        // The soft clamp of near-black, where screens flare.
        return y > blkThrs ? y : y + std::pow(blkThrs - y, blkClmp);
    };
    const double textY = screenLuminance(text);
    const double backgroundY = screenLuminance(background);
    if (std::abs(backgroundY - textY) < deltaYmin)
        return 0;
    if (backgroundY > textY) {
        const double sapc = (std::pow(backgroundY, normBG) - std::pow(textY, normTXT)) * scaleBoW;
        return sapc < loClip ? 0 : (sapc - loBoWoffset) * 100;
    }
    const double sapc = (std::pow(backgroundY, revBG) - std::pow(textY, revTXT)) * scaleWoB;
    return sapc > -loClip ? 0 : (sapc + loWoBoffset) * 100;
}

ColourValue blendedOver(ColourValue text, double alpha, ColourValue background)
{
    const int opacity = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    auto mixed = [&](int over, int under) {
        return (over * opacity + under * (255 - opacity) + 127) / 255;
    };
    return RGB(mixed(redOf(text), redOf(background)), mixed(greenOf(text), greenOf(background)),
               mixed(blueOf(text), blueOf(background)));
}

Contrast contrastOf(ColourValue text, ColourValue background)
{
    Contrast contrast;
    contrast.ratio = contrastRatio(text, background);
    for (const ContrastCheckRule &rule : contrastCheckRules)
        contrast.passed[static_cast<int>(rule.check)] = passes(rule.check, contrast.ratio);
    contrast.lc = apcaContrast(text, background);
    return contrast;
}

QString lcText(double lc)
{
    // Lc 0.04 and -0.04 both show as 0.0, without a sign.
    const QString text = QString::number(lc, 'f', 1);
    return text == QLatin1String("-0.0") ? QStringLiteral("0.0") : text;
}

QString contrastLine(const Contrast &contrast)
{
    QStringList checks;
    for (const ContrastCheckRule &rule : contrastCheckRules) {
        checks << QLatin1String(rule.word) + QLatin1Char(' ') +
                      (contrast.passes(rule.check) ? QLatin1String("pass") : QLatin1String("fail"));
    }
    return contrastRatioText(contrast.ratio) + QLatin1Char(' ') +
           checks.join(QStringLiteral(", ")) + QStringLiteral("; APCA Lc ") + lcText(contrast.lc);
}
