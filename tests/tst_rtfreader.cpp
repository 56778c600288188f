/*
 * Loads RTF and plain text into documents and compares them as compact markup, so that one
 * expected string covers text, character formatting and paragraph layout. readMarkup() fills a
 * fresh document, and markup() walks its blocks and fragments, taking the marks from
 * paragraphMarks() and attributes(). The reader's main cases come from a table in rtf::cases,
 * while list numbers, text decoding and the RTF check have theirs here. The remaining tests look
 * at what a load does to a document already in use, at links and pictures that must stay out, and
 * at large input.
 */
#include "rtf/lists.h"
#include "rtf/readcases.h"
#include "rtf/rtfreader.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The document as one line of text per block: alignment and indents in angle
// brackets, and each run of formatted text as [attributes|text]. Line breaks
// within a block show as <br>.
QString attributes(const QTextCharFormat &format)
{
    // The order of the checks below is the order of the marks, and expected strings have to follow
    // it: bold, italic, red text of 14 points gives "b i 14pt #ff0000".
    QStringList list;
    if (format.fontWeight() >= QFont::Bold)
        list << QStringLiteral("b");
    if (format.fontItalic())
        list << QStringLiteral("i");
    if (format.fontUnderline())
        list << QStringLiteral("u");
    if (format.fontStrikeOut())
        list << QStringLiteral("s");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        list << QStringLiteral("sup");
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        list << QStringLiteral("sub");
    // 12 points counts as the normal size and gets no mark. The property check keeps a size that
    // was never set from showing as 0pt.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != 12)
        list << QString::number(format.fontPointSize()) + QStringLiteral("pt");
    if (format.hasProperty(QTextFormat::FontFamilies))
        list << format.fontFamilies().toStringList().join(QLatin1Char(','));
    // A brush that was never set also reports black, so only the property check tells black text
    // from text without a colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        list << format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        list << QStringLiteral("bg") + format.background().color().name();
    return list.join(QLatin1Char(' '));
}

QString paragraphMarks(const QTextBlockFormat &format)
{
    QStringList list;
    // The mask drops the vertical bits, which would spoil the comparisons. Left alignment gets no
    // mark.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignHCenter)
        list << QStringLiteral("c");
    else if (horizontal == Qt::AlignRight)
        list << QStringLiteral("r");
    else if (horizontal == Qt::AlignJustify)
        list << QStringLiteral("j");
    // Lengths of zero are left out here and below, so a centred paragraph with a left margin of 48
    // gives "<c li48>" and a plain one nothing at all.
    if (format.leftMargin() != 0)
        list << QStringLiteral("li") + QString::number(format.leftMargin());
    if (format.rightMargin() != 0)
        list << QStringLiteral("ri") + QString::number(format.rightMargin());
    if (format.textIndent() != 0)
        list << QStringLiteral("fi") + QString::number(format.textIndent());
    if (format.topMargin() != 0)
        list << QStringLiteral("sb") + QString::number(format.topMargin());
    if (format.bottomMargin() != 0)
        list << QStringLiteral("sa") + QString::number(format.bottomMargin());
    return list.isEmpty() ? QString()
                          : QLatin1Char('<') + list.join(QLatin1Char(' ')) + QLatin1Char('>');
}

QString markup(const QTextDocument &document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = paragraphMarks(block.blockFormat());
        // The run being gathered. Fragments are added to it as long as their marks stay the same,
        // since Qt may split text over differences that the markup does not show.
        QString runAttributes;
        QString runText;
        // Writes the gathered run, in brackets only if it has marks, and empties it. With nothing
        // gathered it does nothing, so the call before the first fragment is harmless.
        auto endRun = [&] {
            if (runText.isEmpty())
                return;
            // QTextDocument keeps a line break within a block as this character.
            runText.replace(QChar::LineSeparator, QStringLiteral("<br>"));
            line += runAttributes.isEmpty() ? runText
                                            : QLatin1Char('[') + runAttributes + QLatin1Char('|') +
                                                  runText + QLatin1Char(']');
            runText.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString a = attributes(fragment.charFormat());
            // The old run must be written before its marks are replaced: bold "a", bold "b" and
            // plain "c" come out as "[b|ab]c".
            if (a != runAttributes)
                endRun();
            runAttributes = a;
            runText += fragment.text();
        }
        // No change of marks follows the last run, so without this call the end of the block would
        // be lost.
        endRun();
        blocks << line;
    }
    return blocks.join(QLatin1Char('\n'));
}

QString readMarkup(const QByteArray &rtf)
{
    QTextDocument document;
    rtf::read(rtf, &document);
    return markup(document);
}

} // namespace

class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void formatsListNumbers_data();
    void formatsListNumbers();
    void loadsPlainText_data();
    void loadsPlainText();
    void tellsRtfApart_data();
    void tellsRtfApart();
    void loadsNothingFromElsewhere();
    void replacesTheContent();
    void keepsUndoSetting();
    void setsTabStops();
    void readsLargeCostlyInput();
};

void tst_RtfReader::reads_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Handed to the case table as a callback, so the table itself needs to know nothing of Qt
    // Test.
    auto row = [](const char *name, const QByteArray &rtf, const QString &expected) {
        QTest::newRow(name) << rtf << expected;
    };
    rtf::cases::reads(row);
}

void tst_RtfReader::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readMarkup(rtf), expected);
}

void tst_RtfReader::formatsListNumbers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, int value, int format, const QString &expected) {
        QTest::newRow(name) << value << format << expected;
    };
    row("decimal", 12, 0, u"12"_s);
    // 1994 is M, CM, XC and IV, which takes the subtractive pairs; 49 below is XL and IX.
    row("upper Roman", 1994, 1, u"MCMXCIV"_s);
    row("lower Roman", 49, 2, u"xlix"_s);
    row("largest Roman", 3999, 1, u"MMMCMXCIX"_s);
    // 3999 is the largest number written in Roman numerals. Past it, and for zero, plain digits
    // are expected instead.
    row("past the Roman numbers", 4000, 1, u"4000"_s);
    row("Roman zero", 0, 2, u"0"_s);
    row("upper letter", 1, 3, u"A"_s);
    row("lower letter", 26, 4, u"z"_s);
    // 28 is 26 + 2, so the second letter is written twice.
    row("letters repeat past z", 28, 4, u"bb"_s);
    // 780 is 30 times 26: Z thirty times, the longest run of letters. 781 would need a 31st and
    // falls back to digits.
    row("last letters", 780, 3, u"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"_s);
    row("past the letters", 781, 3, u"781"_s);
    row("letter zero", 0, 3, u"0"_s);
    row("ordinal first", 1, 5, u"1st"_s);
    row("ordinal second", 22, 5, u"22nd"_s);
    row("ordinal third", 103, 5, u"103rd"_s);
    // 112 ends in 2 but takes th, as the teens go by their last two digits; 103 above goes by its
    // last digit alone.
    row("ordinal teens", 112, 5, u"112th"_s);
    row("ordinal thirteenth", 113, 5, u"113th"_s);
    row("two digits", 7, 22, u"07"_s);
    row("two digits past nine", 10, 22, u"10"_s);
    row("bullet", 3, 23, u""_s);
    row("none", 3, 255, u""_s);
    // An unknown format still shows the number, in decimal, so the list item does not lose it.
    row("format unknown", 3, 60, u"3"_s);
}

void tst_RtfReader::formatsListNumbers()
{
    QFETCH(int, value);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(rtf::formatListNumber(value, format), expected);
}

void tst_RtfReader::loadsPlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const QByteArray &bytes, const QString &expected) {
        QTest::newRow(name) << bytes << expected;
    };
    row("empty", "", u""_s);
    row("markup stays characters", "<b>bold</b> &amp;", u"<b>bold</b> &amp;"_s);
    row("markdown stays characters", "# Title\n**x**", u"# Title\n**x**"_s);
    row("utf-8", "caf\xc3\xa9 \xe2\x82\xac", u"café €"_s);
    // The literal is split because a hex escape takes in all hex digits that follow: the c and a
    // of "caf" would become part of it.
    row("utf-8 byte-order mark dropped",
        "\xef\xbb\xbf"
        "caf\xc3\xa9",
        u"café"_s);
    // The byte e9 followed by a space is not valid UTF-8, so the text is read as Windows-1252,
    // where 80 is the euro sign and 96 an en dash.
    row("windows-1252", "caf\xe9 \x80\x96", u"café €–"_s);
    // c3 begins a two-byte UTF-8 character that never ends. The whole text then counts as
    // Windows-1252 instead of losing its last byte.
    row("utf-8 cut short reads as 1252", "ab\xc3", u"abÃ"_s);
    // The length is given because the text holds zero bytes, where a plain literal would end: two
    // bytes of mark and two for each letter make 6.
    row("utf-16 with byte-order mark",
        QByteArray("\xff\xfe"
                   "a\0b\0",
                   6),
        u"ab"_s);
    row("crlf", "a\r\nb", u"a\nb"_s);
    row("rtf in capitals is not rtf", "{\\RTF1 x}", u"{\\RTF1 x}"_s);
    row("rtf after a blank is not rtf", " {\\rtf1 x}", u" {\\rtf1 x}"_s);
}

void tst_RtfReader::loadsPlainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTextDocument document;
    rtf::load(bytes, &document);
    QCOMPARE(markup(document), expected);
}

void tst_RtfReader::tellsRtfApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isRtf");
    QTest::newRow("rtf") << QByteArray("{\\rtf1 x}") << true;
    // These five bytes are all the check asks for; neither a version nor a closing brace is
    // needed.
    QTest::newRow("the start alone") << QByteArray("{\\rtf") << true;
    QTest::newRow("shorter") << QByteArray("{\\rt") << false;
    QTest::newRow("text") << QByteArray("hello") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_RtfReader::tellsRtfApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isRtf);
    QCOMPARE(rtf::isRtf(bytes), isRtf);
}

void tst_RtfReader::loadsNothingFromElsewhere()
{
    QTextDocument document;
    rtf::load(R"({\rtf1 {\field{\*\fldinst HYPERLINK "https://example.com/"}{\fldrslt link}})"
              R"({\field{\*\fldinst INCLUDEPICTURE "file:///etc/passwd"}{\fldrslt pic}})"
              R"({\pict\jpegblip ffd8}{\object\objlink{\*\objdata 00}})"
              R"({\*\shppict{\pict\pngblip 00}}})",
              &document);
    // Only the visible results of the two fields remain. Their instructions, the pictures and the
    // object leave no text behind.
    QCOMPARE(document.toRawText(), u"linkpic"_s);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isAnchor());
            QVERIFY(!it.fragment().charFormat().isImageFormat());
        }
    }
    // The fragments show only formats in use; this also covers those the document merely keeps in
    // its list.
    for (const QTextFormat &format : document.allFormats())
        QVERIFY(!format.isImageFormat());
}

void tst_RtfReader::replacesTheContent()
{
    QTextDocument document;
    document.setPlainText(u"old text\nmore"_s);
    rtf::load(R"({\rtf1 new})", &document);
    QCOMPARE(markup(document), u"new"_s);
    // The second load takes the plain text path, which must replace the content just as the RTF
    // path does.
    rtf::load("plain", &document);
    QCOMPARE(markup(document), u"plain"_s);
}

void tst_RtfReader::keepsUndoSetting()
{
    QTextDocument document;
    document.setUndoRedoEnabled(true);
    rtf::load(R"({\rtf1 new})", &document);
    QVERIFY(document.isUndoRedoEnabled());
    // Undo is on again but has no steps, so the user cannot undo the load itself and get back the
    // earlier content.
    QVERIFY(!document.isUndoAvailable());
    document.setUndoRedoEnabled(false);
    rtf::load("plain", &document);
    QVERIFY(!document.isUndoRedoEnabled());
}

void tst_RtfReader::setsTabStops()
{
    QTextDocument document;
    QTextOption option = document.defaultTextOption();
    // A setting that has nothing to do with tabs, put in to show at the end that the loads change
    // the tab distance alone.
    option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);
    const qreal qtDefault = option.tabStopDistance();

    rtf::load(R"({\rtf1 a\tab b})", &document);
    // 48 pixels are 720 twips, RTF's default tab distance, at 15 twips to a pixel; the 360 twips
    // below make 24.
    QCOMPARE(document.defaultTextOption().tabStopDistance(), 48.0);
    rtf::load(R"({\rtf1\deftab360 a\tab b})", &document);
    QCOMPARE(document.defaultTextOption().tabStopDistance(), 24.0);
    rtf::load("a\tb", &document);
    // Plain text brings no tab distance of its own, so Qt's default must come back and not the 24
    // of the load before.
    QCOMPARE(document.defaultTextOption().tabStopDistance(), qtDefault);
    QCOMPARE(document.defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
}

void tst_RtfReader::readsLargeCostlyInput()
{
    // Four megabytes of the patterns that cost most: deep groups, long words,
    // unicode fallbacks and formatting changes on every character.
    QByteArray rtf = "{\\rtf1 ";
    // Each pass opens 300 groups and closes 299, so the nesting also deepens by one every time. A
    // pass adds 689 bytes, which makes some six thousand passes with one paragraph each.
    while (rtf.size() < 4 * 1024 * 1024)
        rtf += rtf::cases::repeated("{", 300) + "\\b x\\b0 y\\u8364?" +
               rtf::cases::repeated("}", 299) + "\\" + rtf::cases::repeated("w", 64) +
               "\\'e9\\par ";
    // A hang would run into the test's time limit; the speed itself is the
    // benchmark's business.
    QTextDocument document;
    rtf::read(rtf, &document);
    // Well below the number of paragraphs put in, but enough to show that the reader did not give
    // up early.
    QVERIFY(document.blockCount() > 1000);
}

QTEST_MAIN(tst_RtfReader)
#include "tst_rtfreader.moc"
