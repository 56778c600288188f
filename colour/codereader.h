#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QMimeData;

// Colour codes read back from texts: the program's own three codes and those
// other programs, style sheets and scripts write. The writers are in colour.h.

struct ReadCode
{
    int red = 0;
    int green = 0;
    int blue = 0;
    // The code as it was read: without the blanks, quotes and ';' around it,
    // and with each run of blanks inside as one blank.
    QString code;
    // The order of the components, where the code's own differs from red,
    // green, blue: "blue, green, red" for 0x0080FF.
    QString order;
    // The code names a colour outside sRGB (lab(), oklch(), color(display-p3
    // ...)): the components are the nearest sRGB colour, by CSS's gamut mapping.
    bool outsideSrgb = false;
    // The code's alpha, 0 to 1: 1 where it has none. Only the contrast of a
    // text on its background uses it; everywhere else it is dropped.
    double alpha = 1;

    // "0x0080FF (blue, green, red)", or only the code where the order is the
    // usual one.
    QString described() const;

    friend bool operator==(const ReadCode &, const ReadCode &) = default;
};

// The colour a text gives, if it is a colour code:
// - RGB(255, 128, 0) and CSS rgb()/rgba(), with commas or blanks (and "/"
//   before the alpha), numbers from 0 to 255 or percentages, CSS's "none"
//   for 0 in the form with blanks;
// - CSS hsl()/hsla();
// - CSS hwb(), lab(), lch(), oklab(), oklch() and color() with its predefined
//   spaces, with blanks only, converted and gamut mapped as CSS does;
// - #F80 and #FF8000; #F808 and #FF800080, as CSS writes them with the alpha
//   last;
// - 0x0080FF and the Visual Basic &H0080FF&, blue, green, red;
// - three whole numbers, "255 128 0" or "255, 128, 0";
// - the CSS colour names.
// Blanks and quotes around it and a trailing ';' are allowed, in any letter
// case. A function's arguments are cut into tokens as CSS cuts them
// ("color(srgb.5 0 0)", "hsl(120 100%50%)"). An alpha is read and held to
// 0..1 as CSS does. Numbers beyond their range are held as CSS holds them:
// rgb()'s to 0..255, hsl()'s saturation to 0 or more, lightness and chroma to
// theirs, and what hsl() and hwb() give beyond 0..255 is clipped.
// Only the ends of a long text are looked at.
std::optional<ReadCode> readColourCode(QStringView text);

// What dropped or pasted data holds: a colour (application/x-color, as Qt,
// KDE, GIMP and Inkscape programs drag colours) or a text that is a code.
std::optional<ReadCode> readColourData(const QMimeData &data);

// At most the first `count` characters of a text on one line, for a status
// line: a line break shows as ↵, a tab as ⇥, another control character as
// ^@, ^[ or ^? (as terminals show them), and a text cut short ends in "...".
QString oneLinePreview(QStringView text, qsizetype count);
