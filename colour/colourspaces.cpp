/*
 * Converts colours through one hub, XYZ with the D65 white point: xyzD65 brings coordinates of any
 * ColourSpace in, and the functions after it lead out to sRGB, Lab or OKLab. Nothing is kept
 * between calls, so they may run in any order. RGB components beyond 0..1 pass through unclipped,
 * which lets gamutMappedSrgb see how far outside sRGB a colour lies. That function goes back and
 * forth between XYZ, OKLCH and sRGB, and is the one place where components are clipped.
 */
#include "colour/colourspaces.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Matrix = std::array<Triple, 3>;

// The vector is a column and each matrix row gives one result, so in nested calls the innermost
// matrix applies first.
Triple times(const Matrix &m, const Triple &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

template <typename F> Triple each(const Triple &v, F f)
{
    return {f(v[0]), f(v[1]), f(v[2])};
}

// Linear-light RGB to XYZ, each with its own white point (D50 for ProPhoto).
constexpr Matrix srgbToXyz{{
    {0.41239079926595934, 0.357584339383878, 0.1804807884018343},
    {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
    {0.01933081871559182, 0.11919477979462598, 0.9505321522496607},
}};
constexpr Matrix xyzToSrgb{{
    {3.2409699419045226, -1.537383177570094, -0.4986107602930034},
    {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
    {0.05563007969699366, -0.20397695888897652, 1.0569715142428786},
}};
constexpr Matrix p3ToXyz{{
    {0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
    {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
    {0.0, 0.04511338185890264, 1.043944368900976},
}};
constexpr Matrix a98ToXyz{{
    {0.5766690429101305, 0.1855582379065463, 0.1882286462349947},
    {0.29734497525053605, 0.6273635662554661, 0.07529145849399788},
    {0.02703136138641234, 0.07068885253582723, 0.9913375368376388},
}};
constexpr Matrix prophotoToXyzD50{{
    {0.79776664490064230, 0.13518129740053308, 0.03134773412839220},
    {0.28807482881940130, 0.71183523424187300, 0.00008993693872564},
    {0.0, 0.0, 0.82510460251046020},
}};
constexpr Matrix rec2020ToXyz{{
    {0.6369580483012914, 0.14461690358620832, 0.1688809751641721},
    {0.2627002120112671, 0.6779980715188708, 0.05930171646986196},
    {0.0, 0.028072693049087428, 1.060985057710791},
}};

// Bradford chromatic adaptation between the two white points.
constexpr Matrix d50ToD65{{
    {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
    {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
    {0.012314014864481998, -0.020507649298898964, 1.330365926242124},
}};
// The inverse of d50ToD65; a change to one needs the matching change to the other, or colours
// drift on a round trip.
constexpr Matrix d65ToD50{{
    {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
    {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
    {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371},
}};

// Chromaticity x = 0.3457, y = 0.3585 scaled to Y = 1, about (0.9643, 1, 0.8251).
constexpr Triple whiteD50{0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

constexpr Matrix xyzToLms{{
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
}};
constexpr Matrix lmsToXyz{{
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816},
}};
constexpr Matrix lmsToOklab{{
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
}};
// Takes OKLab to cube roots of LMS, not LMS itself. The first column is all ones, so with a = b =
// 0 the three values equal the lightness, which gives a grey.
constexpr Matrix oklabToLms{{
    {1.0, 0.3963377773761749, 0.2158037573099136},
    {1.0, -0.1055613458156586, -0.0638541728258133},
    {1.0, -0.0894841775298119, -1.2914855480194092},
}};

// The transfer functions, odd about 0 so that values beyond the gamut go on.
double signedPower(double value, double exponent)
{
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken off
    // and put back.
    return std::copysign(std::pow(std::abs(value), exponent), value);
}

double srgbToLinear(double value)
{
    if (std::abs(value) <= 0.04045)
        return value / 12.92;
    return std::copysign(std::pow((std::abs(value) + 0.055) / 1.055, 2.4), value);
}

double srgbFromLinear(double value)
{
    // The threshold is srgbToLinear's seen from the other side: 0.04045 / 12.92 is about
    // 0.0031308. Both must move together.
    if (std::abs(value) > 0.0031308)
        return std::copysign(1.055 * std::pow(std::abs(value), 1 / 2.4) - 0.055, value);
    return 12.92 * value;
}

double prophotoToLinear(double value)
{
    // The two pieces meet here: 16/512 is 2^-5, and both 2^-5 / 16 and (2^-5)^1.8 give 2^-9.
    if (std::abs(value) < 16.0 / 512)
        return value / 16;
    return signedPower(value, 1.8);
}

// The cube of 6/29, below which Lab swaps the cube root for a straight line. Multiplied by
// labKappa it gives 8, the lightness at which xyzD50FromLab changes branch.
constexpr double labEpsilon = 216.0 / 24389;
constexpr double labKappa = 24389.0 / 27;

Triple xyzD50FromLab(const Triple &lab)
{
    // Undoes labFromXyzD65. Lightness 50 gives f1 = 66/116, about 0.569, and y about 0.184; with a
    // = b = 0 all three f values are equal, so the result is the white point scaled by y.
    const double f1 = (lab[0] + 16) / 116;
    const double f0 = lab[1] / 500 + f1;
    const double f2 = f1 - lab[2] / 200;
    auto fromF = [](double f) { return f > 24.0 / 116 ? f * f * f : (116 * f - 16) / labKappa; };
    const double y = lab[0] > 8 ? f1 * f1 * f1 : lab[0] / labKappa;
    return {fromF(f0) * whiteD50[0], y * whiteD50[1], fromF(f2) * whiteD50[2]};
}

Triple xyzD65FromOklab(const Triple &oklab)
{
    return times(lmsToXyz, each(times(oklabToLms, oklab), [](double c) { return c * c * c; }));
}

Triple fromPolar(const Triple &lch)
{
    // A negative chroma would otherwise turn into a colour of the opposite hue.
    const double chroma = std::max(lch[1], 0.0);
    const double radians = lch[2] * M_PI / 180;
    return {lch[0], chroma * std::cos(radians), chroma * std::sin(radians)};
}

bool inSrgb(const Triple &srgb)
{
    // The bounds are exact, so a component a rounding error above 1 counts as outside;
    // gamutMappedSrgb then returns it merely clipped.
    return std::all_of(srgb.begin(), srgb.end(), [](double c) { return c >= 0 && c <= 1; });
}

} // namespace

std::optional<ColourSpace> predefinedSpaceNamed(QStringView name)
{
    using S = ColourSpace;
    // Plain "xyz" means the D65 form. Lab, Lch, Oklab and Oklch have no entry, so their names give
    // nullopt.
    static constexpr std::pair<const char16_t *, ColourSpace> spaces[] = {
        {u"srgb", S::Srgb},      {u"srgb-linear", S::SrgbLinear},   {u"display-p3", S::DisplayP3},
        {u"a98-rgb", S::A98Rgb}, {u"prophoto-rgb", S::ProphotoRgb}, {u"rec2020", S::Rec2020},
        {u"xyz", S::XyzD65},     {u"xyz-d50", S::XyzD50},           {u"xyz-d65", S::XyzD65},
    };
    for (const auto &[spaceName, space] : spaces) {
        if (name.compare(QStringView(spaceName), Qt::CaseInsensitive) == 0)
            return space;
    }
    return std::nullopt;
}

Triple xyzD65(ColourSpace space, const Triple &c)
{
    switch (space) {
    case ColourSpace::Srgb:
        return times(srgbToXyz, each(c, srgbToLinear));
    case ColourSpace::SrgbLinear:
        return times(srgbToXyz, c);
    case ColourSpace::DisplayP3:
        return times(p3ToXyz, each(c, srgbToLinear));
    case ColourSpace::A98Rgb:
        return times(a98ToXyz, each(c, [](double v) { return signedPower(v, 563.0 / 256); }));
    case ColourSpace::ProphotoRgb:
        // The ProPhoto matrix yields D50 values, so adaptation to D65 has to come last.
        return times(d50ToD65, times(prophotoToXyzD50, each(c, prophotoToLinear)));
    case ColourSpace::Rec2020:
        return times(rec2020ToXyz, each(c, [](double v) { return signedPower(v, 2.4); }));
    case ColourSpace::XyzD50:
        return times(d50ToD65, c);
    case ColourSpace::XyzD65:
        return c;
    case ColourSpace::Lab:
        return times(d50ToD65, xyzD50FromLab(c));
    case ColourSpace::Lch:
        return times(d50ToD65, xyzD50FromLab(fromPolar(c)));
    case ColourSpace::Oklab:
        return xyzD65FromOklab(c);
    case ColourSpace::Oklch:
        return xyzD65FromOklab(fromPolar(c));
    }
    return c;
}

Triple srgbFromXyzD65(const Triple &xyz)
{
    return each(times(xyzToSrgb, xyz), srgbFromLinear);
}

Triple xyzD65FromSrgb(const Triple &srgb)
{
    return xyzD65(ColourSpace::Srgb, srgb);
}

Triple labFromXyzD65(const Triple &xyz)
{
    const Triple d50 = times(d65ToD50, xyz);
    Triple f;
    for (int i = 0; i < 3; ++i) {
        // Dividing by the white point makes white 1 on each axis, hence lightness 100 with a = b =
        // 0.
        const double v = d50[i] / whiteD50[i];
        f[i] = v > labEpsilon ? std::cbrt(v) : (labKappa * v + 16) / 116;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

Triple oklabFromXyzD65(const Triple &xyz)
{
    // std::cbrt accepts negative values, which colours outside the gamut can produce here.
    return times(lmsToOklab, each(times(xyzToLms, xyz), [](double c) { return std::cbrt(c); }));
}

Triple polar(const Triple &lab)
{
    // atan2 gives -180..180, so a = 0, b = -1 comes out as -90 and becomes 270.
    double hue = std::atan2(lab[2], lab[1]) * 180 / M_PI;
    if (hue < 0)
        hue += 360;
    return {lab[0], std::hypot(lab[1], lab[2]), hue};
}

Triple gamutMappedSrgb(const Triple &xyz)
{
    const Triple origin = srgbFromXyzD65(xyz);
    Triple current = polar(oklabFromXyzD65(xyz));
    // Lightness decides before the gamut test: at 1 or more the result is white, at 0 or less
    // black, whatever the chroma.
    if (current[0] >= 1)
        return {1, 1, 1};
    if (current[0] <= 0)
        return {0, 0, 0};
    if (inSrgb(origin))
        return origin;

    const double jnd = 0.02;
    const double epsilon = 0.0001;
    auto srgbOf = [](const Triple &oklch) {
        return srgbFromXyzD65(xyzD65FromOklab(fromPolar(oklch)));
    };
    auto clip = [](const Triple &srgb) {
        return each(srgb, [](double c) { return std::clamp(c, 0.0, 1.0); });
    };
    // deltaEOK: the distance in OKLab.
    auto delta = [](const Triple &srgb, const Triple &oklch) {
        // Both colours are compared in rectangular OKLab, since hue angles cannot simply be
        // subtracted.
        const Triple one = oklabFromXyzD65(xyzD65FromSrgb(srgb));
        const Triple two = fromPolar(oklch);
        return std::hypot(one[0] - two[0], one[1] - two[1], one[2] - two[2]);
    };
    double min = 0;
    double max = current[1];
    bool minInGamut = true;
    Triple clipped = clip(origin);
    if (delta(clipped, current) < jnd)
        return clipped;
    // Bisects chroma with lightness and hue fixed. The interval halves each pass, so a starting
    // chroma of 0.3 takes at most 12 passes.
    while (max - min > epsilon) {
        const double chroma = (min + max) / 2;
        current[1] = chroma;
        const Triple srgb = srgbOf(current);
        // While min is still inside sRGB, a trial inside it raises min without touching clipped.
        // Once a clipped trial has been accepted as min, only the distance decides.
        if (minInGamut && inSrgb(srgb)) {
            min = chroma;
            continue;
        }
        clipped = clip(srgb);
        const double e = delta(clipped, current);
        if (e < jnd) {
            // Ends early when the distance is just under the limit, between 0.0199 and 0.02.
            if (jnd - e < epsilon)
                break;
            minInGamut = false;
            min = chroma;
        } else {
            max = chroma;
        }
    }
    // Every assignment to clipped goes through clip, so the components are within 0..1 however the
    // loop ended.
    return clipped;
}
