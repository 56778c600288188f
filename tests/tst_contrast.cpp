/*
 * Checks the colour contrast functions against tables of known figures, with no window involved.
 * Most rows give colours as written codes, which colourOf() turns into ColourValue before the
 * function under test sees them; the cutFigure rows feed bare ratios instead, to reach values that
 * no pair of 8-bit colours need produce. The WCAG tests hold the shown figure and the pass or fail
 * verdicts to the same cut, so that a line cannot show 4.50:1 beside a failed AA. The tests share
 * no state and can run in any order.
 */
#include "colour/codereader.h"
#include "colour/contrast.h"

#include <QtTest>

#include <cmath>

// The contrast of two colours: WCAG 2's ratio and checks, APCA's Lc, and a
// text with alpha drawn over its background, against published figures.
class tst_contrast : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it calls wcag_data() to fill the table, then wcag() once for
    // each row. A slot renamed without its _data partner loses its rows. The column names and
    // types must also match the QFETCH lines, which are only checked at run time.
    void wcag_data();
    void wcag();
    void cutFigure_data();
    void cutFigure();
    void apca_data();
    void apca();
    void blendedOver_data();
    void blendedOver();
    void alphaRead_data();
    void alphaRead();
};

namespace {

// Keeps only red, green and blue of the code that was read, so a code's own alpha is dropped here
// and the tests that need an alpha pass it separately. A bad code ends the whole program through
// qFatal(), since QVERIFY returns without a value and cannot be used in a function that returns
// one.
ColourValue colourOf(const QString &code)
{
    const std::optional<ReadCode> read = readColourCode(code);
    if (!read)
        qFatal("not a colour code in the table: %s", qPrintable(code));
    return RGB(read->red, read->green, read->blue);
}

} // namespace

// The rows pin three thresholds: AA-large and graphics turn at 3, AA and AAA-large at 4.5, and AAA
// at 7. Checks that share a threshold must therefore change together, as between the 4.4999999 and
// 4.5000006 rows. The extremes come from (lighter + 0.05) / (darker + 0.05): 1.05 / 0.05 is 21,
// and equal colours give 1.
void tst_contrast::wcag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    // contrastLine up to the APCA figure: the cut ratio and the five checks.
    QTest::addColumn<QString>("checks");
    // WCAG 2's and WebAIM's checker's figures.
    QTest::newRow("black on white") << "#000000"
                                    << "#FFFFFF"
                                    << "21.00:1 AA pass, AA-large pass, AAA pass, AAA-large pass, "
                                       "graphics pass";
    QTest::newRow("white on black") << "#FFFFFF"
                                    << "#000000"
                                    << "21.00:1 AA pass, AA-large pass, AAA pass, AAA-large pass, "
                                       "graphics pass";
    QTest::newRow("white on white") << "#FFFFFF"
                                    << "#FFFFFF"
                                    << "1.00:1 AA fail, AA-large fail, AAA fail, AAA-large fail, "
                                       "graphics fail";
    QTest::newRow("#767676 on white") << "#767676"
                                      << "#FFFFFF"
                                      << "4.54:1 AA pass, AA-large pass, AAA fail, AAA-large "
                                         "pass, graphics pass";
    // 4.478: rounded it would show 4.48, and a rounded 4.5 would pass.
    QTest::newRow("#777777 on white") << "#777777"
                                      << "#FFFFFF"
                                      << "4.47:1 AA fail, AA-large pass, AAA fail, AAA-large "
                                         "fail, graphics pass";
    QTest::newRow("blue on white") << "#0000FF"
                                   << "#FFFFFF"
                                   << "8.59:1 AA pass, AA-large pass, AAA pass, AAA-large pass, "
                                      "graphics pass";
    // Red has a luminance of 0.2126, so the ratio is 1.05 / 0.2626, about 3.998. Cut to two places
    // that is 3.99, where rounding would show 4.00.
    QTest::newRow("red on white") << "#FF0000"
                                  << "#FFFFFF"
                                  << "3.99:1 AA fail, AA-large pass, AAA fail, AAA-large fail, "
                                     "graphics pass";
    // The 8-bit colours nearest each threshold on white, on either side.
    QTest::newRow("2.9999998 on white") << "#989A30"
                                        << "#FFFFFF"
                                        << "2.99:1 AA fail, AA-large fail, AAA fail, AAA-large "
                                           "fail, graphics fail";
    QTest::newRow("3.0000002 on white") << "#E969A1"
                                        << "#FFFFFF"
                                        << "3.00:1 AA fail, AA-large pass, AAA fail, AAA-large "
                                           "fail, graphics pass";
    QTest::newRow("4.4999999 on white") << "#9A6C5A"
                                        << "#FFFFFF"
                                        << "4.49:1 AA fail, AA-large pass, AAA fail, AAA-large "
                                           "fail, graphics pass";
    QTest::newRow("4.5000006 on white") << "#7C7290"
                                        << "#FFFFFF"
                                        << "4.50:1 AA pass, AA-large pass, AAA fail, AAA-large "
                                           "pass, graphics pass";
    QTest::newRow("6.9999987 on white") << "#960FB1"
                                        << "#FFFFFF"
                                        << "6.99:1 AA pass, AA-large pass, AAA fail, AAA-large "
                                           "pass, graphics pass";
    QTest::newRow("7.0000003 on white") << "#33642C"
                                        << "#FFFFFF"
                                        << "7.00:1 AA pass, AA-large pass, AAA pass, AAA-large "
                                           "pass, graphics pass";
    // And on black, where the text is the lighter colour.
    QTest::newRow("4.4999999 on black") << "#458301"
                                        << "#000000"
                                        << "4.49:1 AA fail, AA-large pass, AAA fail, AAA-large "
                                           "fail, graphics pass";
    QTest::newRow("4.5000007 on black") << "#9D5D9F"
                                        << "#000000"
                                        << "4.50:1 AA pass, AA-large pass, AAA fail, AAA-large "
                                           "pass, graphics pass";
}

// Compares only the part of contrastLine() before its first semicolon, which leaves the APCA
// figure to its own test.
void tst_contrast::wcag()
{
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(QString, checks);
    const Contrast contrast = contrastOf(colourOf(text), colourOf(background));
    const QString line = contrastLine(contrast);
    QCOMPARE(line.section(u';', 0, 0), checks);
    // The ratio must not depend on which colour is the text, so the swapped pair has to give the
    // same number.
    QCOMPARE(contrastRatio(colourOf(background), colourOf(text)), contrast.ratio);
}

// Feeds ratios straight to the text and to the AA check, to fix how far below a threshold a value
// may lie and still count as reaching it.
void tst_contrast::cutFigure_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("aa");
    QTest::newRow("4.5 exactly") << 4.5 << "4.50:1" << true;
    // The double just below 4.5 is about 9e-16 less, which is arithmetic noise and not a lower
    // contrast. A plain cut would show 4.49 and fail it, so both functions have to forgive such a
    // gap, yet still turn away 4.4999999, which is 1e-7 short.
    QTest::newRow("4.5 a rounding below") << std::nextafter(4.5, 0.0) << "4.50:1" << true;
    QTest::newRow("4.4999999") << 4.4999999 << "4.49:1" << false;
    QTest::newRow("4.478") << 4.478 << "4.47:1" << false;
    QTest::newRow("4.999") << 4.999 << "4.99:1" << true;
    // The same allowance at the top of the scale, where a plain cut would turn black on white into
    // 20.99:1.
    QTest::newRow("21 a rounding below") << std::nextafter(21.0, 0.0) << "21.00:1" << true;
    QTest::newRow("one") << 1.0 << "1.00:1" << false;
    QTest::newRow("1.0099") << 1.0099 << "1.00:1" << false;
    QTest::newRow("ten") << 10.0 << "10.00:1" << true;
}

void tst_contrast::cutFigure()
{
    QFETCH(double, ratio);
    QFETCH(QString, shown);
    QFETCH(bool, aa);
    QCOMPARE(contrastRatioText(ratio), shown);
    QCOMPARE(passes(ContrastCheck::AaNormal, ratio), aa);
}

// Lc carries a sign: positive for dark text on a light background, negative for light text on a
// dark one. Swapping a pair changes the size as well, as 63.06 and -68.54 show, so text and
// background must not be exchanged here.
void tst_contrast::apca_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    QTest::addColumn<double>("lc");
    QTest::addColumn<QString>("shown");
    // APCA-W3 0.0.98G-4g's reference pairs.
    QTest::newRow("#888888 on #FFFFFF") << "#888888"
                                        << "#FFFFFF" << 63.06 << "63.1";
    QTest::newRow("#FFFFFF on #888888") << "#FFFFFF"
                                        << "#888888" << -68.54 << "-68.5";
    // The value behind 58.15 is about 58.146, which is why one decimal gives 58.1 and not 58.2.
    QTest::newRow("#000000 on #AAAAAA") << "#000000"
                                        << "#AAAAAA" << 58.15 << "58.1";
    QTest::newRow("#AAAAAA on #000000") << "#AAAAAA"
                                        << "#000000" << -56.24 << "-56.2";
    QTest::newRow("black on white") << "#000000"
                                    << "#FFFFFF" << 106.04 << "106.0";
    QTest::newRow("white on black") << "#FFFFFF"
                                    << "#000000" << -107.88 << "-107.9";
    QTest::newRow("the same colour") << "#777777"
                                     << "#777777" << 0.0 << "0.0";
    // Below the low clip APCA gives 0, on either polarity.
    QTest::newRow("nearly the same, dark on light") << "#F4F4F4"
                                                    << "#FFFFFF" << 0.0 << "0.0";
    // Light on dark is the negative polarity, but a clipped result must still read 0.0, without a
    // minus sign.
    QTest::newRow("nearly the same, light on dark") << "#FFFFFF"
                                                    << "#F4F4F4" << 0.0 << "0.0";
}

void tst_contrast::apca()
{
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(double, lc);
    QFETCH(QString, shown);
    const double got = apcaContrast(colourOf(text), colourOf(background));
    // The table holds two decimals, so half of the last one, 0.005, is the widest gap allowed. On
    // failure the message shows the computed value to four places.
    QVERIFY2(std::abs(got - lc) < 0.005, qPrintable(QString::number(got, 'f', 4)));
    // The text is made from the computed value and not from the table's lc, which is already
    // rounded and could tip the last digit.
    QCOMPARE(lcText(got), shown);
}

void tst_contrast::blendedOver_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("drawn");
    // An alpha of 0.6 is 153 of 255, which leaves 102 parts of white: 102 is 0x66 in each channel.
    QTest::newRow("60% black on white") << "#000000" << 0.6 << "#FFFFFF"
                                        << "#666666";
    // The alpha is stored as 128 of 255, so white keeps a little more.
    QTest::newRow("50% black on white") << "#000000" << 0.5 << "#FFFFFF"
                                        << "#7F7F7F";
    QTest::newRow("opaque") << "#336699" << 1.0 << "#FFFFFF"
                            << "#336699";
    QTest::newRow("clear") << "#336699" << 0.0 << "#102030"
                           << "#102030";
    // With 128 of 255, red is 51 * 128 / 255 + 127 = 152.6, green 178.2 and blue 203.8. They round
    // to 153, 178 and 204, or #99B2CC; cutting them would give #98B2CB.
    QTest::newRow("rounded to 8 bits") << "#336699" << 0.5 << "#FFFFFF"
                                       << "#99B2CC";
    // 0.25 of 255 is 63.75, stored as 64. Red becomes 64 (0x40) and blue keeps 191 (0xBF), so
    // mixed-up channels or swapped colours would show.
    QTest::newRow("each channel") << "#FF0000" << 0.25 << "#0000FF"
                                  << "#4000BF";
}

void tst_contrast::blendedOver()
{
    QFETCH(QString, text);
    QFETCH(double, alpha);
    QFETCH(QString, background);
    QFETCH(QString, drawn);
    // The leading :: is needed because the test slot of the same name hides the function under
    // test inside this class.
    QCOMPARE(::blendedOver(colourOf(text), alpha, colourOf(background)), colourOf(drawn));
}

// The alpha a text colour's code brings, which --contrast draws over the
// background.
void tst_contrast::alphaRead_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("alpha");
    QTest::newRow("none written") << "#FF8000" << 1.0;
    // A single hex digit stands for itself doubled, so 8 is 0x88, or 136, and not 0x80 as in the
    // eight-digit row below.
    QTest::newRow("four digits") << "#0008" << 136 / 255.0;
    QTest::newRow("eight digits") << "#FF800080" << 128 / 255.0;
    QTest::newRow("rgba() with commas") << "rgba(0, 0, 0, 0.6)" << 0.6;
    QTest::newRow("rgb() with a percentage") << "rgb(0 0 0 / 60%)" << 0.6;
    QTest::newRow("hsl() with none") << "hsl(0 0% 0% / none)" << 0.0;
    QTest::newRow("hwb()") << "hwb(0 0% 100% / 0.25)" << 0.25;
    // An alpha outside 0 to 1 is still a valid code: it is held to the nearer end, so 2 reads as 1
    // and, below, -50% as 0.
    QTest::newRow("oklch() held to 1") << "oklch(0.5 0.1 30 / 2)" << 1.0;
    QTest::newRow("color() held to 0") << "color(display-p3 1 0 0 / -50%)" << 0.0;
}

void tst_contrast::alphaRead()
{
    QFETCH(QString, code);
    QFETCH(double, alpha);
    const std::optional<ReadCode> read = readColourCode(code);
    // QVERIFY leaves the function when nothing was read, so the empty optional is never
    // dereferenced below.
    QVERIFY(read);
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0.0 is met only by zero
    // itself.
    QCOMPARE(read->alpha, alpha);
}

// The guiless main creates a QCoreApplication, so this test needs no display. The .moc include has
// to follow because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_contrast)
#include "tst_contrast.moc"
