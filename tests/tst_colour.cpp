/*
 * Runs table-driven QtTest checks on the free functions that turn red, green and blue into text: a
 * status line, RGB, hex and HTML codes, and the CSS formats. It also covers the two steps behind
 * typed components, reading a number from text and rounding it to 0 to 255. Rows built in the
 * functions ending in _data are fetched by column name in the test of the same base name and
 * compared with exact expected strings or numbers. The rows are independent of each other; the
 * last test is the one that touches process-wide state, the default locale, and it puts that back.
 */
#include "colour/colour.h"

#include <QtTest>

// The texts built from colours, as pure functions.
class tst_colour : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds the slots by name: it calls X_data once to fill the table, then X once per row.
    // A renamed test needs its _data slot renamed too, otherwise it runs without a table and
    // QFETCH has nothing to fetch. numbersIgnoreTheLocale has no table and runs once.
    void statusText_data();
    void statusText();
    void readComponentNumber_data();
    void readComponentNumber();
    void wholeComponent_data();
    void wholeComponent();
    void codes_data();
    void codes();
    void cssCodes_data();
    void cssCodes();
    void numbersIgnoreTheLocale();
};

void tst_colour::statusText_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("expected");
    // The hex part has the order 00, blue, green, red, the reverse of the decimal part: 255 128 0
    // gives 00 00 80 FF.
    QTest::newRow("orange") << 255 << 128 << 0 << "RGB:255 128 0 0x000080FF";
    QTest::newRow("black") << 0 << 0 << 0 << "RGB:0 0 0 0x00000000";
    QTest::newRow("white") << 255 << 255 << 255 << "RGB:255 255 255 0x00FFFFFF";
    // Blue is the one non-zero byte besides red here, so a swap of red and blue shows up: 16 is
    // hex 10 and must stand before the green 00.
    QTest::newRow("blue 16") << 255 << 0 << 16 << "RGB:255 0 16 0x001000FF";
    // Hex bytes are padded to two digits while the decimals are not: 1, 10 and 15 give 01, 0A and
    // 0F, written blue first as 0F0A01.
    QTest::newRow("digits below 16") << 1 << 10 << 15 << "RGB:1 10 15 0x000F0A01";
}

void tst_colour::statusText()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, expected);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // this class, and the slot takes no arguments. The same holds for readComponentNumber and
    // wholeComponent.
    QCOMPARE(::statusText(red, green, blue), expected);
}

void tst_colour::readComponentNumber_data()
{
    // Where valid is false, the number column is a filler that the test does not compare.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("number");
    QTest::newRow("whole") << "128" << true << 128.0;
    QTest::newRow("leading zeros") << "0000012" << true << 12.0;
    QTest::newRow("fraction") << "12.4" << true << 12.4;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("point last") << "12." << true << 12.0;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    // Reading does not limit the range. 300 stays 300 here, and wholeComponent brings it down to
    // 255 in a later step.
    QTest::newRow("over 255") << "300" << true << 300.0;
    // Four hundred nines exceed the largest double, about 1.8e308, so the result is infinity and
    // still counts as a valid number. The infinity row of wholeComponent covers what follows: 255.
    QTest::newRow("too long for a double") << QString(400, u'9') << true << qInf();
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "  " << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("minus") << "-5" << false << 0.0;
    QTest::newRow("plus") << "+5" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("digits then letters") << "12abc" << false << 0.0;
    QTest::newRow("exponent") << "1e2" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("decimal comma") << "12,4" << false << 0.0;
    QTest::newRow("inner blank") << "1 2" << false << 0.0;
    // QChar::isDigit is true for this character, so a digit check has to compare with 0 to 9
    // instead.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
}

void tst_colour::readComponentNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, number);
    const std::optional<double> read = ::readComponentNumber(text);
    // QCOMPARE leaves the function on a mismatch, so past this line read holds a value exactly
    // when valid is true. That makes the dereference below legal; on an empty optional it would be
    // undefined behaviour.
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, number);
}

void tst_colour::wholeComponent_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("expected");
    QTest::newRow("12.4") << 12.4 << 12;
    // Halves go to the even neighbour: 12.5 falls to 12 while 13.5 rises to 14. Rounding halves up
    // would give 13 here and fail, and would also turn 0.5 into 1 and 254.5 into 255.
    QTest::newRow("12.5 to even") << 12.5 << 12;
    QTest::newRow("13.5 to even") << 13.5 << 14;
    QTest::newRow("12.6") << 12.6 << 13;
    QTest::newRow("0.5 to even") << 0.5 << 0;
    QTest::newRow("254.5 to even") << 254.5 << 254;
    QTest::newRow("above 255") << 1e9 << 255;
    // The limit has to be applied before the conversion to int, because converting an infinite
    // double to int is undefined in C++.
    QTest::newRow("infinity") << qInf() << 255;
    QTest::newRow("below 0") << -3.0 << 0;
}

void tst_colour::wholeComponent()
{
    QFETCH(double, number);
    QFETCH(int, expected);
    QCOMPARE(::wholeComponent(number), expected);
}

void tst_colour::codes_data()
{
    // The components are texts, as typed, not numbers. The RGB code repeats them unchanged, while
    // the hex and HTML codes need them read and rounded first.
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("rgb");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("html");
    // Hex runs blue, green, red and HTML runs red, green, blue, so 255, 128, 0 becomes 0080FF in
    // one and FF8000 in the other. Unlike the status text, this hex has six digits, with no
    // leading 00 byte.
    QTest::newRow("orange") << "255"
                            << "128"
                            << "0"
                            << "RGB(255, 128, 0)"
                            << "0x0080FF"
                            << "#FF8000";
    QTest::newRow("blue 10") << "255"
                             << "0"
                             << "10"
                             << "RGB(255, 0, 10)"
                             << "0x0A00FF"
                             << "#FF000A";
    QTest::newRow("black") << "0"
                           << "0"
                           << "0"
                           << "RGB(0, 0, 0)"
                           << "0x000000"
                           << "#000000";
    QTest::newRow("white") << "255"
                           << "255"
                           << "255"
                           << "RGB(255, 255, 255)"
                           << "0xFFFFFF"
                           << "#FFFFFF";
    QTest::newRow("leading zeros kept in RGB") << "007"
                                               << "0"
                                               << "0"
                                               << "RGB(007, 0, 0)"
                                               << "0x000007"
                                               << "#070000";
    // The rounding matches wholeComponent: 12.5 gives 12 (0C), 13.5 gives 14 (0E) and 12.4 gives
    // 12 (0C). The first and last bytes are equal, so this row cannot reveal a swapped byte order;
    // the orange row does.
    QTest::newRow("fractions rounded half to even") << "12.5"
                                                    << "13.5"
                                                    << "12.4"
                                                    << "RGB(12.5, 13.5, 12.4)"
                                                    << "0x0C0E0C"
                                                    << "#0C0E0C";
    // Letters, an empty text and a minus sign are the kinds of input readComponentNumber refuses.
    // Each counts as 0 in hex and HTML, yet RGB still shows the raw text, including the gap left
    // by the empty one.
    QTest::newRow("not a number gives 00") << "abc"
                                           << ""
                                           << "-1"
                                           << "RGB(abc, , -1)"
                                           << "0x000000"
                                           << "#000000";
}

void tst_colour::codes()
{
    QFETCH(QString, red);
    QFETCH(QString, green);
    QFETCH(QString, blue);
    QFETCH(QString, rgb);
    QFETCH(QString, hex);
    QFETCH(QString, html);
    QCOMPARE(rgbCode(red, green, blue), rgb);
    QCOMPARE(hexCode(red, green, blue), hex);
    QCOMPARE(htmlCode(red, green, blue), html);
}

void tst_colour::cssCodes_data()
{
    // Today's CSS forms with blanks, each number with the fewest decimals that
    // read back as the colour; a grey's powerless hue as 0.
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // The format travels as an int because QFETCH demands exactly the type the column was added
    // with; cssCodes casts it back to CodeFormat.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("code");
    QTest::newRow("orange css") << 255 << 128 << 0 << int(CodeFormat::Css) << "rgb(255 128 0)";
    // The exact hue is 60 * 128 / 255, about 30.12. Whole degrees are enough, since hue 30 gives a
    // green of 127.5, which rounds back to 128.
    QTest::newRow("orange hsl") << 255 << 128 << 0 << int(CodeFormat::Hsl) << "hsl(30 100% 50%)";
    QTest::newRow("orange hwb") << 255 << 128 << 0 << int(CodeFormat::Hwb) << "hwb(30 0% 0%)";
    QTest::newRow("orange oklch") << 255 << 128 << 0 << int(CodeFormat::Oklch)
                                  << "oklch(0.7319 0.1858 52.98)";
    QTest::newRow("orange oklab") << 255 << 128 << 0 << int(CodeFormat::Oklab)
                                  << "oklab(0.7319 0.1119 0.1484)";
    QTest::newRow("orange lab") << 255 << 128 << 0 << int(CodeFormat::Lab) << "lab(67.8 45.5 74.8)";
    QTest::newRow("orange lch") << 255 << 128 << 0 << int(CodeFormat::Lch) << "lch(67.8 87.6 58.7)";
    QTest::newRow("black css") << 0 << 0 << 0 << int(CodeFormat::Css) << "rgb(0 0 0)";
    QTest::newRow("black hsl") << 0 << 0 << 0 << int(CodeFormat::Hsl) << "hsl(0 0% 0%)";
    QTest::newRow("black hwb") << 0 << 0 << 0 << int(CodeFormat::Hwb) << "hwb(0 0% 100%)";
    QTest::newRow("black oklch") << 0 << 0 << 0 << int(CodeFormat::Oklch) << "oklch(0 0 0)";
    QTest::newRow("black oklab") << 0 << 0 << 0 << int(CodeFormat::Oklab) << "oklab(0 0 0)";
    QTest::newRow("black lab") << 0 << 0 << 0 << int(CodeFormat::Lab) << "lab(0 0 0)";
    QTest::newRow("black lch") << 0 << 0 << 0 << int(CodeFormat::Lch) << "lch(0 0 0)";
    QTest::newRow("white css") << 255 << 255 << 255 << int(CodeFormat::Css) << "rgb(255 255 255)";
    QTest::newRow("white hsl") << 255 << 255 << 255 << int(CodeFormat::Hsl) << "hsl(0 0% 100%)";
    QTest::newRow("white hwb") << 255 << 255 << 255 << int(CodeFormat::Hwb) << "hwb(0 100% 0%)";
    QTest::newRow("white oklch") << 255 << 255 << 255 << int(CodeFormat::Oklch) << "oklch(1 0 0)";
    QTest::newRow("white oklab") << 255 << 255 << 255 << int(CodeFormat::Oklab) << "oklab(1 0 0)";
    QTest::newRow("white lab") << 255 << 255 << 255 << int(CodeFormat::Lab) << "lab(100 0 0)";
    QTest::newRow("white lch") << 255 << 255 << 255 << int(CodeFormat::Lch) << "lch(100 0 0)";
    QTest::newRow("grey, hue 0 css")
        << 128 << 128 << 128 << int(CodeFormat::Css) << "rgb(128 128 128)";
    // 128 / 255 is about 50.2%, but 50% gives 127.5, which rounds to 128 again, so no decimal is
    // written.
    QTest::newRow("grey, hue 0 hsl")
        << 128 << 128 << 128 << int(CodeFormat::Hsl) << "hsl(0 0% 50%)";
    QTest::newRow("grey, hue 0 hwb")
        << 128 << 128 << 128 << int(CodeFormat::Hwb) << "hwb(0 50% 50%)";
    QTest::newRow("grey, hue 0 oklch")
        << 128 << 128 << 128 << int(CodeFormat::Oklch) << "oklch(0.6 0 0)";
    QTest::newRow("grey, hue 0 oklab")
        << 128 << 128 << 128 << int(CodeFormat::Oklab) << "oklab(0.6 0 0)";
    QTest::newRow("grey, hue 0 lab")
        << 128 << 128 << 128 << int(CodeFormat::Lab) << "lab(53.6 0 0)";
    QTest::newRow("grey, hue 0 lch")
        << 128 << 128 << 128 << int(CodeFormat::Lch) << "lch(53.6 0 0)";
    QTest::newRow("red css") << 255 << 0 << 0 << int(CodeFormat::Css) << "rgb(255 0 0)";
    QTest::newRow("red hsl") << 255 << 0 << 0 << int(CodeFormat::Hsl) << "hsl(0 100% 50%)";
    QTest::newRow("red hwb") << 255 << 0 << 0 << int(CodeFormat::Hwb) << "hwb(0 0% 0%)";
    QTest::newRow("red oklch") << 255 << 0 << 0 << int(CodeFormat::Oklch)
                               << "oklch(0.628 0.2577 29.23)";
    QTest::newRow("red oklab") << 255 << 0 << 0 << int(CodeFormat::Oklab)
                               << "oklab(0.628 0.2249 0.1258)";
    QTest::newRow("red lab") << 255 << 0 << 0 << int(CodeFormat::Lab) << "lab(54.3 80.8 69.9)";
    // The number of decimals is found for each code, not each colour: this red needs two here but
    // one in the lab row above. Trailing zeros are dropped, as in the 131.2 of blue lch, which
    // stands beside numbers with two decimals.
    QTest::newRow("red lch") << 255 << 0 << 0 << int(CodeFormat::Lch) << "lch(54.29 106.84 40.86)";
    QTest::newRow("blue css") << 0 << 0 << 255 << int(CodeFormat::Css) << "rgb(0 0 255)";
    QTest::newRow("blue hsl") << 0 << 0 << 255 << int(CodeFormat::Hsl) << "hsl(240 100% 50%)";
    QTest::newRow("blue hwb") << 0 << 0 << 255 << int(CodeFormat::Hwb) << "hwb(240 0% 0%)";
    QTest::newRow("blue oklch") << 0 << 0 << 255 << int(CodeFormat::Oklch)
                                << "oklch(0.452 0.3132 264.05)";
    QTest::newRow("blue oklab") << 0 << 0 << 255 << int(CodeFormat::Oklab)
                                << "oklab(0.452 -0.0325 -0.3115)";
    QTest::newRow("blue lab") << 0 << 0 << 255 << int(CodeFormat::Lab)
                              << "lab(29.57 68.29 -112.03)";
    QTest::newRow("blue lch") << 0 << 0 << 255 << int(CodeFormat::Lch) << "lch(29.57 131.2 301.36)";
    QTest::newRow("#336699 css") << 51 << 102 << 153 << int(CodeFormat::Css) << "rgb(51 102 153)";
    QTest::newRow("#336699 hsl") << 51 << 102 << 153 << int(CodeFormat::Hsl) << "hsl(210 50% 40%)";
    QTest::newRow("#336699 hwb") << 51 << 102 << 153 << int(CodeFormat::Hwb) << "hwb(210 20% 40%)";
    // The hue is on a larger scale than lightness and chroma and gets two decimals fewer: one here
    // against three, and two against four in the orange row.
    QTest::newRow("#336699 oklch")
        << 51 << 102 << 153 << int(CodeFormat::Oklch) << "oklch(0.499 0.099 250.4)";
    QTest::newRow("#336699 oklab")
        << 51 << 102 << 153 << int(CodeFormat::Oklab) << "oklab(0.499 -0.033 -0.093)";
    QTest::newRow("#336699 lab") << 51 << 102 << 153 << int(CodeFormat::Lab)
                                 << "lab(41.5 -4.6 -33.5)";
    QTest::newRow("#336699 lch") << 51 << 102 << 153 << int(CodeFormat::Lch)
                                 << "lch(41.5 33.8 262.2)";
    QTest::newRow("nearly black css") << 1 << 2 << 3 << int(CodeFormat::Css) << "rgb(1 2 3)";
    // Dark colours need the decimal. The lightness is 2 / 255, about 0.78%; written as 1% it would
    // make blue 1.5% of 255, about 3.8, which reads back as 4 instead of 3.
    QTest::newRow("nearly black hsl") << 1 << 2 << 3 << int(CodeFormat::Hsl) << "hsl(210 50% 0.8%)";
    QTest::newRow("nearly black hwb")
        << 1 << 2 << 3 << int(CodeFormat::Hwb) << "hwb(210 0.4% 98.8%)";
    QTest::newRow("nearly black oklch")
        << 1 << 2 << 3 << int(CodeFormat::Oklch) << "oklch(0.08 0.01 241)";
    // A part that rounds to zero is written as a bare 0, without decimals or a minus sign.
    QTest::newRow("nearly black oklab")
        << 1 << 2 << 3 << int(CodeFormat::Oklab) << "oklab(0.08 0 -0.01)";
    QTest::newRow("nearly black lab")
        << 1 << 2 << 3 << int(CodeFormat::Lab) << "lab(0.5 -0.2 -0.5)";
    QTest::newRow("nearly black lch")
        << 1 << 2 << 3 << int(CodeFormat::Lch) << "lch(0.5 0.5 250.6)";
    // Red largest and green below blue: a hue just under 360, never a negative one.
    QTest::newRow("pink hsl") << 255 << 0 << 128 << int(CodeFormat::Hsl) << "hsl(330 100% 50%)";
    // Red is largest, so the hue is 60 * (10 - 100) / 190, about -28.4, and adding 360 gives
    // 331.6. Whiteness is 10 / 255 and blackness 1 - 200 / 255.
    QTest::newRow("crimson hwb") << 200 << 10 << 100 << int(CodeFormat::Hwb)
                                 << "hwb(331.6 3.9% 21.6%)";
    // A hue that rounds to 360 is written as 0.
    QTest::newRow("hue 360 lch") << 15 << 4 << 7 << int(CodeFormat::Lch) << "lch(1.9 3.5 0)";
    QTest::newRow("hue 360 oklch")
        << 29 << 0 << 10 << int(CodeFormat::Oklch) << "oklch(0.15 0.06 0)";
}

void tst_colour::cssCodes()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, format);
    QFETCH(QString, code);
    // The three overloads, taking ints, a QColor and typed texts, must agree on the same code for
    // whole components.
    QCOMPARE(colourCode(CodeFormat(format), red, green, blue), code);
    QCOMPARE(colourCode(CodeFormat(format), QColor(red, green, blue)), code);
    QCOMPARE(colourCode(CodeFormat(format), QString::number(red), QString::number(green),
                        QString::number(blue)),
             code);
}

void tst_colour::numbersIgnoreTheLocale()
{
    // A German user's decimal comma must not change how "12.4" reads.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<double> read = ::readComponentNumber(u"12.4");
    // The default locale is restored before the checks, because a failing QVERIFY returns at once
    // and would leave German set for whatever runs next in this process.
    QLocale::setDefault(previous);
    // Stops the test on an empty optional, so the next line never dereferences one.
    QVERIFY(read);
    QCOMPARE(*read, 12.4);
}

// This main creates no application object, so a test added here that needs one or an event loop
// calls for a different macro. The moc include below is required because a class with Q_OBJECT is
// defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_colour)
#include "tst_colour.moc"
