#include "colour/colour.h"

#include <QtTest>

// The texts built from colours, as pure functions.
class tst_colour : public QObject
{
    Q_OBJECT
private slots:
    void statusText_data();
    void statusText();
    void readComponentNumber_data();
    void readComponentNumber();
    void wholeComponent_data();
    void wholeComponent();
    void codes_data();
    void codes();
    void numbersIgnoreTheLocale();
};

void tst_colour::statusText_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("orange") << 255 << 128 << 0 << "RGB:255 128 0 0x000080FF";
    QTest::newRow("black") << 0 << 0 << 0 << "RGB:0 0 0 0x00000000";
    QTest::newRow("white") << 255 << 255 << 255 << "RGB:255 255 255 0x00FFFFFF";
    QTest::newRow("blue 16") << 255 << 0 << 16 << "RGB:255 0 16 0x001000FF";
    QTest::newRow("digits below 16") << 1 << 10 << 15 << "RGB:1 10 15 0x000F0A01";
}

void tst_colour::statusText()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, expected);
    QCOMPARE(::statusText(red, green, blue), expected);
}

void tst_colour::readComponentNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("number");
    QTest::newRow("whole") << "128" << true << 128.0;
    QTest::newRow("leading zeros") << "0000012" << true << 12.0;
    QTest::newRow("fraction") << "12.4" << true << 12.4;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("point last") << "12." << true << 12.0;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("over 255") << "300" << true << 300.0;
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
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
}

void tst_colour::readComponentNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, number);
    const std::optional<double> read = ::readComponentNumber(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, number);
}

void tst_colour::wholeComponent_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("expected");
    QTest::newRow("12.4") << 12.4 << 12;
    QTest::newRow("12.5 to even") << 12.5 << 12;
    QTest::newRow("13.5 to even") << 13.5 << 14;
    QTest::newRow("12.6") << 12.6 << 13;
    QTest::newRow("0.5 to even") << 0.5 << 0;
    QTest::newRow("254.5 to even") << 254.5 << 254;
    QTest::newRow("above 255") << 1e9 << 255;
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
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("rgb");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("html");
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
    QTest::newRow("fractions rounded half to even") << "12.5"
                                                    << "13.5"
                                                    << "12.4"
                                                    << "RGB(12.5, 13.5, 12.4)"
                                                    << "0x0C0E0C"
                                                    << "#0C0E0C";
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

void tst_colour::numbersIgnoreTheLocale()
{
    // A German user's decimal comma must not change how "12.4" reads.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<double> read = ::readComponentNumber(u"12.4");
    QLocale::setDefault(previous);
    QVERIFY(read);
    QCOMPARE(*read, 12.4);
}

QTEST_APPLESS_MAIN(tst_colour)
#include "tst_colour.moc"
