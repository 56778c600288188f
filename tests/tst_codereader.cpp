/*
 * Checks the reader of colour codes with tables of texts, where a row gives a text and the
 * channels and wording expected, or just a text to refuse. The expected colours come from three
 * sources: rows written by hand, a reference file, and rows computed here in whole numbers.
 * Further tests read back the codes that the program writes itself, try texts of megabytes, and
 * read dropped MIME data. The last ones check the one-line preview of a text and that the status
 * line's font can draw its marks.
 */
#include "colour/codereader.h"
#include "colour/colour.h"
#include "toolkit/legacyfont.h"

#include <QColor>
#include <QFontMetrics>
#include <QMimeData>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

// The colour codes read back from texts: what is read, with the colour each
// gives and how the status line tells it, and what is refused.
class tst_codereader : public QObject
{
    Q_OBJECT
private slots:
    void readsCodes_data();
    void readsCodes();
    void readsLikeTheCssReference_data();
    void readsLikeTheCssReference();
    void readsExactHalvesUp_data();
    void readsExactHalvesUp();
    void refusesTexts_data();
    void refusesTexts();
    void copiedCodesReadBack_data();
    void copiedCodesReadBack();
    void longTextsAreRefusedFromTheirEnds();
    void longTextsAreReadNoFurtherThanTheirEnds_data();
    void longTextsAreReadNoFurtherThanTheirEnds();
    void readsDroppedData_data();
    void readsDroppedData();
    void previewKeepsToOneLine_data();
    void previewKeepsToOneLine();
    void previewMarksAreInTheStatusLineFont();
};

void tst_codereader::readsCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("described");
    const QColor orange(255, 128, 0);
    // Hex codes hold blue in the highest byte, so their description names the order of the
    // channels; these suffixes are what described() adds to the code as written.
    const QString bgr = QStringLiteral(" (blue, green, red)");
    const QString alphaLast = QStringLiteral(" (red, green, blue, alpha)");

    // The program's own three codes.
    QTest::newRow("RGB code") << "RGB(255, 128, 0)" << orange << "RGB(255, 128, 0)";
    // Read from the low end, FF is red, 80 is green and 00 is blue, which gives 255, 128, 0.
    QTest::newRow("hex code") << "0x0080FF" << orange << "0x0080FF" + bgr;
    QTest::newRow("HTML code") << "#FF8000" << orange << "#FF8000";
    QTest::newRow("RGB code keeps 007") << "RGB(007, 0, 0)" << QColor(7, 0, 0) << "RGB(007, 0, 0)";
    // Plain numbers that lie exactly between two whole ones go to the even one: 12.5 becomes 12
    // and 13.5 becomes 14. Percentages follow another rule, shown further down, so the two
    // roundings must not be merged.
    QTest::newRow("RGB code with a fraction")
        << "RGB(12.5, 13.5, 0)" << QColor(12, 14, 0) << "RGB(12.5, 13.5, 0)";

    // What is around a code and its letter case.
    QTest::newRow("blanks around") << "  \t#FF8000 \n" << orange << "#FF8000";
    // Quotes, blanks and a closing semicolon are taken off before the code is read, and the
    // description shows the code without them.
    QTest::newRow("double quotes") << "\"#FF8000\"" << orange << "#FF8000";
    QTest::newRow("single quotes") << "'#ff8000'" << orange << "#ff8000";
    QTest::newRow("quotes, then ;") << "\"#FF8000\";" << orange << "#FF8000";
    QTest::newRow("back quotes") << "`#FF8000`" << orange << "#FF8000";
    QTest::newRow("blanks inside quotes") << "\" #FF8000 \"" << orange << "#FF8000";
    // The semicolon may stand inside the quotes as well as after them, so taking off the quotes
    // cannot be the last step.
    QTest::newRow("; inside quotes") << "'rgb(255, 128, 0);'" << orange << "rgb(255, 128, 0)";
    QTest::newRow("trailing ;") << "#FF8000;" << orange << "#FF8000";
    QTest::newRow("blank before ;") << "  orange ;\n" << QColor(255, 165, 0) << "orange";
    QTest::newRow("lower-case hex") << "0x0080ff" << orange << "0x0080ff" + bgr;
    QTest::newRow("upper-case X") << "0X0080FF" << orange << "0X0080FF" + bgr;
    // Missing leading digits count as zeros: 80FF is 0080FF, so blue is 0.
    QTest::newRow("fewer hex digits") << "0x80FF" << orange << "0x80FF" + bgr;
    QTest::newRow("as the status line writes it") << "0x000080FF" << orange << "0x000080FF" + bgr;
    // A run of blanks, here a line break and a space, shrinks to one space in the description,
    // while single blanks stay where they were. That keeps the status line to one line.
    QTest::newRow("blanks inside become one")
        << "rgb( 255 ,\n 128 ,0 )" << orange << "rgb( 255 , 128 ,0 )";

    // Visual Basic.
    QTest::newRow("VB") << "&H0080FF&" << orange << "&H0080FF&" + bgr;
    QTest::newRow("VB eight digits") << "&H000080FF&" << orange << "&H000080FF&" + bgr;
    // The closing & is optional, and both the H and the digits may be in lower case.
    QTest::newRow("VB without the &") << "&h80ff" << orange << "&h80ff" + bgr;

    // # forms.
    QTest::newRow("#RGB") << "#F80" << QColor(255, 136, 0) << "#F80";
    // The last two digits are alpha. They do not change the channels, but the description says
    // that they were there.
    QTest::newRow("#RRGGBBAA drops the alpha") << "#FF800080" << orange << "#FF800080" + alphaLast;
    QTest::newRow("#RRGGBBAA opaque")
        << "#12345678" << QColor(0x12, 0x34, 0x56) << "#12345678" + alphaLast;
    // With three or four digits each one is doubled: F becomes FF (255), 8 becomes 88 (136) and 0
    // stays 0. The fourth is alpha.
    QTest::newRow("#RGBA") << "#F808" << QColor(255, 136, 0) << "#F808" + alphaLast;
    QTest::newRow("#rgba lower case") << "#abcd" << QColor(0xAA, 0xBB, 0xCC) << "#abcd" + alphaLast;

    // CSS rgb() and rgba().
    QTest::newRow("rgb commas") << "rgb(255,128,0)" << orange << "rgb(255,128,0)";
    QTest::newRow("rgb blanks") << "rgb(255 128 0)" << orange << "rgb(255 128 0)";
    // 50% of 255 is 127.5, which goes up to 128.
    QTest::newRow("rgb percentages") << "rgb(100%, 50%, 0%)" << orange << "rgb(100%, 50%, 0%)";
    // 12.5% of 255 is 31.875, so the fraction of the percentage must be kept until the channel is
    // rounded; 12% would give 31.
    QTest::newRow("rgb percentage fraction")
        << "rgb(12.5%, 0%, 100%)" << QColor(32, 0, 255) << "rgb(12.5%, 0%, 100%)";
    QTest::newRow("rgb mixed") << "rgb(255 50% 0)" << orange << "rgb(255 50% 0)";
    // Halves of a percentage go up, as in CSS.
    QTest::newRow("rgb percentage halves")
        << "rgb(30%, 70%, 10%)" << QColor(77, 179, 26) << "rgb(30%, 70%, 10%)";
    QTest::newRow("rgba commas") << "rgba(255, 128, 0, 0.5)" << orange << "rgba(255, 128, 0, 0.5)";
    QTest::newRow("rgba alpha percent")
        << "rgba(255, 128, 0, 50%)" << orange << "rgba(255, 128, 0, 50%)";
    QTest::newRow("rgb slash alpha") << "rgb(255 128 0 / .25)" << orange << "rgb(255 128 0 / .25)";
    QTest::newRow("rgba three values") << "RGBA(255, 128, 0)" << orange << "RGBA(255, 128, 0)";
    QTest::newRow("black") << "rgb(0, 0, 0)" << QColor(0, 0, 0) << "rgb(0, 0, 0)";
    // Numbers as CSS writes them: a sign, an exponent, a point alone.
    QTest::newRow("rgb plus sign") << "rgb(+255, +128, 0)" << orange << "rgb(+255, +128, 0)";
    QTest::newRow("rgb minus zero") << "rgb(255, 128, -0)" << orange << "rgb(255, 128, -0)";
    QTest::newRow("rgb exponent") << "rgb(2.55e2, 1.28E+2, 0e0)" << orange
                                  << "rgb(2.55e2, 1.28E+2, 0e0)";
    // The exponent is applied before the channel is held to its range: 25500e-2 is 255. Holding
    // 25500 first would give a wrong result.
    QTest::newRow("rgb negative exponent")
        << "rgb(25500e-2, 128, 0)" << orange << "rgb(25500e-2, 128, 0)";
    QTest::newRow("rgb percentage exponent")
        << "rgb(1e2%, 5e1%, 0%)" << orange << "rgb(1e2%, 5e1%, 0%)";
    // The keyword none counts as 0 here, in any letter case as the next row shows.
    QTest::newRow("rgb none") << "rgb(255 128 none)" << orange << "rgb(255 128 none)";
    QTest::newRow("rgb NONE alpha") << "rgb(255 128 0 / NONE)" << orange << "rgb(255 128 0 / NONE)";

    // CSS hsl() and hsla().
    QTest::newRow("hsl orange") << "hsl(30, 100%, 50%)" << orange << "hsl(30, 100%, 50%)";
    QTest::newRow("hsl blanks") << "hsl(30deg 100% 50%)" << orange << "hsl(30deg 100% 50%)";
    QTest::newRow("hsl red") << "hsl(0, 100%, 50%)" << QColor(255, 0, 0) << "hsl(0, 100%, 50%)";
    // At full saturation and a lightness of 15% the largest channel is 30%, or 76.5, which goes up
    // to 77.
    QTest::newRow("hsl halves") << "hsl(0, 100%, 15%)" << QColor(77, 0, 0) << "hsl(0, 100%, 15%)";
    // Half a turn is 180 degrees, and so are pi radians and 200 gradians in the rows below, so all
    // three must give the same cyan.
    QTest::newRow("hsl turn") << "hsl(0.5turn, 100%, 50%)" << QColor(0, 255, 255)
                              << "hsl(0.5turn, 100%, 50%)";
    QTest::newRow("hsl rad") << "hsl(3.14159265rad, 100%, 50%)" << QColor(0, 255, 255)
                             << "hsl(3.14159265rad, 100%, 50%)";
    QTest::newRow("hsl grad") << "hsl(200grad, 100%, 50%)" << QColor(0, 255, 255)
                              << "hsl(200grad, 100%, 50%)";
    // Hues are taken around the circle: 390 - 360 is 30, and -330 + 360 in the next row is 30 too.
    QTest::newRow("hsl hue wraps") << "hsl(390, 100%, 50%)" << orange << "hsl(390, 100%, 50%)";
    QTest::newRow("hsl negative hue") << "hsl(-330, 100%, 50%)" << orange << "hsl(-330, 100%, 50%)";
    // Without saturation the hue has no effect, and each channel is the lightness: 127.5, up to
    // 128.
    QTest::newRow("hsl grey") << "hsl(120, 0%, 50%)" << QColor(128, 128, 128)
                              << "hsl(120, 0%, 50%)";
    QTest::newRow("hsl white") << "hsl(0, 0%, 100%)" << QColor(255, 255, 255) << "hsl(0, 0%, 100%)";
    QTest::newRow("hsl dark green")
        << "hsl(120, 100%, 25%)" << QColor(0, 128, 0) << "hsl(120, 100%, 25%)";
    // Bare numbers stand for percentages in saturation and lightness.
    QTest::newRow("hsl without %") << "hsl(30, 100, 50)" << orange << "hsl(30, 100, 50)";
    QTest::newRow("hsla") << "hsla(240, 100%, 50%, 0.3)" << QColor(0, 0, 255)
                          << "hsla(240, 100%, 50%, 0.3)";
    // A missing hue counts as 0 degrees, which is red.
    QTest::newRow("hsl none hue") << "hsl(none 100% 50%)" << QColor(255, 0, 0)
                                  << "hsl(none 100% 50%)";
    QTest::newRow("hsl none saturation")
        << "hsl(30 none 50%)" << QColor(128, 128, 128) << "hsl(30 none 50%)";
    QTest::newRow("hsl plus hue") << "hsl(+30deg 100% 50%)" << orange << "hsl(+30deg 100% 50%)";
    QTest::newRow("hsl exponent hue") << "hsl(3e1 100% 50%)" << orange << "hsl(3e1 100% 50%)";
    QTest::newRow("hsl slash alpha")
        << "HSL(240 100% 50% / 30%)" << QColor(0, 0, 255) << "HSL(240 100% 50% / 30%)";
    // Units in any letter case.
    QTest::newRow("hsl DEG") << "hsl(30DEG 100% 50%)" << orange << "hsl(30DEG 100% 50%)";
    QTest::newRow("hsl Turn") << "hsl(0.5Turn, 100%, 50%)" << QColor(0, 255, 255)
                              << "hsl(0.5Turn, 100%, 50%)";

    // An alpha beyond 0..1 is held to it, as CSS does.
    QTest::newRow("rgba alpha over 1")
        << "rgba(0, 51, 255, 1.1)" << QColor(0, 51, 255) << "rgba(0, 51, 255, 1.1)";
    QTest::newRow("rgb alpha over 100%")
        << "rgb(255 128 0 / 150%)" << orange << "rgb(255 128 0 / 150%)";
    // The hue -300 is 60 degrees, yellow. A lightness of 37.5% puts the two larger channels at
    // 75%, or 191.25, hence 191. The alpha of -3 is accepted and leaves the channels alone.
    QTest::newRow("hsla negative alpha")
        << "hsla(-300, 100%, 37.5%, -3)" << QColor(191, 191, 0) << "hsla(-300, 100%, 37.5%, -3)";
    QTest::newRow("lab alpha over 1")
        << "lab(50 0 0 / 7)" << QColor(119, 119, 119) << "lab(50 0 0 / 7)";

    // Numbers beyond their range, held to it as CSS holds them when it reads
    // them: rgb()'s channels to 0..255 (0%..100%), hsl()'s saturation to 0 or
    // more; what hsl() and hwb() then give beyond 0..255 is clipped, as
    // browsers show it. Visual Basic's RGB() holds 256 to 255 too.
    const QColor red(255, 0, 0);
    QTest::newRow("RGB red over 255") << "RGB(256, 0, 0)" << red << "RGB(256, 0, 0)";
    QTest::newRow("rgb 300") << "rgb(300 0 0)" << red << "rgb(300 0 0)";
    QTest::newRow("rgb over 100%") << "rgb(120%, 0, 0)" << red << "rgb(120%, 0, 0)";
    QTest::newRow("rgb negative") << "rgb(-1, 0, 0)" << QColor(0, 0, 0) << "rgb(-1, 0, 0)";
    QTest::newRow("rgb negative percentage")
        << "rgb(0, -1%, 0)" << QColor(0, 0, 0) << "rgb(0, -1%, 0)";
    QTest::newRow("rgb exponent out of range")
        << "rgb(1e3, 2, 3)" << QColor(255, 2, 3) << "rgb(1e3, 2, 3)";
    QTest::newRow("hsl saturation over 100%") << "hsl(0, 101%, 50%)" << red << "hsl(0, 101%, 50%)";
    // Saturation is not held to 100%: the channels come out as 1.25, 0.125 and -0.25, and only
    // then are they clipped. The middle one is 31.875, so 32; holding the saturation to 100% first
    // would give 64.
    QTest::newRow("hsl saturation over 100%, clipped")
        << "hsl(15 150% 50%)" << QColor(255, 32, 0) << "hsl(15 150% 50%)";
    // A negative saturation becomes 0, which leaves a grey of 40%, or 102. Left negative, it would
    // turn the colour towards the opposite hue.
    QTest::newRow("hsl negative saturation")
        << "hsl(0 -50% 40%)" << QColor(102, 102, 102) << "hsl(0 -50% 40%)";
    QTest::newRow("hsl negative lightness")
        << "hsl(0, 100%, -5%)" << QColor(0, 0, 0) << "hsl(0, 100%, -5%)";
    QTest::newRow("hsl lightness over 100%")
        << "hsl(0 100% 150%)" << QColor(255, 255, 255) << "hsl(0 100% 150%)";
    QTest::newRow("hwb whiteness over 100%")
        << "hwb(30 101% 0%)" << QColor(255, 255, 255) << "hwb(30 101% 0%)";
    // Whiteness is used as it stands, below zero: red is 0.6, or 153, and the other two are -0.2,
    // clipped to 0. Holding the whiteness to 0 first gives the same colour here.
    QTest::newRow("hwb negative whiteness")
        << "hwb(0 -20% 40%)" << QColor(153, 0, 0) << "hwb(0 -20% 40%)";

    // Tokens as CSS cuts them, with or without blanks between them.
    QTest::newRow("color space, then .5")
        << "color(srgb.5 0 0)" << QColor(128, 0, 0) << "color(srgb.5 0 0)";
    // A number takes one point, so the second point starts the next number: .2, .4 and .6 give 51,
    // 102 and 153.
    QTest::newRow("color points only")
        << "color(srgb.2.4.6)" << QColor(51, 102, 153) << "color(srgb.2.4.6)";
    QTest::newRow("percentages joined")
        << "hsl(120 100%50%)" << QColor(0, 255, 0) << "hsl(120 100%50%)";
    QTest::newRow("rgb percentages joined")
        << "rgb(10%20%30%)" << QColor(26, 51, 77) << "rgb(10%20%30%)";
    // The sign after the exponent's digits starts a new number, so this reads as 2e2, +5e1 and -0,
    // that is 200, 50 and 0.
    QTest::newRow("a sign parts two numbers")
        << "rgb(2e2+5e1-0)" << QColor(200, 50, 0) << "rgb(2e2+5e1-0)";
    QTest::newRow("a comment parts two numbers")
        << "rgb(255/**/128/* x */0)" << orange << "rgb(255/**/128/* x */0)";
    // The hyphen belongs to the name, so the reader must take the longest name and not stop at
    // srgb.
    QTest::newRow("color space-linear, then a point")
        << "color(srgb-linear.2158 1 0)" << QColor(128, 255, 0) << "color(srgb-linear.2158 1 0)";

    // CSS hwb(): whiteness and blackness that reach 100% together are a grey.
    QTest::newRow("hwb") << "hwb(30 0% 0%)" << orange << "hwb(30 0% 0%)";
    // The largest channel is 100 - 10 = 90%, or 229.5, and the smallest is 20%, or 51. At 30
    // degrees the middle one is halfway, 55% or 140.25. Rounded, they are 230, 140 and 51.
    QTest::newRow("hwb without %") << "hwb(30 20 10)" << QColor(230, 140, 51) << "hwb(30 20 10)";
    QTest::newRow("hwb grey at 100%")
        << "hwb(200 50% 50%)" << QColor(128, 128, 128) << "hwb(200 50% 50%)";
    // Whiteness and blackness add up to 150%, so the grey is 60 / 150 = 40%, or 102, whatever the
    // hue.
    QTest::newRow("hwb grey in ratio")
        << "hwb(200 60% 90%)" << QColor(102, 102, 102) << "hwb(200 60% 90%)";
    QTest::newRow("hwb none") << "hwb(none none 0%)" << QColor(255, 0, 0) << "hwb(none none 0%)";
    QTest::newRow("hwb RAD") << "HWB(3.14159265RAD 0% 0%)" << QColor(0, 255, 255)
                             << "HWB(3.14159265RAD 0% 0%)";

    // CSS lab(), lch(), oklab(), oklch(): percentages of what 100% stands for,
    // lightness held to 0..100% and chroma to 0 or more, as CSS holds them.
    QTest::newRow("lab") << "lab(67.8 45.5 74.8)" << orange << "lab(67.8 45.5 74.8)";
    // For a and b 100% stands for 125: 36.4% is 45.5 and 59.84% is 74.8, the values of the row
    // above.
    QTest::newRow("lab percentages")
        << "lab(67.8% 36.4% 59.84%)" << orange << "lab(67.8% 36.4% 59.84%)";
    QTest::newRow("lab lightness over 100")
        << "lab(120 0 0)" << QColor(255, 255, 255) << "lab(120 0 0)";
    QTest::newRow("lab negative lightness") << "lab(-20 0 0)" << QColor(0, 0, 0) << "lab(-20 0 0)";
    // The lightness is held to 100 before the conversion, and a and b are kept, so the result is a
    // tint and not plain white.
    QTest::newRow("lab lightness held to 100")
        << "lab(110 -40 0)" << QColor(216, 255, 252) << "lab(110 -40 0)";
    // The same at the dark end: the lightness becomes 0, but the chroma still counts, so the
    // result is not quite black.
    QTest::newRow("lch lightness held to 0")
        << "lch(-10 40 0)" << QColor(7, 0, 1) << "lch(-10 40 0)";
    QTest::newRow("lab none") << "lab(53.6 none none)" << QColor(128, 128, 128)
                              << "lab(53.6 none none)";
    QTest::newRow("lch") << "lch(67.8 87.6 58.7)" << orange << "lch(67.8 87.6 58.7)";
    // For the chroma of lch() 100% stands for 150, so 58.4% is 87.6.
    QTest::newRow("lch chroma percentage")
        << "lch(67.8 58.4% 58.7deg)" << orange << "lch(67.8 58.4% 58.7deg)";
    // A negative chroma becomes 0 and so gives a grey. Used as it is, it would point to the
    // opposite hue.
    QTest::newRow("lch negative chroma")
        << "lch(53.6 -40 120)" << QColor(128, 128, 128) << "lch(53.6 -40 120)";
    // A gradian is 0.9 degrees, so 65.2222 of them are the 58.7 degrees of the first lch() row.
    QTest::newRow("lch GRAD") << "LCH(67.8 87.6 65.2222GRAD)" << orange
                              << "LCH(67.8 87.6 65.2222GRAD)";
    QTest::newRow("oklab") << "oklab(0.7319 0.1119 0.1484)" << orange
                           << "oklab(0.7319 0.1119 0.1484)";
    // In oklab() 100% stands for 1 in lightness and for 0.4 on both axes: 27.975% is 0.1119 and
    // 37.1% is 0.1484. The chroma of oklch() has the same 0.4, so 46.45% is 0.1858 further down.
    QTest::newRow("oklab percentages")
        << "oklab(73.19% 27.975% 37.1%)" << orange << "oklab(73.19% 27.975% 37.1%)";
    QTest::newRow("oklab lightness over 1")
        << "oklab(1.5 0 0)" << QColor(255, 255, 255) << "oklab(1.5 0 0)";
    QTest::newRow("oklch") << "oklch(0.7319 0.1858 52.98)" << orange
                           << "oklch(0.7319 0.1858 52.98)";
    QTest::newRow("oklch percentages")
        << "oklch(73.19% 46.45% 52.98)" << orange << "oklch(73.19% 46.45% 52.98)";
    QTest::newRow("oklch turn") << "oklch(0.7319 0.1858 0.14717TURN)" << orange
                                << "oklch(0.7319 0.1858 0.14717TURN)";
    // A chroma of 0 leaves the hue without effect, so any hue gives the same grey; the next row
    // has the hue none and the same result.
    QTest::newRow("oklch hue of no chroma")
        << "oklch(0.6 0 123)" << QColor(128, 128, 128) << "oklch(0.6 0 123)";
    QTest::newRow("oklch none hue")
        << "oklch(0.6 0 none / none)" << QColor(128, 128, 128) << "oklch(0.6 0 none / none)";
    // Gamut mapping ends once the clipped colour is within a just noticeable
    // difference of the reduced one (50 2 0 without that stop).
    QTest::newRow("oklch mapped to the JND")
        << "oklch(0.2 0.1 45)" << QColor(49, 2, 0) << "oklch(0.2 0.1 45)";

    // color() with the predefined spaces.
    QTest::newRow("color srgb") << "color(srgb 1 0.502 0)" << orange << "color(srgb 1 0.502 0)";
    QTest::newRow("color srgb percentages")
        << "color(srgb 100% 50.2% 0%)" << orange << "color(srgb 100% 50.2% 0%)";
    // The values are linear light and need the sRGB transfer curve: 0.2158 becomes about 0.502, or
    // 128. Scaled straight to 255 it would be 55.
    QTest::newRow("color srgb-linear")
        << "color(srgb-linear 1 0.2158 0)" << orange << "color(srgb-linear 1 0.2158 0)";
    QTest::newRow("COLOR Display-P3") << "COLOR(Display-P3 0.9 0.55 0.2)" << QColor(244, 135, 1)
                                      << "COLOR(Display-P3 0.9 0.55 0.2)";
    // These are the coordinates of the D65 white point, so white comes out only if xyz is taken
    // relative to D65.
    QTest::newRow("color xyz is xyz-d65")
        << "color(xyz 0.9505 1 1.089)" << QColor(255, 255, 255) << "color(xyz 0.9505 1 1.089)";
    QTest::newRow("color none") << "color(srgb none 0.502 none)" << QColor(0, 128, 0)
                                << "color(srgb none 0.502 none)";

    // Three whole numbers.
    QTest::newRow("three numbers, blanks") << "255 128 0" << orange << "255 128 0";
    QTest::newRow("three numbers, commas") << "255, 128, 0" << orange << "255, 128, 0";
    QTest::newRow("three numbers, tight commas") << "255,128,0" << orange << "255,128,0";
    // The tabs separate the numbers and appear as single blanks in the description.
    QTest::newRow("three numbers, tabs") << "255\t128\t0" << orange << "255 128 0";

    // Names.
    QTest::newRow("orange") << "orange" << QColor(255, 165, 0) << "orange";
    // Names are matched without regard to letter case, and the description keeps the case of the
    // text.
    QTest::newRow("ORANGE") << "ORANGE" << QColor(255, 165, 0) << "ORANGE";
    QTest::newRow("RebeccaPurple")
        << "RebeccaPurple" << QColor(0x66, 0x33, 0x99) << "RebeccaPurple";
    QTest::newRow("LightGoldenrodYellow")
        << "LightGoldenrodYellow" << QColor(250, 250, 210) << "LightGoldenrodYellow";
}

void tst_codereader::readsCodes()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QString, described);
    const std::optional<ReadCode> read = readColourCode(text);
    // A failed check returns from the function, so the optional is not looked into when it is
    // empty.
    QVERIFY(read);
    // Both colours are built from three channels and so have the same full alpha; this comparison
    // says nothing about an alpha in the text.
    QCOMPARE(QColor(read->red, read->green, read->blue), colour);
    QCOMPARE(read->described(), described);
}

void tst_codereader::readsLikeTheCssReference_data()
{
    // Codes of every CSS colour function with the colour CSS Color's own
    // conversions and gamut mapping give, computed apart from this program.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("outside");
    // The macro must be a string literal, because it is joined to the rest of the path when the
    // file is compiled.
    QFile table(QStringLiteral(HUEVIX_SOURCE_DIR "/tests/cssreference/codes.tsv"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        // Lines that start with # are notes, so a code in # form cannot stand in the table. A
        // blank line is not skipped: it splits into one field and fails the size check below.
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        const QStringList rgb = fields[1].split(u' ');
        QCOMPARE(rgb.size(), 3);
        QTest::newRow(qPrintable(fields[0]))
            << fields[0] << QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt())
            << (fields[2] == u"outside");
        // Counted after the row is added, so notes do not count towards the minimum below.
        ++rows;
    }
    // An emptied or cut table would otherwise pass with few rows or none.
    QVERIFY(rows > 200);
}

void tst_codereader::readsLikeTheCssReference()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, outside);
    const std::optional<ReadCode> read = readColourCode(text);
    QVERIFY(read);
    QCOMPARE(QColor(read->red, read->green, read->blue), colour);
    QCOMPARE(read->outsideSrgb, outside);
    // The comparison is exact, including letter case and blanks, so codes in the table must be
    // written just as the reader gives them back.
    QCOMPARE(read->code, text);
}

void tst_codereader::readsExactHalvesUp_data()
{
    // Codes whose channels are exact fractions of 255, many of them exact
    // halves, which go up: color(srgb) as rgb() with the same percentages, and
    // hsl() and hwb() at every 30 degrees, where each channel is the largest,
    // the smallest or the middle of the two.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // The channel of a percentage given doubled, halves up, in whole numbers.
    auto channel = [](int twicePercent) { return (255 * twicePercent + 100) / 200; };
    for (int i = 0; i <= 1000; ++i) {
        // Thousandths of 1, tenths of a percent.
        const int share[3] = {i, i * 389 % 1001, i * 631 % 1001};
        QStringList fractions, percentages;
        for (const int thousandths : share) {
            // At most three decimals are needed, so the short default form of QString::number()
            // writes the value without loss.
            fractions << QString::number(thousandths / 1000.0);
            percentages << QString::number(thousandths / 10.0) + u'%';
        }
        // The same rounding in thousandths: a share of 100 gives (25500 + 500) / 1000 = 26, from
        // an exact 25.5. For 2, 778 and 261 the channels are 1, 198 and 67.
        const QColor colour((255 * share[0] + 500) / 1000, (255 * share[1] + 500) / 1000,
                            (255 * share[2] + 500) / 1000);
        for (const QString &text :
             {"color(srgb " + fractions.join(u' ') + u')', "rgb(" + percentages.join(u' ') + u')'})
            QTest::newRow(qPrintable(text)) << text << colour;
    }
    // Largest and smallest channel in whole percents, the middle one halfway.
    for (int most = 0; most <= 100; most += 5) {
        // The smallest channel never passes the largest, so whiteness and blackness add up to at
        // most 100% and hwb() does not fall back to its ratio.
        for (int least = 0; least <= most; least += 5) {
            const int high = channel(2 * most);
            const int low = channel(2 * least);
            // The sum of the two percentages is twice their mean, just what channel() takes. For
            // 100 and 5 the middle is 52.5%, or 133.875, hence 134.
            const int middle = channel(most + least);
            // The index is the hue divided by 30, so entry 0 is red, 4 is green and 8 is blue. Odd
            // entries have one channel halfway. The order must match the step loop below.
            const QColor atHue[12] = {
                {high, low, low}, {high, middle, low}, {high, high, low}, {middle, high, low},
                {low, high, low}, {low, high, middle}, {low, high, high}, {low, middle, high},
                {low, low, high}, {middle, low, high}, {high, low, high}, {high, low, middle},
            };
            // HSL's lightness is the mean of the two, its saturation their
            // difference over what the lightness leaves; only one with a
            // short decimal is an exact fraction.
            const int spread = 100 - std::abs(most + least - 100);
            // Testing for 0 first avoids a remainder by zero. For 20 and 10 the spread is 30 and
            // the saturation 33.333...%, which four decimals cannot hold, so the hsl() row is left
            // out. For 100 and 50 it is exactly 100%. The largest product is 100,000,000, which
            // fits a 32-bit int.
            const bool exact = spread == 0 || (most - least) * 100 * 10000 % spread == 0;
            const QString saturation =
                spread == 0 ? QStringLiteral("0")
                            : QString::number((most - least) * 100.0 / spread, 'f', 4);
            const QString lightness = QString::number((most + least) / 2.0);
            for (int step = 0; step < 12; ++step) {
                // Whiteness is the smallest channel and blackness is what the largest lacks to
                // 100%: 80 and 20 give 20% of each.
                const QString hwb =
                    QStringLiteral("hwb(%1 %2% %3%)").arg(step * 30).arg(least).arg(100 - most);
                QTest::newRow(qPrintable(hwb)) << hwb << atHue[step];
                if (!exact)
                    continue;
                // The two strings are put in by one call, after the hue has taken the lowest place
                // marker.
                const QString hsl =
                    QStringLiteral("hsl(%1 %2% %3%)").arg(step * 30).arg(saturation, lightness);
                QTest::newRow(qPrintable(hsl)) << hsl << atHue[step];
            }
        }
    }
}

void tst_codereader::readsExactHalvesUp()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    const std::optional<ReadCode> read = readColourCode(text);
    QVERIFY(read);
    QCOMPARE(QColor(read->red, read->green, read->blue), colour);
}

void tst_codereader::refusesTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << " \n\t ";
    QTest::newRow("quotes only") << "\"\"";
    QTest::newRow("; only") << ";";
    QTest::newRow("a word") << "hello";
    // A CSS keyword that has no colour of its own to show, so it is refused along with unknown
    // words.
    QTest::newRow("transparent") << "transparent";
    // CSS writes this name as one word; blanks inside a name are not skipped.
    QTest::newRow("name with a blank") << "dark blue";
    QTest::newRow("unmatched quote") << "\"#FF8000";
    // Only one semicolon is taken off, so the second stays and spoils the code.
    QTest::newRow("two ;") << "#FF8000;;";
    QTest::newRow("quotes that differ") << "'#FF8000\"";

    QTest::newRow("rgb sign alone") << "rgb(+, 0, 0)";
    QTest::newRow("rgb two signs") << "rgb(+-1, 0, 0)";
    QTest::newRow("rgb two values") << "rgb(1, 2)";
    QTest::newRow("rgb five values") << "rgb(1, 2, 3, 0.5, 1)";
    QTest::newRow("rgb trailing comma") << "rgb(1, 2, 3,)";
    QTest::newRow("rgb leading comma") << "rgb(, 1, 2, 3)";
    QTest::newRow("rgb mixed separators") << "rgb(1, 2 3)";
    QTest::newRow("rgb slash with commas") << "rgb(1, 2, 3 / 0.5)";
    // Without commas, an alpha needs a slash before it; the row above shows that a slash does not
    // go with commas.
    QTest::newRow("rgb four blank values") << "rgb(1 2 3 0.5)";
    QTest::newRow("rgb slash without alpha") << "rgb(1 2 3 /)";
    QTest::newRow("rgb angle") << "rgb(10deg, 2, 3)";
    QTest::newRow("rgb exponent without digits") << "rgb(1e, 2, 3)";
    QTest::newRow("rgb exponent sign alone") << "rgb(1e+, 2, 3)";
    // An e without digits after it is the start of a unit and not an exponent, and rgb() takes no
    // units.
    QTest::newRow("rgb unit after e") << "rgb(1em, 2, 3)";
    // The value is beyond the range of a double. It is refused rather than held to 255, unlike 1e3
    // in the table of codes that are read.
    QTest::newRow("rgb huge exponent") << "rgb(1e999, 2, 3)";
    QTest::newRow("rgb point before no digit") << "rgb(1. 2 3)";
    QTest::newRow("rgb exponent twice") << "rgb(1e2e2 0 0)";
    QTest::newRow("rgb two minus signs") << "rgb(1--2 3)";
    QTest::newRow("rgb comment unclosed") << "rgb(1 2 3 /* 0.5)";
    // Digits may continue a name in CSS, so the unit here is deg100. A missing blank is fine after
    // a % but not after a unit.
    QTest::newRow("hsl digits in the unit") << "hsl(120deg100% 50%)";
    QTest::newRow("color space-linear with a digit") << "color(srgb-linear1 0 0)";
    // The name joins the number before it as its unit, so no colour space is left at the start.
    QTest::newRow("color space after a number") << "color(.5srgb 0 0)";
    QTest::newRow("hsl huge exponent") << "hsl(1e999, 100%, 50%)";
    // The form with commas is the older CSS syntax, which does not know none.
    QTest::newRow("rgb none with commas") << "rgb(none, 2, 3)";
    QTest::newRow("rgb none joined") << "rgb(none1 2 3)";
    QTest::newRow("rgb none percent") << "rgb(none% 2 3)";
    QTest::newRow("rgb nones") << "rgb(nones 2 3)";
    QTest::newRow("rgb unclosed") << "rgb(1, 2, 3";
    QTest::newRow("rgb text after") << "rgb(1, 2, 3) x";
    QTest::newRow("rgb blank before (") << "rgb (1, 2, 3)";
    QTest::newRow("rgb point alone") << "rgb(., 2, 3)";
    QTest::newRow("rgb empty") << "rgb()";
    QTest::newRow("unknown function") << "cmyk(1, 2, 3)";
    QTest::newRow("no function name") << "(1, 2, 3)";
    QTest::newRow("hsl percent hue") << "hsl(50%, 100%, 50%)";
    QTest::newRow("hsl unknown unit") << "hsl(30px, 100%, 50%)";
    // CSS has no comma form of hwb(), and none of lab() below.
    QTest::newRow("hwb commas") << "hwb(30, 0%, 0%)";
    QTest::newRow("hwb percent hue") << "hwb(50% 0% 0%)";
    QTest::newRow("lab commas") << "lab(50, 20, 30)";
    QTest::newRow("lab angle") << "lab(50deg 20 30)";
    QTest::newRow("lab two values") << "lab(50 20)";
    QTest::newRow("lab four values") << "lab(50 20 30 40)";
    QTest::newRow("lab huge exponent") << "lab(1e999 0 0)";
    // 1e300 is a finite double, but the conversion from Lab cubes its terms and passes the largest
    // double, about 1.8e308. Such a result must not reach the rounding to channels.
    QTest::newRow("lab beyond any number") << "lab(50 1e300 0)";
    QTest::newRow("lch percent hue") << "lch(50 20 30%)";
    QTest::newRow("oklch unit on chroma") << "oklch(0.5 0.1deg 30)";
    QTest::newRow("oklab none joined") << "oklab(nonex 0 0)";
    QTest::newRow("color no space") << "color(1 0 0)";
    QTest::newRow("color unknown space") << "color(cmyk 1 0 0)";
    QTest::newRow("color space joined") << "color(srgb1 0 0)";
    QTest::newRow("color space alone") << "color(srgb)";
    QTest::newRow("color commas") << "color(srgb, 1, 0, 0)";
    QTest::newRow("color angle") << "color(srgb 1deg 0 0)";
    QTest::newRow("color two values") << "color(display-p3 1 0)";
    QTest::newRow("color empty") << "color()";

    QTest::newRow("#12345") << "#12345";
    // A # code has 3, 4, 6 or 8 digits; other lengths are refused, not padded as hex numbers are.
    QTest::newRow("#1234567") << "#1234567";
    QTest::newRow("# nine digits") << "#123456789";
    QTest::newRow("# alone") << "#";
    QTest::newRow("# not hex") << "#GG8000";
    QTest::newRow("# blank inside") << "#FF 8000";
    // One more than FFFFFF, the largest value that three bytes hold.
    QTest::newRow("0x1000000") << "0x1000000";
    // The value is 0, so the refusal comes from the number of digits: eight are accepted, nine are
    // not.
    QTest::newRow("0x nine digits") << "0x000000000";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("0x not hex") << "0x00G0FF";
    QTest::newRow("VB over range") << "&H1000000&";
    QTest::newRow("VB alone") << "&H&";
    QTest::newRow("VB two &") << "&H0080FF&&";

    // Bare numbers are not held to 255 as those in rgb() are. Without a function name, a number
    // out of range means that the text is no colour.
    QTest::newRow("three numbers, one over 255") << "255 256 0";
    QTest::newRow("three numbers, red over 255") << "256 0 0";
    QTest::newRow("two numbers") << "255 128";
    QTest::newRow("four numbers") << "1 2 3 4";
    QTest::newRow("three numbers, a fraction") << "1.5 2 3";
    QTest::newRow("three numbers, empty part") << "1,,3";
    QTest::newRow("three numbers, a sign") << "-1 2 3";
    // These are decimal digits to Unicode, and QChar::isDigit() accepts them, so the reader has to
    // look for ASCII digits.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661 \u0662 \u0663");
    QTest::newRow("one number") << "128";
    QTest::newRow("status line") << "RGB:255 128 0 0x000080FF";
}

void tst_codereader::refusesTexts()
{
    QFETCH(QString, text);
    const std::optional<ReadCode> read = readColourCode(text);
    // The message may be evaluated even when the check passes, so it looks into the optional only
    // if there is a value.
    QVERIFY2(!read, read ? qPrintable(read->described()) : "");
}

void tst_codereader::copiedCodesReadBack_data()
{
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");
    QTest::newRow("orange") << "255"
                            << "128"
                            << "0";
    QTest::newRow("black") << "0"
                           << "0"
                           << "0";
    QTest::newRow("white") << "255"
                           << "255"
                           << "255";
    QTest::newRow("digits below 16") << "1"
                                     << "10"
                                     << "15";
    // The texts are kept as typed: 007 counts as 7 and 12.4 as 12, yet the RGB code must read back
    // character for character.
    QTest::newRow("field texts 007 and 12.4") << "007"
                                              << "12.4"
                                              << "200";
    QTest::newRow("halves round to even") << "12.5"
                                          << "13.5"
                                          << "254.5";
}

void tst_codereader::copiedCodesReadBack()
{
    QFETCH(QString, red);
    QFETCH(QString, green);
    QFETCH(QString, blue);
    // The expected channels come from the program's own rounding, so this test shows that copying
    // and reading agree. The rounding itself is pinned by the numbers in the other tables.
    auto whole = [](const QString &text) {
        return wholeComponent(readComponentNumber(text).value());
    };
    const QColor expected(whole(red), whole(green), whole(blue));
    for (CodeFormat format : {CodeFormat::Rgb, CodeFormat::Hex, CodeFormat::Html}) {
        const QString code = colourCode(format, red, green, blue);
        const std::optional<ReadCode> read = readColourCode(code);
        QVERIFY2(read, qPrintable(code));
        QCOMPARE(QColor(read->red, read->green, read->blue), expected);
        // Taking the code apart must lose nothing of it, since a copied code has no blanks or
        // quotes around it.
        QCOMPARE(read->code, code);
    }
}

void tst_codereader::longTextsAreRefusedFromTheirEnds()
{
    // A code with megabytes of blanks around it is still a code; megabytes of
    // anything else are not, whatever they start with.
    const QString blanks(4 * 1024 * 1024, u' ');
    const std::optional<ReadCode> padded = readColourCode(blanks + "#FF8000" + blanks);
    QVERIFY(padded);
    QCOMPARE(padded->code, QStringLiteral("#FF8000"));
    // The first seven characters are a complete code, so stopping there would wrongly accept the
    // text.
    QVERIFY(!readColourCode(QStringLiteral("#FF8000") + QString(4 * 1024 * 1024, u'0')));
    QVERIFY(!readColourCode(QStringLiteral("rgb(") + QString(4 * 1024 * 1024, u'1') + ", 0, 0)"));
    // The value is just 255, so the length alone must refuse it, well below the megabytes of the
    // other texts.
    QVERIFY(!readColourCode(QStringLiteral("0x") + QString(300, u'0') + "FF"));
}

void tst_codereader::longTextsAreReadNoFurtherThanTheirEnds_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Each pair looks like the beginning and end of something readable, so that the reader is
    // tempted to go on into the middle.
    QTest::newRow("a code, then more") << "#FF8000 "
                                       << "x";
    QTest::newRow("quotes and ;") << "'#FF8000"
                                  << "';";
    QTest::newRow("a function") << "rgb("
                                << ", 0, 0)";
    QTest::newRow("blanks around") << "  0x0080FF "
                                   << " \n";
    QTest::newRow("three numbers") << "1 2"
                                   << " 3";
}

void tst_codereader::longTextsAreReadNoFurtherThanTheirEnds()
{
    // Megabytes whose middle cannot be read at all: a reader that looked at
    // more than the ends of such a text would crash here.
    QFETCH(QString, start);
    QFETCH(QString, end);
    // mprotect() works on whole pages, so the sizes are multiples of the system's page size. With
    // pages of 4096 bytes the text is 4 MiB, or 2,097,152 UTF-16 units.
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const qsizetype pages = 1024;
    const qsizetype bytes = pages * page;
    void *memory =
        mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(memory != MAP_FAILED);
    auto *text = static_cast<char16_t *>(memory);
    const qsizetype size = bytes / qsizetype(sizeof(char16_t));
    // The text must be filled before the middle is locked, for writing there afterwards would
    // crash the test itself.
    std::fill(text, text + size, u'x');
    std::copy(start.utf16(), start.utf16() + start.size(), text);
    std::copy(end.utf16(), end.utf16() + end.size(), text + size - end.size());
    // The first and last pages stay readable and the 1022 between them do not. The start and end
    // texts must therefore fit into one page each.
    QCOMPARE(mprotect(static_cast<char *>(memory) + page, size_t(bytes - 2 * page), PROT_NONE), 0);
    // Only the yes or no is kept, so nothing refers to the text once it is unmapped. The check
    // follows the unmapping because a failed one would return before it.
    const bool read = readColourCode(QStringView(text, size)).has_value();
    munmap(memory, size_t(bytes));
    QVERIFY(!read);
}

void tst_codereader::readsDroppedData_data()
{
    QTest::addColumn<QVariant>("colourData");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("described");
    // An invalid QVariant stands for data without a colour; the test then leaves the colour format
    // out altogether.
    const QVariant none;
    QTest::newRow("colour") << QVariant(QColor(255, 128, 0)) << QString() << true
                            << QColor(255, 128, 0) << "#FF8000";
    QTest::newRow("colour with alpha")
        << QVariant(QColor(1, 2, 3, 4)) << QString() << true << QColor(1, 2, 3) << "#010203";
    // The colour is held as hue, saturation and value, so the reader must convert it to RGB before
    // it takes the channels.
    QTest::newRow("colour as HSV") << QVariant(QColor::fromHsv(0, 255, 255)) << QString() << true
                                   << QColor(255, 0, 0) << "#FF0000";
    // When both formats are there the colour wins, even though the text is a readable code for
    // another one.
    QTest::newRow("colour before its text")
        << QVariant(QColor(0, 0, 255)) << "#FF0000" << true << QColor(0, 0, 255) << "#0000FF";
    QTest::newRow("code text") << none << "rgb(1, 2, 3)" << true << QColor(1, 2, 3)
                               << "rgb(1, 2, 3)";
    // The QVariant is valid although the QColor in it is not, so the colour format is set and the
    // reader has to pass over it to the text.
    QTest::newRow("invalid colour, code text")
        << QVariant(QColor()) << "#010203" << true << QColor(1, 2, 3) << "#010203";
    QTest::newRow("other text") << none << "hello" << false << QColor() << QString();
    QTest::newRow("nothing") << none << QString() << false << QColor() << QString();
}

void tst_codereader::readsDroppedData()
{
    QFETCH(QVariant, colourData);
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QColor, colour);
    QFETCH(QString, described);
    QMimeData data;
    if (colourData.isValid())
        data.setColorData(colourData);
    // A null string means that no text is set, which differs from setting an empty one.
    if (!text.isNull())
        data.setText(text);
    const std::optional<ReadCode> found = readColourData(data);
    QCOMPARE(found.has_value(), read);
    // In refused rows the expected colour and description are only fillers and are not compared.
    if (read) {
        QCOMPARE(QColor(found->red, found->green, found->blue), colour);
        QCOMPARE(found->described(), described);
    }
}

void tst_codereader::previewKeepsToOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    QTest::newRow("short") << "hello"
                           << "hello";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("exactly ten") << "0123456789"
                                 << "0123456789";
    QTest::newRow("cut after ten") << "0123456789abc"
                                   << "0123456789...";
    QTest::newRow("line breaks") << "a\nb\r\nc\rd" << QString::fromUtf8("a\u21B5b\u21B5c\u21B5d");
    // Ten pairs give ten marks and fill the limit; the x that is left over brings the three dots.
    // Counted as two breaks a pair, the preview would end after five pairs.
    QTest::newRow("CR LF counts as one")
        << "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nx" << QString(10, QChar(0x21B5)) + "...";
    // Control characters are written with a caret and the character 64 places higher: escape is
    // 1B, and 1B + 40 is 5B, the bracket.
    QTest::newRow("tab and escape") << "\tx\x1b" << QString::fromUtf8("\u21E5x^[");
    // The length is given because the text has a NUL inside, where a plain literal would end.
    // Delete, 7F, becomes ^? as is usual in caret notation.
    QTest::newRow("nul and delete") << QString::fromUtf8("a\0b\x7f", 4) << "a^@b^?";
    QTest::newRow("unicode line separators") << QString::fromUtf8("a\u2028b\u2029c\u0085d")
                                             << QString::fromUtf8("a\u21B5b\u21B5c\u21B5d");
    // Left in, this character would turn round the order of the text after it, so a replacement
    // character stands in its place.
    QTest::newRow("bidi override")
        << QString::fromUtf8("\u202Eabc") << QString::fromUtf8("\uFFFDabc");
    QTest::newRow("C1 control") << QString::fromUtf8("a\u0090b") << QString::fromUtf8("a\uFFFDb");
    // The emoji takes two UTF-16 units but counts as one character, so nine digits fit after it.
    // Cutting by units would show one digit fewer.
    QTest::newRow("emoji counts as one") << QString::fromUtf8("\U0001F3A8123456789xyz")
                                         << QString::fromUtf8("\U0001F3A8123456789...");
    // Half of a surrogate pair is no character on its own and is replaced too.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QString::fromUtf8("\uFFFDx");
}

void tst_codereader::previewKeepsToOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, preview);
    // The expected previews are cut for this limit of 10, so the two must change together.
    QCOMPARE(oneLinePreview(text, 10), preview);
}

void tst_codereader::previewMarksAreInTheStatusLineFont()
{
    // The status line's font, as fontconfig finds it for the window's
    // "MS Sans Serif", must draw every mark the preview uses rather than an
    // empty box.
    const QFontMetrics metrics(sansSerif(8.25));
    // The four characters bring out the marks for a line break, a tab, a control character and a
    // replaced one. They stay below the limit, so no dots are added.
    const QString marks = oneLinePreview(u"\n\t\x01\u0090", 10);
    // Going through single UTF-16 units is enough, since none of these marks needs a surrogate
    // pair.
    for (const QChar mark : marks)
        QVERIFY2(metrics.inFont(mark),
                 qPrintable(QStringLiteral("U+%1").arg(uint(mark.unicode()), 4, 16, QLatin1Char('0'))));
}

// Font metrics need a running GUI application object, which this macro creates before the tests
// start.
QTEST_MAIN(tst_codereader)
#include "tst_codereader.moc"
