#pragma once

#include <QStringView>

#include <array>
#include <optional>

// The colour spaces of CSS and the conversions between them, as CSS defines
// them: its matrices, transfer functions, the Bradford adaptation between the
// D50 and D65 white points, and its gamut mapping into sRGB.

using Triple = std::array<double, 3>;

enum class ColourSpace {
    Srgb,
    SrgbLinear,
    DisplayP3,
    A98Rgb,
    ProphotoRgb,
    Rec2020,
    XyzD50,
    XyzD65,
    Lab,
    Lch,
    Oklab,
    Oklch
};

// The space color() names ("display-p3", "xyz", ...), in any letter case.
std::optional<ColourSpace> predefinedSpaceNamed(QStringView name);

// A colour's coordinates in `space` as CIE XYZ with the D65 white point.
Triple xyzD65(ColourSpace space, const Triple &coordinates);

// CIE XYZ (D65) into gamma-encoded sRGB, 0..1 inside its gamut.
Triple srgbFromXyzD65(const Triple &xyz);
Triple xyzD65FromSrgb(const Triple &srgb);

Triple labFromXyzD65(const Triple &xyz);
Triple oklabFromXyzD65(const Triple &xyz);
// Lightness, chroma and hue in degrees 0..360 from Lab or OKLab.
Triple polar(const Triple &lab);

// The sRGB colour (0..1 each) CSS shows for a colour given as XYZ (D65): the
// colour itself inside sRGB, else the nearest by CSS's gamut mapping (OKLCH
// chroma reduced until the clipped colour is within a just noticeable
// difference of it).
Triple gamutMappedSrgb(const Triple &xyz);
