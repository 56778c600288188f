#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Colour maths and the texts built from colours, apart from any window.

enum class Component { Red, Green, Blue };

// A packed 24-bit colour as the old platform's colour properties took it:
// red + 256 * green + 65536 * blue, so 0x00BBGGRR.
using ColourValue = std::uint32_t;

constexpr ColourValue RGB(int red, int green, int blue)
{
    return static_cast<ColourValue>(red) | static_cast<ColourValue>(green) << 8 |
           static_cast<ColourValue>(blue) << 16;
}

QColor toQColor(ColourValue value);

// A component field's text read as a number: digits with an optional decimal
// point, blanks around them allowed, always in the C locale. Anything else
// (empty, letters, a sign, an exponent) is not a component text.
std::optional<double> readComponentNumber(QStringView text);

// A number rounded to the nearest whole number, halves to the even neighbour
// (12.5 gives 12, 13.5 gives 14), and held to 0..255.
int wholeComponent(double number);

// "RGB:255 128 0 0x000080FF": the three components in decimal, then the
// ColourValue as an eight-digit hexadecimal number.
QString statusText(int red, int green, int blue);

// A component text as exactly two upper-case hexadecimal digits; a text that
// is not a component number gives "00".
QString hex2(QStringView text);

// The clipboard codes, built from the three field texts.
QString rgbCode(QStringView red, QStringView green, QStringView blue);
QString hexCode(QStringView red, QStringView green, QStringView blue);
QString htmlCode(QStringView red, QStringView green, QStringView blue);

// The codes the program writes, by kind: the Edit menu's three (RGB(255, 128, 0),
// 0x0080FF, #FF8000), then today's CSS forms that Edit > Copy As, --print and
// --pick write besides.
enum class CodeFormat { Rgb, Hex, Html, Css, Hsl, Hwb, Oklch, Oklab, Lab, Lch };

// Every format in the order menus and --help list them, each with the name
// --print=FORMAT takes ("rgb", "hex", "html", "css", "hsl", ...).
struct CodeFormatName
{
    CodeFormat format;
    const char *name;
};
extern const CodeFormatName codeFormatNames[10];
std::optional<CodeFormat> codeFormatNamed(QStringView name);
QString codeFormatName(CodeFormat format);

QString colourCode(CodeFormat format, QStringView red, QStringView green, QStringView blue);
// The code of a colour given as three whole components 0..255. The CSS
// functions other than rgb() get the fewest decimals with which the code reads
// back as this colour: hsl(30 100% 50%), oklch(0.7319 0.1858 52.98).
QString colourCode(CodeFormat format, int red, int green, int blue);
// The code with `decimals` decimals (OKLab and OKLCH lightness and chroma,
// whose range is 0..1, two more), whether or not it reads back.
QString colourCodeWithDecimals(CodeFormat format, int red, int green, int blue, int decimals);
QString colourCode(CodeFormat format, const QColor &colour);
