/*
 * Drives a reader test through a callback: reads() hands it a name, the RTF bytes and the text the
 * resulting document must print as. Because the callback is a template parameter, the table needs
 * nothing but Qt's byte arrays and strings and knows no test framework. The rows run in source
 * order and are independent, since each input is a document of its own; they share just a few byte
 * strings built ahead of them, a colour table and two list tables. Formats, code pages and fonts
 * come first, then destinations, numbered lists and damaged input.
 */
#pragma once

// The reader's table of inputs: RTF as real writers write it, cut to a few
// lines, malformed input included, each with the document it must give. The
// test prints a document as one line per block: alignment and indents in angle
// brackets, each run of formatted text as [attributes|text], line breaks within
// a block as <br>.

#include <QByteArray>
#include <QString>

namespace rtf::cases {

// The piece is a C string, so it ends at its first zero byte. The nesting cases rely on the
// counts: the braces a piece opens must match those that a later call closes.
inline QByteArray repeated(const char *piece, int count)
{
    return QByteArray(piece).repeated(count);
}

// Calls row(name, rtf, expected) for every case.
template <typename Row> void reads(Row row)
{
    using namespace Qt::StringLiterals;
    // The semicolon straight after \colortbl ends an empty entry, which takes index 0 as the
    // automatic colour. Red is therefore 1, blue 2 and yellow 3.
    const QByteArray colours =
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})";

    row("plain", R"({\rtf1 Hello})", u"Hello"_s);
    // Of the two spaces after \ansi the first ends the word and the second is text. Both spaces
    // before "world" stay, as no control word stands before them.
    row("one space delimits a control word", R"({\rtf1\ansi  Hello  world})", u" Hello  world"_s);
    row("bold run", R"({\rtf1 a \b bold\b0  c})", u"a [b|bold] c"_s);
    row("bold group", R"({\rtf1 a {\b bold} c})", u"a [b|bold] c"_s);
    row("bold with parameter", R"({\rtf1 \b1 on\b0 off})", u"[b|on]off"_s);
    row("nested groups restore formats", R"({\rtf1 {\b b{\i bi{\ul biu}bi}b}n})",
        u"[b|b][b i|bi][b i u|biu][b i|bi][b|b]n"_s);
    row("italic", R"({\rtf1 \i it\i0 up})", u"[i|it]up"_s);
    row("underline on and off", R"({\rtf1 \ul u\ulnone n\ul u\ul0 n\uldb dx})",
        u"[u|u]n[u|u]n[u|dx]"_s);
    row("strike", R"({\rtf1 \strike s\strike0 n})", u"[s|s]n"_s);
    // \fs counts half-points, so 40 prints as 20pt and 16 as 8pt. \fs0 is no usable size and must
    // print like the default of 24, which shows no size at all.
    row("font size", R"({\rtf1 \fs40 big\fs16 small\fs0 normal})",
        u"[20pt|big][8pt|small]normal"_s);
    // The table has entries 0 to 3. \cf0 picks the empty one and \cf9 lies past the end, so both
    // leave the text without a colour.
    row("foreground colours", R"({\rtf1)" + colours + R"(\cf1 red\cf2 blue\cf0 auto\cf9 none})",
        u"[#ff0000|red][#0000ff|blue]autonone"_s);
    // Both words set the same background, and neighbouring runs of equal format print as one:
    // hence "hicb" in a single pair of brackets.
    row("highlight and cb", R"({\rtf1)" + colours + R"({\highlight3 hi}{\cb3 cb} n})",
        u"[bg#ffff00|hicb] n"_s);
    // 999 and 300 come down to 255 and -5 goes up to 0, which gives #ff00ff.
    row("colour components clamped", R"({\rtf1{\colortbl;\red999\green-5\blue300;}\cf1 x})",
        u"[#ff00ff|x]"_s);
    row("font table in groups",
        R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}}\f1 code\f0 text})",
        u"[Courier New|code][Arial|text]"_s);
    // With no group around an entry, its semicolon and the next \f have to separate it from its
    // neighbour.
    row("font table without groups",
        R"({\rtf1\deff0{\fonttbl\f0\froman Times;\f1\fswiss Arial;}{\f1 a}b})",
        u"[Arial|a][Times|b]"_s);
    // Here the next \f1 ends the first name, and the closing brace of the table ends the last.
    row("font entries without semicolons",
        R"({\rtf1{\fonttbl\f0\fswiss Arial\f1\froman Times}\f0 a\f1 b})", u"[Arial|a][Times|b]"_s);
    row("font entry closed by its group", R"({\rtf1{\fonttbl{\f0 Arial}}x})", u"[Arial|x]"_s);
    // \deff1 comes before the font table, so the default has to be kept as a number and looked up
    // later; font -1 in the character state stands for it.
    row("default font", R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Times;}}x})", u"[Times|x]"_s);
    row("alternative font name skipped", R"({\rtf1{\fonttbl{\f0\fnil{\*\falt Helvetica}Arial;}}x})",
        u"[Arial|x]"_s);
    // After \plain the font is the document's default again, number 0 when no \deff is given, so y
    // is in Arial and not in Courier.
    row("plain resets the character format",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;}}\f1\b\i\fs30 x\plain y})",
        u"[b i 15pt Courier|x][Arial|y]"_s);
    row("hex in Windows-1252", R"({\rtf1\ansi caf\'e9})", u"café"_s);
    // In Latin-1 the bytes 80, 93 and 94 are control characters; Windows-1252 has the euro sign
    // and the curly quotes there.
    row("hex in the range Windows-1252 differs", R"({\rtf1 \'80\'93q\'94})", u"€“q”"_s);
    row("ansicpg 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"_s);
    // Charset 238 is Eastern European, where byte E8 is č; the document's own code page 1252 would
    // give è.
    row("font charset over the code page",
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 Arial;}}\f0 \'e8})", u"[Arial|č]"_s);
    row("unknown code page reads as 1252", R"({\rtf1\ansicpg99999 \'e9})", u"é"_s);
    row("raw 8-bit text in the code page", QByteArray("{\\rtf1 caf\xe9}"), u"café"_s);
    row("unicode with fallback", R"({\rtf1 \u8364?})", u"€"_s);
    row("uc0 has no fallback", R"({\rtf1\uc0 \u8364 x})", u"€x"_s);
    row("uc2 skips two", R"({\rtf1\uc2 \u8364 ab c})", u"€ c"_s);
    row("uc belongs to its group", R"({\rtf1 {\uc2\u8364 ab}\u8364?c})", u"€€c"_s);
    // A hex escape counts as one fallback character, so \'80 goes as a whole and x stays.
    row("fallback hex skipped", R"({\rtf1 \u8364\'80x})", u"€x"_s);
    // Three characters are still to be skipped when the group closes. The count must not carry
    // over the brace, or abc would be lost.
    row("fallback ends with the group", R"({\rtf1\uc3 {\u8364}abc})", u"€abc"_s);
    row("negative unicode, a surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", u"😀"_s);
    row("negative unicode in the first plane", R"({\rtf1 \u-3?})", u"\uFFFD"_s);
    row("control symbols", R"({\rtf1 a\\b\{c\}d\~e\-f\_g})", u"a\\b{c}d\u00A0ef\u2011g"_s);
    row("par, line and tab", R"({\rtf1 one\par two\line three\tab four})",
        u"one\ntwo<br>three\tfour"_s);
    row("final par leaves no empty paragraph", R"({\rtf1 one\par two\par})", u"one\ntwo"_s);
    // Four \par words give four blocks, the second and the last of them empty; the last \par opens
    // no fifth.
    row("empty paragraphs", R"({\rtf1 one\par\par two\par\par})", u"one\n\ntwo\n"_s);
    row("line ends in the file are not text", "{\\rtf1 a\r\nb\nc\rd}", u"abcd"_s);
    row("backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", u"a\nb"_s);
    row("raw tab", "{\\rtf1 a\tb}", u"a\tb"_s);
    row("alignment", R"({\rtf1\qc centre\par\pard left\par\qr right\par\qj just})",
        u"<c>centre\nleft\n<r>right\n<j>just"_s);
    // \par is inside the group, so the paragraph ends while the centring still holds; b comes
    // after the brace and is back to the left.
    row("paragraph format restored after a group", R"({\rtf1{\qc a\par}b})", u"<c>a\nb"_s);
    // Fifteen twips make a pixel: 720 is 48, 300 is 20, -360 is -24, 120 is 8 and 240 is 16.
    row("indents and spacing", R"({\rtf1\li720\ri300\fi-360\sb120\sa240 x})",
        u"<li48 ri20 fi-24 sb8 sa16>x"_s);
    row("sub and superscript", R"({\rtf1 H{\sub 2}O x{\super 2}\nosupersub})",
        u"H[sub|2]O x[sup|2]"_s);
    row("hidden text", R"({\rtf1 a{\v hidden}b})", u"ab"_s);
    row("typographic characters",
        R"({\rtf1 \lquote a\rquote \ldblquote b\rdblquote \endash\emdash\bullet})",
        u"‘a’“b”–—•"_s);
    // \cell writes a tab and \row ends the block, so a cell that no \row follows still leaves its
    // tab.
    row("tables as tabs and lines", R"({\rtf1\trowd a\cell b\cell\row c\cell})", u"a\tb\t\nc\t"_s);
    // Headers, footers and footnotes carry no star, so the reader must know these words to keep
    // their text out of the body.
    row("skipped destinations",
        R"({\rtf1{\colortbl;}{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}})"
        R"({\*\generator Gen;}{\header H}{\footer F}{\headerl L}{\footnote N}x})",
        u"x"_s);
    row("any starred group is skipped", R"({\rtf1 a{\*\unknownthing zzz{\b y}}b})", u"ab"_s);
    row("an unknown group without a star is text", R"({\rtf1 a{\unknownword zzz}b})", u"azzzb"_s);
    row("pictures skipped", R"({\rtf1 a{\pict\pngblip\picw10 89504e470d0a}b})", u"ab"_s);
    row("starred pictures skipped",
        R"({\rtf1 a{\*\shppict{\pict\emfblip 0100}}{\nonshppict{\pict 00}}b})", u"ab"_s);
    // \bin3 takes the next three bytes as they are, here three closing braces. The fourth one
    // closes the picture, so b is back in the body.
    row("binary data skipped", "{\\rtf1 a{\\pict\\bin3 }}}}b}", u"ab"_s);
    row("binary data in text skipped", R"({\rtf1 a\bin2 xyb})", u"ab"_s);
    row("objects skipped",
        R"({\rtf1 a{\object\objemb{\*\objclass Paint}{\*\objdata 0102}{\result{\pict 00}}}b})",
        u"ab"_s);
    // The underline and the blue come from the formatting inside the result group, not from the
    // instruction.
    row("field result shown, instruction skipped",
        R"({\rtf1)" + colours +
            R"({\field{\*\fldinst{HYPERLINK "https://example.com/"}}{\fldrslt{\ul\cf2 link}}} x})",
        u"[u #0000ff|link] x"_s);
    row("unstarred field instruction skipped", R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 1}}})",
        u"1"_s);
    row("list bullet text shown", R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})",
        u"·\titem"_s);
    row("WordPad document",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 "
        "Title\\par\r\n"
        "\\pard\\b0\\fs20 Body \\i text\\i0 .\\par\r\n}\r\n",
        u"<c>[b 14pt Arial|Title]\n[10pt Arial|Body ][i 10pt Arial|text][10pt Arial|.]"_s);

    // Code pages and fonts as Mac, East Asian and symbol-font writers use them.
    row("mac: Japanese in the document's code page",
        "{\\rtf1\\mac\\ansicpg10001\\deff0\r\n\\'83\\'56\\'83\\'93\\'83\\'5a\\'83\\'54\\par\r\n}",
        u"シンセサ"_s);
    // The font's charset 78, Shift-JIS on the Mac, wins over the document's Mac Roman page. Two
    // escapes make one character: 83 56 is シ.
    row("mac: Japanese in a Mac Shift-JIS font",
        "{\\rtf1\\mac\\ansicpg10000\\cocoartf102{\\fonttbl\\f0\\fnil\\fcharset78 "
        "HiraKakuPro-W3;}\r\n\\f0\\fs24 \\cf0 \\'83\\'56\\'83\\'93\\'83\\'5a\\'83\\'54}",
        u"[HiraKakuPro-W3|シンセサ]"_s);
    row("mac: Japanese in a Shift-JIS font",
        "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Osaka;}}\r\n"
        "\\f0 \\'83\\'56\\'83\\'93}",
        u"[Osaka|シン]"_s);
    // Byte 8E is é in Mac Roman but Ž in Windows-1252.
    row("mac: Roman by its charset",
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil\\fcharset77 Geneva;}\\f0 \\'8e}", u"[Geneva|é]"_s);
    // In code page 932 byte 93 is the first half of a two-byte character and would swallow the T
    // after it, so charset 0 must not fall back to the document's page.
    row("fcharset0 in a Japanese document is Windows-1252",
        "{\\rtf1\\ansi\\ansicpg932\\uc2\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
        "Roman;}{\\f1\\fnil\\fcharset128 MS Mincho;}}\r\n"
        "\\f0 that \\'93This is just a test\\'94 {\\f1 \\'83\\'56}}",
        u"[Times New Roman|that “This is just a test” ][MS Mincho|シ]"_s);
    row("fcharset0 in a Chinese document is Windows-1252",
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\f0 "
        "J\\'e4rvi}",
        u"[Arial|Järvi]"_s);
    row("fcharset0 in a Korean document is Windows-1252",
        "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\f0 "
        "Copyright \\'a9 2004}",
        u"[Arial|Copyright © 2004]"_s);
    // Code page 0 in a font entry means the document's, here Big5, where A4 A4 is 中.
    row("a font without a charset takes the document's code page",
        "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0 PMingLiU;}}\\f0 \\'a4\\'a4}",
        u"[PMingLiU|中]"_s);
    row("symbol font: a byte",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
        "Roman;}{\\f3\\froman\\fcharset2 Symbol;}}\r\n{\\f3 \\'b7}\\tab Item}",
        u"[Symbol|•][Times New Roman|\tItem]"_s);
    // -3913 + 65536 is F0B7, a symbol font's byte B7 moved to the private-use area, so it must
    // give the same bullet as \'b7.
    row("symbol font: a private-use character",
        "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f3\\froman\\fcharset2\\fprq2 Symbol;}}\\f3 \\u-3913 ?}",
        u"[Symbol|•]"_s);
    row("symbol font: Greek letters and signs",
        "{\\rtf1\\ansi{\\fonttbl{\\f3\\froman\\fcharset2 Symbol;}}\\f3 a\\'b1b\\'b3p}",
        u"[Symbol|α±β≥π]"_s);
    row("symbol font: named Symbol whatever its charset",
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil\\fcharset0 Symbol;}\\f0 \\'b7}", u"[Symbol|•]"_s);
    row("symbol font: other private-use characters stay outside symbol fonts",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\u-3913 ?}", u"[Arial|\uF0B7]"_s);
    // The last character is -3844 + 65536, or F0FC: byte FC in Wingdings, a check mark.
    row("symbol font: Wingdings bullets",
        "{\\rtf1\\ansi{\\fonttbl{\\f10\\fnil\\fcharset2 Wingdings;}}\\f10 \\'a7\\'d8\\u-3844 ?}",
        u"[Wingdings|▪➢✔]"_s);

    // Destinations as their writers mark them.
    row("star before a known word applies it (StarWriter)",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f2\\fswiss Arial;}}\r\n"
        "{\\loch\\f2 \\*\\cs7\\cf0 The quick brown fox}}",
        u"[Arial|The quick brown fox]"_s);
    row("star before a formatting word", R"({\rtf1 a{\*\b b}c})", u"a[b|b]c"_s);
    // The star comes after text has been read. What follows it in the group is dropped, while the
    // b before it stays.
    row("star before an unknown word in a group of text", R"({\rtf1 a{\b b\*\unknownword c}d})",
        u"a[b|b]d"_s);
    // The pieces hold text just inside the starred groups, so the subject line alone shows. The
    // 3000 groups opened before it must close one by one after it.
    row("Outlook HTML nested thousands deep",
        "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
        "{\\*\\htmltag64 <div>}\\htmlrtf {\\htmlrtf0 Re: " +
            repeated("{\\*\\htmltag84 <span>}\\htmlrtf {\\htmlrtf0 ", 3000) +
            "Chinese Patent Application No. 999999999999.9" +
            repeated("{\\*\\htmltag92 </span>}\\htmlrtf }\\htmlrtf0 ", 3000) + "\\htmlrtf }}",
        u"[Arial|Re: Chinese Patent Application No. 999999999999.9]"_s);
    // The starred group is known, and the name inside it is real cell text. \nestcell and \nestrow
    // act like \cell and \row, which puts the outer row's last tab in a block of its own.
    row("cell text inside nested table properties",
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\r\n"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl \\'c8\\'ec\\'ff\\cell"
        "{\\*\\nesttableprops\\trowd\\cellx3000\\pard\\intbl\\itap2 "
        "\\'c8\\'e2\\'e0\\'ed\\'ee\\'e2\\nestcell\\nestrow}\\cell\\row}",
        u"[Arial|Имя\tИванов\t]\n[Arial|\t]"_s);
    row("nested table: the fallback for other readers is skipped",
        "{\\rtf1\\ansi\r\n\\trowd\\cellx4000\\pard\\intbl\\itap1 Outer A\\par\r\n"
        "\\pard\\intbl\\itap2 Deep A\\nestcell Deep B\\nestcell{\\*\\nesttableprops\\trowd"
        "\\cellx2000\\cellx4000\\nestrow}{\\nonesttables NESTED FALLBACK ONE\\par}\r\n"
        "\\pard\\intbl\\itap1 \\cell\\row}",
        u"Outer A\nDeep A\tDeep B\t\n\t"_s);
    row("a list table in the body shows nothing, and numbers",
        "{\\rtf1\\ansi\r\n{\\list\\listtemplateid1382206859\\listhybrid{\\listlevel\\levelnfc23"
        "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}}{\\listname "
        ".........List1382206859_1;}\\listid1382206859}\r\n"
        "{\\listoverride\\listid1382206859\\listoverridecount0\\ls1}\\pard\\ls1 Text\\par}",
        u"·\tText"_s);

    // Lists numbered from the list table alone, as Word, LibreOffice and
    // WordPad write them.
    const QByteArray outline =
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
        "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'03\\'00.\\'01;}"
        "{\\levelnumbers\\'01\\'03;}}"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'05\\'00.\\'01.\\'02;}"
        "{\\levelnumbers\\'01\\'03\\'05;}}{\\listname ;}\\listid100}}\r\n"
        "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}}\r\n";
    // The level text \'03\'00.\'01 reads as three characters: the number of level 0, a dot and the
    // number of level 1. "Two" raises level 0 to 2 and restarts the deeper levels, so the next
    // "Sub" is 2.1.
    row("list: outline numbers",
        "{\\rtf1\\ansi\r\n" + outline +
            "\\pard\\ls1\\ilvl0 One\\par\\pard\\ls1\\ilvl1 Sub\\par\\pard\\ls1\\ilvl2 "
            "Subsub\\par\r\n\\pard\\ls1\\ilvl0 Two\\par\\pard\\ls1\\ilvl1 Sub\\par}",
        u"1\tOne\n1.1\tSub\n1.1.1\tSubsub\n2\tTwo\n2.1\tSub"_s);
    // A paragraph with a written-out number still has to be counted, or "Two", which brings none,
    // would come out as 1.
    row("list: written-out list text is not numbered again",
        "{\\rtf1\\ansi\r\n" + outline +
            "{\\listtext\\pard\\plain 1\\tab}\\pard\\ls1\\ilvl0 One\\par\\pard\\ls1\\ilvl0 "
            "Two\\par{\\pntext 3\\tab}\\pard\\ls1 Three\\par}",
        u"1\tOne\n2\tTwo\n3\tThree"_s);
    // No \pard comes between the paragraphs, so they all stay in list 1, and the empty one takes
    // number 2.
    row("list: an empty item is numbered",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls1 One\\par\\par Three\\par}",
        u"1\tOne\n2\t\n3\tThree"_s);
    row("list: a paragraph outside the list ends nothing",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls1 One\\par\\pard Aside\\par\\pard\\ls1 Two}",
        u"1\tOne\nAside\n2\tTwo"_s);
    // \f3 stands after \leveltext, so the bullet F0B7 can be decoded only once the level's group
    // ends. The tab after the label belongs to the label and takes its font too.
    row("list: bullets in a symbol font",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
        "Roman;}{\\f3\\froman\\fcharset2 Symbol;}}\r\n"
        "{\\*\\listtable{\\list\\listtemplateid-1\\listhybrid{\\listlevel\\levelnfc23\\levelnfcn23"
        "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0"
        "{\\leveltext\\leveltemplateid67698689\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3\\fbias0 "
        "\\fi-360\\li720\\jclisttab\\tx720\\lin720 }{\\listname ;}\\listid1}}\r\n"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n"
        "\\pard\\fi-360\\li720\\ls1 Apple\\par Pear\\par}",
        u"<li48 fi-24>[Symbol|•\t][Times New Roman|Apple]\n"
        "<li48 fi-24>[Symbol|•\t][Times New Roman|Pear]"_s);
    // Level 0 starts at 4 in upper Roman and puts a space after the number; level 1 puts nothing.
    // Level 2 goes from 9 to 10, ix to x, and level 3 from 26 to 27, Z to AA. The last paragraph
    // returns to level 0 and gets V.
    row("list: formats, start values and what follows the number",
        "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc1\\levelstartat4\\levelfollow1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levelfollow2{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}}"
        "{\\listlevel\\levelnfc2\\levelstartat9{\\leveltext\\'02\\'02);}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc3\\levelstartat26{\\leveltext\\'01\\'03;}{\\levelnumbers\\'01;}}"
        "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls2}}\r\n"
        "\\pard\\ls2 a\\par\\pard\\ls2\\ilvl1 b\\par\\pard\\ls2\\ilvl1 c\\par"
        "\\pard\\ls2\\ilvl2 d\\par\\pard\\ls2\\ilvl2 e\\par\\pard\\ls2\\ilvl3 f\\par"
        "\\pard\\ls2\\ilvl3 g\\par\\pard\\ls2 h\\par}",
        u"IV. a\n(a)b\n(b)c\nix)\td\nx)\te\nZ\tf\nAA\tg\nV. h"_s);
    // Level 0 stands at II when c comes; \levellegal turns that into 2 within the deeper label,
    // which gives 2.1.
    row("list: a legal level numbers the levels above in digits",
        "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc1{\\leveltext\\'01\\'00;}"
        "{\\levelnumbers\\'01;}}{\\listlevel\\levellegal\\levelnfc0{\\leveltext\\'03\\'00.\\'01;}"
        "{\\levelnumbers\\'01\\'03;}}\\listid3}}"
        "{\\*\\listoverridetable{\\listoverride\\listid3\\ls1}}\r\n"
        "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard\\ls1\\ilvl1 c\\par}",
        u"I\ta\nII\tb\n2.1\tc"_s);
    // Keeps the list table from the shared string and cuts off its override table, so that two
    // overrides of one list can follow. Overrides share the list's count: without the restart c
    // would be 3. The restart applies once, so d is 6 and not 5 again.
    row("list: an override starts its list afresh",
        "{\\rtf1\\ansi\r\n" + outline.left(outline.indexOf("{\\*\\listoverridetable")) +
            "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid100\\listoverridecount1{\\lfolevel\\listoverridestartat"
            "\\levelstartat5}\\ls2}}\r\n"
            "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard\\ls2 c\\par\\pard\\ls2 d\\par}",
        u"1\ta\n2\tb\n5\tc\n6\td"_s);
    // Nine levels, the most a list has; each level shows its own number.
    QByteArray nineLevels = "{\\*\\listtable{\\list\\listtemplateid9";
    // Each level's text is two characters, its own index as a hex escape and a bracket. The index
    // is put together as the digit 0 and one more digit, which works for levels 0 to 8.
    for (char level = 0; level < 9; ++level)
        nineLevels += QByteArray("{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'0") +
                      char('0' + level) + ");}{\\levelnumbers\\'01;}}";
    nineLevels += "\\listid9}}\r\n";
    // \ilvl counts from 0, so 8 is the ninth level and 9 is held to it: k continues j with 3.
    // Going back to \ilvl7 for l restarts the ninth, so m is 1.
    row("list: nine levels, and a deeper one counts as the ninth",
        "{\\rtf1\\ansi\r\n" + nineLevels +
            "{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}}\r\n"
            "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl2 c\\par"
            "\\pard\\ls1\\ilvl3 d\\par\\pard\\ls1\\ilvl4 e\\par\\pard\\ls1\\ilvl5 f\\par"
            "\\pard\\ls1\\ilvl6 g\\par\\pard\\ls1\\ilvl7 h\\par\\pard\\ls1\\ilvl8 i\\par"
            "\\pard\\ls1\\ilvl8 j\\par\\pard\\ls1\\ilvl9 k\\par\\pard\\ls1\\ilvl7 l\\par"
            "\\pard\\ls1\\ilvl8 m\\par}",
        u"1)\ta\n1)\tb\n1)\tc\n1)\td\n1)\te\n1)\tf\n1)\tg\n1)\th\n1)\ti\n2)\tj\n3)\tk\n"
        "2)\tl\n1)\tm"_s);
    // An override's \lfolevel groups stand for the levels in order. Eight empty ones step over
    // levels 0 to 7, so the ninth carries the restart, and c jumps from 2 to 7.
    row("list: an override restarts the ninth level",
        "{\\rtf1\\ansi\r\n" + nineLevels +
            "{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid9\\listoverridecount9" +
            repeated("{\\lfolevel}", 8) +
            "{\\lfolevel\\listoverridestartat\\levelstartat7}\\ls2}}\r\n"
            "\\pard\\ls1\\ilvl8 a\\par\\pard\\ls1\\ilvl8 b\\par\\pard\\ls2\\ilvl8 c\\par"
            "\\pard\\ls2\\ilvl8 d\\par}",
        u"1)\ta\n2)\tb\n7)\tc\n8)\td"_s);
    // The label is formatted by what holds at \par: bold is on by then, and the italics ended with
    // their group.
    row("list: the number takes the paragraph mark's format",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls1 {\\i One}\\b\\par}", u"[b|1\t][i|One]"_s);
    // The count of 2 covers the number and the first semicolon; the second semicolon ends the
    // text.
    row("list: a semicolon within the level text",
        "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00;;}"
        "{\\levelnumbers\\'01;}}\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}"
        "\\pard\\ls1 x}",
        u"1;\tx"_s);
    row("list: the only paragraph, empty, is numbered",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls1}", u"1\t"_s);
    // \ls9 has no override, so "One" is plain text. The list has three levels, so \ilvl8 is held
    // to the third, and the levels above, not yet counted, show their start value 1.
    row("list: a number the tables do not define shows none",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls9 One\\par\\pard\\ls1\\ilvl8 Two\\par}",
        u"One\n1.1.1\tTwo"_s);
    row("list: hidden text stays hidden in a list",
        "{\\rtf1\\ansi\r\n" + outline + "\\pard\\ls1 One{\\v hidden}\\par}", u"1\tOne"_s);

    // Malformed input shows what could be read.
    row("malformed: only the start", "{\\rtf", u""_s);
    row("malformed: cut short", "{\\rtf1 abc", u"abc"_s);
    row("malformed: cut short in a group", "{\\rtf1 {\\b abc", u"[b|abc]"_s);
    row("malformed: cut short in a word", "{\\rtf1 abc\\pa", u"abc"_s);
    row("malformed: cut short in a parameter", "{\\rtf1 abc\\fs4", u"abc"_s);
    row("malformed: backslash at the end", "{\\rtf1 a\\", u"a"_s);
    row("malformed: hex cut short", "{\\rtf1 a\\'", u"a"_s);
    row("malformed: hex cut after one digit", "{\\rtf1 a\\'4", u"a"_s);
    // \' is dropped, but the two letters after it are no hex digits and stay as text.
    row("malformed: hex that is not hex", "{\\rtf1 a\\'zz}", u"azz"_s);
    row("malformed: star at the end", "{\\rtf1 a{\\*", u"a"_s);
    row("malformed: too many closing braces", "{\\rtf1 a}}}b", u"a"_s);
    row("malformed: text after the document", "{\\rtf1 a}{\\rtf1 b}", u"a"_s);
    // The number does not fit an int and must be held to a bound instead of wrapping round; 1638pt
    // is 3276 half-points.
    row("malformed: huge font size", "{\\rtf1 \\fs99999999999999999999 x}", u"[1638pt|x]"_s);
    row("malformed: huge negative font size", "{\\rtf1 \\fs-99999999999999999999 x}", u"x"_s);
    row("malformed: huge unicode", "{\\rtf1 \\u99999999999?x}", u"\uFFFDx"_s);
    // -99999 + 65536 is still negative and so no character. The replacement character stands in,
    // and the fallback is skipped as usual.
    row("malformed: huge negative unicode", "{\\rtf1 \\u-99999?x}", u"\uFFFDx"_s);
    row("malformed: unicode control character", "{\\rtf1 \\u0?\\u7?b}", u"b"_s);
    // 8233 is U+2029, which QTextDocument uses to part its blocks; as text it may give a line
    // break but no new block.
    row("malformed: unicode paragraph separator", "{\\rtf1 a\\u8233?b}", u"a<br>b"_s);
    // 65532 is U+FFFC, the character by which QTextDocument marks an embedded object, so it must
    // not enter as text.
    row("malformed: unicode object replacement", "{\\rtf1 a\\u65532?b}", u"a\uFFFDb"_s);
    row("malformed: lone high surrogate", "{\\rtf1 \\u-10179?x}", u"\uFFFDx"_s);
    row("malformed: lone low surrogate", "{\\rtf1 \\u-8704?x}", u"\uFFFDx"_s);
    row("malformed: huge uc is bounded", "{\\rtf1\\uc99999999 \\u8364 abcdefghijklmnopqrstuvwxyz}",
        u"€qrstuvwxyz"_s);
    // The length runs past the end of the input, so the rest is taken as data and reading stops
    // there.
    row("malformed: huge bin", "{\\rtf1 a\\bin999999999999 bbbb}", u"a"_s);
    row("malformed: negative bin", "{\\rtf1 a\\bin-5 b}", u"ab"_s);
    row("malformed: long control word", "{\\rtf1 a\\" + repeated("x", 1000) + " b}", u"ab"_s);
    // The whole word has to be compared: cutting it short to \par would start a paragraph.
    row("malformed: long word starting like a known one",
        "{\\rtf1 a\\par" + repeated("x", 100) + " b}", u"ab"_s);
    row("malformed: many digits", "{\\rtf1 a\\b" + repeated("0", 1000) + " b}", u"ab"_s);
    // A minus with no digit after it is no parameter. The word ends before it, so the minus and
    // the space are text.
    row("malformed: minus without digits", "{\\rtf1 \\fs- x}", u"- x"_s);
    row("malformed: colour out of the table",
        "{\\rtf1{\\colortbl;\\red1;}\\cf-1 a\\cf99999999999 b}", u"ab"_s);
    row("malformed: unknown font", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f77 x}", u"x"_s);
    // The length is given because the literal holds a zero byte, at which the constructor would
    // otherwise stop. The literal is split before b because b is a hex digit and would be read as
    // part of \x1f.
    row("malformed: control bytes",
        QByteArray("{\\rtf1 a\0\x01\x1f"
                   "b}",
                   13),
        u"ab"_s);
    row("malformed: hex control bytes", "{\\rtf1 a\\'00\\'0d\\'0ab}", u"ab"_s);
    // One brace ends the bold before c, the other 4999 close the remaining groups, and d is in the
    // outermost group again.
    row("malformed: formatting ends with its group thousands deep",
        "{\\rtf1 a" + repeated("{", 5000) + "\\b b}c" + repeated("}", 4999) + "d}", u"a[b|b]cd"_s);
    row("malformed: each of thousands of levels keeps its own format",
        "{\\rtf1 {\\b a" + repeated("{", 3000) + "\\i b{\\ul c}d" + repeated("}", 3000) + "e}f}",
        u"[b|a][b i|b][b i u|c][b i|d][b|e]f"_s);
    // A reader that called itself for each group would run out of call stack here; the open groups
    // have to live on the heap.
    row("malformed: deep nesting, balanced",
        "{\\rtf1 " + repeated("{", 100000) + "\\b x" + repeated("}", 100000) + "y}", u"[b|x]y"_s);
    row("malformed: deep nesting, never closed", "{\\rtf1 " + repeated("{", 100000) + "x", u"x"_s);
    // The closing braces number one more than the opening run, since the last one closes the
    // starred group itself; b is then in the body.
    row("malformed: deep nesting of skipped groups",
        "{\\rtf1 a{\\*" + repeated("{", 100000) + "x" + repeated("}", 100001) + "b}", u"ab"_s);
    // The input ends inside a font name, which must not turn up as text.
    row("malformed: font table never closed", "{\\rtf1{\\fonttbl{\\f0 Ari", u""_s);
    row("malformed: colour table never closed", "{\\rtf1{\\colortbl;\\red255", u""_s);
}

} // namespace rtf::cases
