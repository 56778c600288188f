#include "rtf/rtfreader.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The document as one line of text per block: alignment and indents in angle
// brackets, and each run of formatted text as [attributes|text]. Line breaks
// within a block show as <br>.
QString attributes(const QTextCharFormat &format)
{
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
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != 12)
        list << QString::number(format.fontPointSize()) + QStringLiteral("pt");
    if (format.hasProperty(QTextFormat::FontFamilies))
        list << format.fontFamilies().toStringList().join(QLatin1Char(','));
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        list << format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        list << QStringLiteral("bg") + format.background().color().name();
    return list.join(QLatin1Char(' '));
}

QString paragraphMarks(const QTextBlockFormat &format)
{
    QStringList list;
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignHCenter)
        list << QStringLiteral("c");
    else if (horizontal == Qt::AlignRight)
        list << QStringLiteral("r");
    else if (horizontal == Qt::AlignJustify)
        list << QStringLiteral("j");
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
        QString runAttributes;
        QString runText;
        auto endRun = [&] {
            if (runText.isEmpty())
                return;
            runText.replace(QChar::LineSeparator, QStringLiteral("<br>"));
            line += runAttributes.isEmpty() ? runText
                                            : QLatin1Char('[') + runAttributes + QLatin1Char('|') +
                                                  runText + QLatin1Char(']');
            runText.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString a = attributes(fragment.charFormat());
            if (a != runAttributes)
                endRun();
            runAttributes = a;
            runText += fragment.text();
        }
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

QByteArray repeated(const char *piece, int count)
{
    return QByteArray(piece).repeated(count);
}

} // namespace

class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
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

    auto row = [](const char *name, const QByteArray &rtf, const QString &expected) {
        QTest::newRow(name) << rtf << expected;
    };
    const QByteArray colours =
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})";

    row("plain", R"({\rtf1 Hello})", u"Hello"_qs);
    row("one space delimits a control word", R"({\rtf1\ansi  Hello  world})", u" Hello  world"_qs);
    row("bold run", R"({\rtf1 a \b bold\b0  c})", u"a [b|bold] c"_qs);
    row("bold group", R"({\rtf1 a {\b bold} c})", u"a [b|bold] c"_qs);
    row("bold with parameter", R"({\rtf1 \b1 on\b0 off})", u"[b|on]off"_qs);
    row("nested groups restore formats", R"({\rtf1 {\b b{\i bi{\ul biu}bi}b}n})",
        u"[b|b][b i|bi][b i u|biu][b i|bi][b|b]n"_qs);
    row("italic", R"({\rtf1 \i it\i0 up})", u"[i|it]up"_qs);
    row("underline on and off", R"({\rtf1 \ul u\ulnone n\ul u\ul0 n\uldb dx})",
        u"[u|u]n[u|u]n[u|dx]"_qs);
    row("strike", R"({\rtf1 \strike s\strike0 n})", u"[s|s]n"_qs);
    row("font size", R"({\rtf1 \fs40 big\fs16 small\fs0 normal})",
        u"[20pt|big][8pt|small]normal"_qs);
    row("foreground colours", R"({\rtf1)" + colours + R"(\cf1 red\cf2 blue\cf0 auto\cf9 none})",
        u"[#ff0000|red][#0000ff|blue]autonone"_qs);
    row("highlight and cb", R"({\rtf1)" + colours + R"({\highlight3 hi}{\cb3 cb} n})",
        u"[bg#ffff00|hicb] n"_qs);
    row("colour components clamped", R"({\rtf1{\colortbl;\red999\green-5\blue300;}\cf1 x})",
        u"[#ff00ff|x]"_qs);
    row("font table in groups",
        R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}}\f1 code\f0 text})",
        u"[Courier New|code][Arial|text]"_qs);
    row("font table without groups",
        R"({\rtf1\deff0{\fonttbl\f0\froman Times;\f1\fswiss Arial;}{\f1 a}b})",
        u"[Arial|a][Times|b]"_qs);
    row("font entry closed by its group", R"({\rtf1{\fonttbl{\f0 Arial}}x})", u"[Arial|x]"_qs);
    row("default font", R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Times;}}x})", u"[Times|x]"_qs);
    row("alternative font name skipped", R"({\rtf1{\fonttbl{\f0\fnil{\*\falt Helvetica}Arial;}}x})",
        u"[Arial|x]"_qs);
    row("plain resets the character format",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;}}\f1\b\i\fs30 x\plain y})",
        u"[b i 15pt Courier|x][Arial|y]"_qs);
    row("hex in Windows-1252", R"({\rtf1\ansi caf\'e9})", u"café"_qs);
    row("hex in the range Windows-1252 differs", R"({\rtf1 \'80\'93q\'94})", u"€“q”"_qs);
    row("ansicpg 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"_qs);
    row("font charset over the code page",
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 Arial;}}\f0 \'e8})", u"[Arial|č]"_qs);
    row("unknown code page reads as 1252", R"({\rtf1\ansicpg99999 \'e9})", u"é"_qs);
    row("raw 8-bit text in the code page", QByteArray("{\\rtf1 caf\xe9}"), u"café"_qs);
    row("unicode with fallback", R"({\rtf1 \u8364?})", u"€"_qs);
    row("uc0 has no fallback", R"({\rtf1\uc0 \u8364 x})", u"€x"_qs);
    row("uc2 skips two", R"({\rtf1\uc2 \u8364 ab c})", u"€ c"_qs);
    row("uc belongs to its group", R"({\rtf1 {\uc2\u8364 ab}\u8364?c})", u"€€c"_qs);
    row("fallback hex skipped", R"({\rtf1 \u8364\'80x})", u"€x"_qs);
    row("fallback ends with the group", R"({\rtf1\uc3 {\u8364}abc})", u"€abc"_qs);
    row("negative unicode, a surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", u"😀"_qs);
    row("negative unicode in the first plane", R"({\rtf1 \u-3?})", u"\uFFFD"_qs);
    row("control symbols", R"({\rtf1 a\\b\{c\}d\~e\-f\_g})", u"a\\b{c}d\u00A0ef\u2011g"_qs);
    row("par, line and tab", R"({\rtf1 one\par two\line three\tab four})",
        u"one\ntwo<br>three\tfour"_qs);
    row("final par leaves no empty paragraph", R"({\rtf1 one\par two\par})", u"one\ntwo"_qs);
    row("empty paragraphs", R"({\rtf1 one\par\par two\par\par})", u"one\n\ntwo\n"_qs);
    row("line ends in the file are not text", "{\\rtf1 a\r\nb\nc\rd}", u"abcd"_qs);
    row("backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", u"a\nb"_qs);
    row("raw tab", "{\\rtf1 a\tb}", u"a\tb"_qs);
    row("alignment", R"({\rtf1\qc centre\par\pard left\par\qr right\par\qj just})",
        u"<c>centre\nleft\n<r>right\n<j>just"_qs);
    row("paragraph format restored after a group", R"({\rtf1{\qc a\par}b})", u"<c>a\nb"_qs);
    row("indents and spacing", R"({\rtf1\li720\ri300\fi-360\sb120\sa240 x})",
        u"<li48 ri20 fi-24 sb8 sa16>x"_qs);
    row("sub and superscript", R"({\rtf1 H{\sub 2}O x{\super 2}\nosupersub})",
        u"H[sub|2]O x[sup|2]"_qs);
    row("hidden text", R"({\rtf1 a{\v hidden}b})", u"ab"_qs);
    row("typographic characters",
        R"({\rtf1 \lquote a\rquote \ldblquote b\rdblquote \endash\emdash\bullet})",
        u"‘a’“b”–—•"_qs);
    row("tables as tabs and lines", R"({\rtf1\trowd a\cell b\cell\row c\cell})", u"a\tb\t\nc\t"_qs);
    row("skipped destinations",
        R"({\rtf1{\colortbl;}{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}})"
        R"({\*\generator Gen;}{\header H}{\footer F}{\headerl L}{\footnote N}x})",
        u"x"_qs);
    row("any starred group is skipped", R"({\rtf1 a{\*\unknownthing zzz{\b y}}b})", u"ab"_qs);
    row("an unknown group without a star is text", R"({\rtf1 a{\unknownword zzz}b})", u"azzzb"_qs);
    row("pictures skipped", R"({\rtf1 a{\pict\pngblip\picw10 89504e470d0a}b})", u"ab"_qs);
    row("starred pictures skipped",
        R"({\rtf1 a{\*\shppict{\pict\emfblip 0100}}{\nonshppict{\pict 00}}b})", u"ab"_qs);
    row("binary data skipped", "{\\rtf1 a{\\pict\\bin3 }}}}b}", u"ab"_qs);
    row("binary data in text skipped", R"({\rtf1 a\bin2 xyb})", u"ab"_qs);
    row("objects skipped",
        R"({\rtf1 a{\object\objemb{\*\objclass Paint}{\*\objdata 0102}{\result{\pict 00}}}b})",
        u"ab"_qs);
    row("field result shown, instruction skipped",
        R"({\rtf1)" + colours +
            R"({\field{\*\fldinst{HYPERLINK "https://example.com/"}}{\fldrslt{\ul\cf2 link}}} x})",
        u"[u #0000ff|link] x"_qs);
    row("unstarred field instruction skipped", R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 1}}})",
        u"1"_qs);
    row("list bullet text shown", R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})",
        u"·\titem"_qs);
    row("WordPad document",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 "
        "Title\\par\r\n"
        "\\pard\\b0\\fs20 Body \\i text\\i0 .\\par\r\n}\r\n",
        u"<c>[b 14pt Arial|Title]\n[10pt Arial|Body ][i 10pt Arial|text][10pt Arial|.]"_qs);

    // Malformed input shows what could be read.
    row("malformed: only the start", "{\\rtf", u""_qs);
    row("malformed: cut short", "{\\rtf1 abc", u"abc"_qs);
    row("malformed: cut short in a group", "{\\rtf1 {\\b abc", u"[b|abc]"_qs);
    row("malformed: cut short in a word", "{\\rtf1 abc\\pa", u"abc"_qs);
    row("malformed: cut short in a parameter", "{\\rtf1 abc\\fs4", u"abc"_qs);
    row("malformed: backslash at the end", "{\\rtf1 a\\", u"a"_qs);
    row("malformed: hex cut short", "{\\rtf1 a\\'", u"a"_qs);
    row("malformed: hex cut after one digit", "{\\rtf1 a\\'4", u"a"_qs);
    row("malformed: hex that is not hex", "{\\rtf1 a\\'zz}", u"azz"_qs);
    row("malformed: star at the end", "{\\rtf1 a{\\*", u"a"_qs);
    row("malformed: too many closing braces", "{\\rtf1 a}}}b", u"a"_qs);
    row("malformed: text after the document", "{\\rtf1 a}{\\rtf1 b}", u"a"_qs);
    row("malformed: huge font size", "{\\rtf1 \\fs99999999999999999999 x}", u"[1638pt|x]"_qs);
    row("malformed: huge negative font size", "{\\rtf1 \\fs-99999999999999999999 x}", u"x"_qs);
    row("malformed: huge unicode", "{\\rtf1 \\u99999999999?x}", u"\uFFFDx"_qs);
    row("malformed: huge negative unicode", "{\\rtf1 \\u-99999?x}", u"\uFFFDx"_qs);
    row("malformed: unicode control character", "{\\rtf1 \\u0?\\u7?b}", u"b"_qs);
    row("malformed: unicode paragraph separator", "{\\rtf1 a\\u8233?b}", u"a<br>b"_qs);
    row("malformed: unicode object replacement", "{\\rtf1 a\\u65532?b}", u"a\uFFFDb"_qs);
    row("malformed: lone high surrogate", "{\\rtf1 \\u-10179?x}", u"\uFFFDx"_qs);
    row("malformed: lone low surrogate", "{\\rtf1 \\u-8704?x}", u"\uFFFDx"_qs);
    row("malformed: huge uc is bounded", "{\\rtf1\\uc99999999 \\u8364 abcdefghijklmnopqrstuvwxyz}",
        u"€qrstuvwxyz"_qs);
    row("malformed: huge bin", "{\\rtf1 a\\bin999999999999 bbbb}", u"a"_qs);
    row("malformed: negative bin", "{\\rtf1 a\\bin-5 b}", u"ab"_qs);
    row("malformed: long control word", "{\\rtf1 a\\" + repeated("x", 1000) + " b}", u"ab"_qs);
    row("malformed: long word starting like a known one",
        "{\\rtf1 a\\par" + repeated("x", 100) + " b}", u"ab"_qs);
    row("malformed: many digits", "{\\rtf1 a\\b" + repeated("0", 1000) + " b}", u"ab"_qs);
    row("malformed: minus without digits", "{\\rtf1 \\fs- x}", u"- x"_qs);
    row("malformed: colour out of the table",
        "{\\rtf1{\\colortbl;\\red1;}\\cf-1 a\\cf99999999999 b}", u"ab"_qs);
    row("malformed: unknown font", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f77 x}", u"x"_qs);
    row("malformed: control bytes",
        QByteArray("{\\rtf1 a\0\x01\x1f"
                   "b}",
                   13),
        u"ab"_qs);
    row("malformed: hex control bytes", "{\\rtf1 a\\'00\\'0d\\'0ab}", u"ab"_qs);
    row("malformed: deep nesting, balanced",
        "{\\rtf1 " + repeated("{", 100000) + "\\b x" + repeated("}", 100000) + "y}", u"[b|x]y"_qs);
    row("malformed: deep nesting, never closed", "{\\rtf1 " + repeated("{", 100000) + "x", u"x"_qs);
    row("malformed: deep nesting of skipped groups",
        "{\\rtf1 a{\\*" + repeated("{", 100000) + "x" + repeated("}", 100001) + "b}", u"ab"_qs);
    row("malformed: font table never closed", "{\\rtf1{\\fonttbl{\\f0 Ari", u""_qs);
    row("malformed: colour table never closed", "{\\rtf1{\\colortbl;\\red255", u""_qs);
}

void tst_RtfReader::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readMarkup(rtf), expected);
}

void tst_RtfReader::loadsPlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const QByteArray &bytes, const QString &expected) {
        QTest::newRow(name) << bytes << expected;
    };
    row("empty", "", u""_qs);
    row("markup stays characters", "<b>bold</b> &amp;", u"<b>bold</b> &amp;"_qs);
    row("markdown stays characters", "# Title\n**x**", u"# Title\n**x**"_qs);
    row("utf-8", "caf\xc3\xa9 \xe2\x82\xac", u"café €"_qs);
    row("utf-8 byte-order mark dropped",
        "\xef\xbb\xbf"
        "caf\xc3\xa9",
        u"café"_qs);
    row("windows-1252", "caf\xe9 \x80\x96", u"café €–"_qs);
    row("utf-8 cut short reads as 1252", "ab\xc3", u"abÃ"_qs);
    row("utf-16 with byte-order mark",
        QByteArray("\xff\xfe"
                   "a\0b\0",
                   6),
        u"ab"_qs);
    row("crlf", "a\r\nb", u"a\nb"_qs);
    row("rtf in capitals is not rtf", "{\\RTF1 x}", u"{\\RTF1 x}"_qs);
    row("rtf after a blank is not rtf", " {\\rtf1 x}", u" {\\rtf1 x}"_qs);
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
    QCOMPARE(document.toRawText(), u"linkpic"_qs);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isAnchor());
            QVERIFY(!it.fragment().charFormat().isImageFormat());
        }
    }
    for (const QTextFormat &format : document.allFormats())
        QVERIFY(!format.isImageFormat());
}

void tst_RtfReader::replacesTheContent()
{
    QTextDocument document;
    document.setPlainText(u"old text\nmore"_qs);
    rtf::load(R"({\rtf1 new})", &document);
    QCOMPARE(markup(document), u"new"_qs);
    rtf::load("plain", &document);
    QCOMPARE(markup(document), u"plain"_qs);
}

void tst_RtfReader::keepsUndoSetting()
{
    QTextDocument document;
    document.setUndoRedoEnabled(true);
    rtf::load(R"({\rtf1 new})", &document);
    QVERIFY(document.isUndoRedoEnabled());
    QVERIFY(!document.isUndoAvailable());
    document.setUndoRedoEnabled(false);
    rtf::load("plain", &document);
    QVERIFY(!document.isUndoRedoEnabled());
}

void tst_RtfReader::setsTabStops()
{
    QTextDocument document;
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);
    const qreal qtDefault = option.tabStopDistance();

    rtf::load(R"({\rtf1 a\tab b})", &document);
    QCOMPARE(document.defaultTextOption().tabStopDistance(), 48.0);
    rtf::load(R"({\rtf1\deftab360 a\tab b})", &document);
    QCOMPARE(document.defaultTextOption().tabStopDistance(), 24.0);
    rtf::load("a\tb", &document);
    QCOMPARE(document.defaultTextOption().tabStopDistance(), qtDefault);
    QCOMPARE(document.defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
}

void tst_RtfReader::readsLargeCostlyInput()
{
    // Four megabytes of the patterns that cost most: deep groups, long words,
    // unicode fallbacks and formatting changes on every character.
    QByteArray rtf = "{\\rtf1 ";
    while (rtf.size() < 4 * 1024 * 1024)
        rtf += repeated("{", 300) + "\\b x\\b0 y\\u8364?" + repeated("}", 299) + "\\" +
               repeated("w", 64) + "\\'e9\\par ";
    // A hang would run into the test's time limit; the speed itself is the
    // benchmark's business.
    QTextDocument document;
    rtf::read(rtf, &document);
    QVERIFY(document.blockCount() > 1000);
}

QTEST_MAIN(tst_RtfReader)
#include "tst_rtfreader.moc"
