/*
 * Turns bytes of RTF text into Unicode, and turns charsets and font names into the code page
 * numbers that choose the decoding. CodePages::decode picks one of three paths: the picture tables
 * for the two symbol fonts, a QStringDecoder for a named code page, or the built-in Windows-1252
 * table, which also serves when no decoder can be had. The tables are constant, so the only state
 * is the map of decoders in each CodePages object, filled when a code page is first met. In the
 * font and charset lookups 0 means that nothing was decided.
 */
#include "rtf/codepages.h"

#include <QStringDecoder>

#include <array>
#include <utility>

namespace rtf {
namespace {

// Indexed by the byte less 0x80, so 0x80 gives U+20AC. The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// map to the control characters of the same number, so every byte yields exactly one character.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Symbol font from 0x20 on, as Unicode; 0 where the font has no character.
constexpr std::array<char16_t, 224> symbolFont = {
    // 0x20
    0x0020,
    0x0021,
    0x2200,
    0x0023,
    0x2203,
    0x0025,
    0x0026,
    0x220B,
    0x0028,
    0x0029,
    0x2217,
    0x002B,
    0x002C,
    0x2212,
    0x002E,
    0x002F,
    // 0x30
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    // 0x40
    0x2245,
    0x0391,
    0x0392,
    0x03A7,
    0x0394,
    0x0395,
    0x03A6,
    0x0393,
    0x0397,
    0x0399,
    0x03D1,
    0x039A,
    0x039B,
    0x039C,
    0x039D,
    0x039F,
    // 0x50
    0x03A0,
    0x0398,
    0x03A1,
    0x03A3,
    0x03A4,
    0x03A5,
    0x03C2,
    0x03A9,
    0x039E,
    0x03A8,
    0x0396,
    0x005B,
    0x2234,
    0x005D,
    0x22A5,
    0x005F,
    // 0x60
    0x203E,
    0x03B1,
    0x03B2,
    0x03C7,
    0x03B4,
    0x03B5,
    0x03C6,
    0x03B3,
    0x03B7,
    0x03B9,
    0x03D5,
    0x03BA,
    0x03BB,
    0x03BC,
    0x03BD,
    0x03BF,
    // 0x70
    0x03C0,
    0x03B8,
    0x03C1,
    0x03C3,
    0x03C4,
    0x03C5,
    0x03D6,
    0x03C9,
    0x03BE,
    0x03C8,
    0x03B6,
    0x007B,
    0x007C,
    0x007D,
    0x223C,
    0,
    // 0x80-0x9F: none
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0xA0
    0x20AC,
    0x03D2,
    0x2032,
    0x2264,
    0x2044,
    0x221E,
    0x0192,
    0x2663,
    0x2666,
    0x2665,
    0x2660,
    0x2194,
    0x2190,
    0x2191,
    0x2192,
    0x2193,
    // 0xB0
    0x00B0,
    0x00B1,
    0x2033,
    0x2265,
    0x00D7,
    0x221D,
    0x2202,
    0x2022,
    0x00F7,
    0x2260,
    0x2261,
    0x2248,
    0x2026,
    0x23D0,
    0x23AF,
    0x21B5,
    // 0xC0
    0x2135,
    0x2111,
    0x211C,
    0x2118,
    0x2297,
    0x2295,
    0x2205,
    0x2229,
    0x222A,
    0x2283,
    0x2287,
    0x2284,
    0x2282,
    0x2286,
    0x2208,
    0x2209,
    // 0xD0
    0x2220,
    0x2207,
    0x00AE,
    0x00A9,
    0x2122,
    0x220F,
    0x221A,
    0x22C5,
    0x00AC,
    0x2227,
    0x2228,
    0x21D4,
    0x21D0,
    0x21D1,
    0x21D2,
    0x21D3,
    // 0xE0
    0x25CA,
    0x2329,
    0x00AE,
    0x00A9,
    0x2122,
    0x2211,
    0x239B,
    0x239C,
    0x239D,
    0x23A1,
    0x23A2,
    0x23A3,
    0x23A7,
    0x23A8,
    0x23A9,
    0x23AA,
    // 0xF0: 0xF0 is the maker's logo, which Unicode has not
    0,
    0x232A,
    0x222B,
    0x2320,
    0x23AE,
    0x2321,
    0x239E,
    0x239F,
    0x23A0,
    0x23A4,
    0x23A5,
    0x23A6,
    0x23AB,
    0x23AC,
    0x23AD,
    0,
};

// Wingdings' pictures that Word offers as list bullets and marks; the rest stay
// as they are, for a Wingdings font to show where one is installed.
char16_t wingdingsCharacter(char16_t byte)
{
    // The left of each pair is the font's byte, the right its Unicode character: 0x6C becomes
    // U+25CF. A byte not listed gives 0, which the callers take as "keep what you had".
    static constexpr std::pair<char16_t, char16_t> pictures[] = {
        {0x4A, 0x263A}, {0x4C, 0x2639}, {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x71, 0x2751},
        {0x75, 0x25C6}, {0x76, 0x2756}, {0xA7, 0x25AA}, {0xD8, 0x27A2}, {0xFC, 0x2714},
    };
    for (const auto &[from, to] : pictures) {
        if (from == byte)
            return to;
    }
    return 0;
}

// The code pages RTF writers name, by the names ICU knows them under. The Mac
// code pages of East Asia are read as their Windows relatives, which hold
// every character their writers use.
const char *codePageName(int codePage)
{
    // 1252 is left out because it has its own table; isKnownCodePage has to test for it
    // separately. Two numbers may share a name, as 932 and 10001 do, yet each gets its own decoder
    // in the map.
    static constexpr std::pair<int, const char *> names[] = {
        {437, "IBM437"},
        {850, "IBM850"},
        {852, "IBM852"},
        {866, "IBM866"},
        {874, "windows-874"},
        {932, "windows-932"},
        {10001, "windows-932"},
        {936, "windows-936"},
        {10008, "windows-936"},
        {949, "windows-949"},
        {10003, "windows-949"},
        {950, "windows-950"},
        {10002, "windows-950"},
        {1250, "windows-1250"},
        {1251, "windows-1251"},
        {1253, "windows-1253"},
        {1254, "windows-1254"},
        {1255, "windows-1255"},
        {1256, "windows-1256"},
        {1257, "windows-1257"},
        {1258, "windows-1258"},
        {10000, "macintosh"},
        {10006, "x-mac-greek"},
        {10007, "x-mac-cyrillic"},
        {10029, "x-mac-centraleurroman"},
        {10081, "x-mac-turkish"},
        {65001, "UTF-8"},
    };
    for (const auto &[number, name] : names) {
        if (number == codePage)
            return name;
    }
    return nullptr;
}

// Spread over all 256 bytes at compile time, so that decoding is one lookup a byte with no test:
// 0x41 stays U+0041, 0x93 becomes U+201C, 0xE9 stays U+00E9.
constexpr std::array<char16_t, 256> windows1252 = [] {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 0x100; ++byte)
        table[byte] = byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : byte;
    return table;
}();

// Written into the string's own room: most runs are a few words, and the cost
// of appending them is mostly the appending.
void appendWindows1252(QByteArrayView bytes, QString &out)
{
    // The old length is taken before the string grows, as the new characters start there. One byte
    // makes one UTF-16 unit, so the final length is known beforehand.
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    // Asked for after resize, which may move the string's data. The bytes go through uchar below
    // because char may be signed, and 0x80 would then index before the table.
    auto *to = reinterpret_cast<char16_t *>(out.data()) + start;
    for (const char c : bytes)
        *to++ = windows1252[static_cast<uchar>(c)];
}

bool isSymbolCodePage(int codePage)
{
    // symbolByte takes anything but 42 for Wingdings, so its callers must pass this test first.
    return codePage == symbolCodePage || codePage == wingdingsCodePage;
}

// 0 where the font has no such character.
char16_t symbolByte(int codePage, uchar byte)
{
    // The tables start at 0x20; a lower byte would index before symbolFont. At the top, 0xFF less
    // 0x20 is 223, its last entry.
    if (byte < 0x20)
        return 0;
    return codePage == symbolCodePage ? symbolFont[byte - 0x20] : wingdingsCharacter(byte);
}

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    appendWindows1252(bytes, text);
    return text;
}

bool isKnownCodePage(int codePage)
{
    // The symbol code pages 42 and -42 have no name and count as unknown here, though decode reads
    // them. A known name is no promise of a decoder: where Qt cannot make one, decode falls back
    // to Windows-1252.
    return codePage == defaultCodePage || codePageName(codePage) != nullptr;
}

int codePageOfCharset(int charset)
{
    // Charset 0 is a real answer, 1252, and not the "undecided" 0 returned at the end, which
    // charset 1 and any unlisted number get.
    static constexpr std::pair<int, int> codePages[] = {
        {0, 1252},   {2, symbolCodePage}, {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008},
        {81, 10002}, {85, 10006},         {86, 10081}, {88, 10029}, {89, 10007}, {128, 932},
        {129, 949},  {134, 936},          {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
        {177, 1255}, {178, 1256},         {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
        {254, 437},  {255, 850},
    };
    for (const auto &[number, codePage] : codePages) {
        if (number == charset)
            return codePage;
    }
    return 0;
}

int codePageOfFontName(const QString &name)
{
    // The whole name must match, in any case: "SYMBOL" gives 42, but "Wingdings 2" gives 0 and is
    // left to its charset.
    if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return symbolCodePage;
    if (name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return wingdingsCodePage;
    return 0;
}

char32_t symbolCharacter(int codePage, char32_t character)
{
    // The low byte of the private-use character is the font's own byte: U+F0B7 in Symbol is byte
    // 0xB7, which gives U+2022. With no mapping the character is returned whole, still in the
    // private-use range.
    if (!isSymbolCodePage(codePage) || character < 0xF020 || character > 0xF0FF)
        return character;
    const char16_t mapped = symbolByte(codePage, static_cast<uchar>(character - 0xF000));
    return mapped != 0 ? mapped : character;
}

// Defined here, where QStringDecoder is a complete type, since the header only declares it and the
// map's unique_ptrs must be able to delete it.
CodePages::CodePages() = default;
CodePages::~CodePages() = default;

void CodePages::decode(int codePage, QByteArrayView bytes, QString &out)
{
    // Must come before the decoder path, which has no name for these code pages and would read
    // them as Windows-1252. A byte without a picture becomes the character of the same number.
    if (isSymbolCodePage(codePage)) {
        for (const char c : bytes) {
            const auto byte = static_cast<uchar>(c);
            const char16_t mapped = symbolByte(codePage, byte);
            out.append(mapped != 0 ? QChar(mapped) : QChar(byte));
        }
        return;
    }
    if (codePage != defaultCodePage) {
        // An entry may hold a null pointer, meaning that this code page was tried and has no
        // decoder.
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end()) {
            std::unique_ptr<QStringDecoder> decoder;
            if (const char *name = codePageName(codePage)) {
                // Stateless: a run cut inside a character must not leak half
                // of it into the next run.
                decoder = std::make_unique<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
                // Qt may not support the name, depending on how it was built; the pointer is then
                // cleared to mark the failure.
                if (!decoder->isValid())
                    decoder.reset();
            }
            // Stored even when null, so that an unreadable code page is not looked up by name
            // again for every run.
            found = m_decoders.emplace(codePage, std::move(decoder)).first;
        }
        if (found->second) {
            out += found->second->decode(bytes);
            return;
        }
    }
    // Reached for 1252 itself and for a code page whose map entry is null.
    appendWindows1252(bytes, out);
}

QString CodePages::decode(int codePage, QByteArrayView bytes)
{
    QString text;
    decode(codePage, bytes, text);
    return text;
}

} // namespace rtf
