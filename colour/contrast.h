#pragma once

#include "colour/colour.h"

#include <QString>

#include <array>

// The contrast of a text colour on a background colour, on the 8-bit sRGB
// colours the program shows: WCAG 2.x's contrast ratio with its five checks,
// and APCA's lightness contrast Lc, the figure of the WCAG 3 drafts.

// WCAG 2.x's relative luminance, 0 for black to 1 for white.
double relativeLuminance(ColourValue colour);

// WCAG 2.x's contrast ratio (L1 + 0.05) / (L2 + 0.05), the lighter colour's
// luminance L1 over the darker's: 1 to 21, the same either way round.
double contrastRatio(ColourValue text, ColourValue background);

// The ratio cut to whole hundredths, never rounded up: 4.478 gives 447.
int contrastRatioHundredths(double ratio);

// The ratio as the program shows it, cut to two decimals: "4.47:1".
QString contrastRatioText(double ratio);

// WCAG 2.x's checks of a ratio, in the order the program lists them.
enum class ContrastCheck { AaNormal, AaLarge, AaaNormal, AaaLarge, Graphics };

struct ContrastCheckRule
{
    ContrastCheck check;
    // The least ratio that passes, in hundredths: 450 for 4.5:1.
    int leastHundredths;
    // The word the command line writes before "pass" or "fail": "AA-large".
    const char *word;
};
extern const std::array<ContrastCheckRule, 5> contrastCheckRules;

bool passes(ContrastCheck check, double ratio);

// APCA-W3 0.0.98G-4g's lightness contrast Lc of the text on the background,
// about -108 to 106: positive for dark text on a light background, negative
// for light text on a dark one, 0 where the two are too close to tell.
double apcaContrast(ColourValue text, ColourValue background);

// A text colour with an alpha (0 to 1) drawn over an opaque background, as a
// browser draws it: the alpha stored in 8 bits, each channel mixed in sRGB and
// rounded to 8 bits.
ColourValue blendedOver(ColourValue text, double alpha, ColourValue background);

// All that the contrast window and --contrast show of one pair.
struct Contrast
{
    double ratio = 1;
    std::array<bool, 5> passed{};
    double lc = 0;

    bool passes(ContrastCheck check) const { return passed[static_cast<int>(check)]; }
};

Contrast contrastOf(ColourValue text, ColourValue background);

// APCA's Lc with one decimal and a plain minus: "63.1", "-68.5".
QString lcText(double lc);

// The one line --contrast writes:
// "4.47:1 AA fail, AA-large pass, AAA fail, AAA-large fail, graphics pass; APCA Lc 71.1".
QString contrastLine(const Contrast &contrast);
