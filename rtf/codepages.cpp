#include "rtf/codepages.h"

#include <QStringDecoder>

#include <array>

namespace rtf {
namespace {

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
    switch (byte) {
    case 0x4A:
        return 0x263A;
    case 0x4C:
        return 0x2639;
    case 0x6C:
        return 0x25CF;
    case 0x6E:
        return 0x25A0;
    case 0x71:
        return 0x2751;
    case 0x75:
        return 0x25C6;
    case 0x76:
        return 0x2756;
    case 0xA7:
        return 0x25AA;
    case 0xD8:
        return 0x27A2;
    case 0xFC:
        return 0x2714;
    default:
        return 0;
    }
}

// The code pages RTF writers name, by the names ICU knows them under. The Mac
// code pages of East Asia are read as their Windows relatives, which hold
// every character their writers use.
const char *codePageName(int codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
    case 10001:
        return "windows-932";
    case 936:
    case 10008:
        return "windows-936";
    case 949:
    case 10003:
        return "windows-949";
    case 950:
    case 10002:
        return "windows-950";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    case 10081:
        return "x-mac-turkish";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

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
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    auto *to = reinterpret_cast<char16_t *>(out.data()) + start;
    for (const char c : bytes)
        *to++ = windows1252[static_cast<uchar>(c)];
}

bool isSymbolCodePage(int codePage)
{
    return codePage == symbolCodePage || codePage == wingdingsCodePage;
}

// 0 where the font has no such character.
char16_t symbolByte(int codePage, uchar byte)
{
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
    return codePage == defaultCodePage || codePageName(codePage) != nullptr;
}

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return symbolCodePage;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

int codePageOfFontName(const QString &name)
{
    if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return symbolCodePage;
    if (name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return wingdingsCodePage;
    return 0;
}

char32_t symbolCharacter(int codePage, char32_t character)
{
    if (!isSymbolCodePage(codePage) || character < 0xF020 || character > 0xF0FF)
        return character;
    const char16_t mapped = symbolByte(codePage, static_cast<uchar>(character - 0xF000));
    return mapped != 0 ? mapped : character;
}

CodePages::CodePages() = default;
CodePages::~CodePages() = default;

void CodePages::decode(int codePage, QByteArrayView bytes, QString &out)
{
    if (isSymbolCodePage(codePage)) {
        for (const char c : bytes) {
            const auto byte = static_cast<uchar>(c);
            const char16_t mapped = symbolByte(codePage, byte);
            out.append(mapped != 0 ? QChar(mapped) : QChar(byte));
        }
        return;
    }
    if (codePage != defaultCodePage) {
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end()) {
            std::unique_ptr<QStringDecoder> decoder;
            if (const char *name = codePageName(codePage)) {
                // Stateless: a run cut inside a character must not leak half
                // of it into the next run.
                decoder = std::make_unique<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
                if (!decoder->isValid())
                    decoder.reset();
            }
            found = m_decoders.emplace(codePage, std::move(decoder)).first;
        }
        if (found->second) {
            out += found->second->decode(bytes);
            return;
        }
    }
    appendWindows1252(bytes, out);
}

QString CodePages::decode(int codePage, QByteArrayView bytes)
{
    QString text;
    decode(codePage, bytes, text);
    return text;
}

} // namespace rtf
