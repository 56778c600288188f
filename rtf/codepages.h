#pragma once

#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

// How the bytes of RTF text become characters: the document's code page, a
// font's charset or code page, and the symbol fonts whose characters are
// pictures rather than letters.
namespace rtf {

inline constexpr int defaultCodePage = 1252;
// Windows' own number for the symbol charset's code page.
inline constexpr int symbolCodePage = 42;
// No code page of Windows: Wingdings' bytes are pictures of their own.
inline constexpr int wingdingsCodePage = -42;

// Built in rather than asked of ICU: it is the default of every RTF file and of
// plain text that is not UTF-8, and Qt may be built without ICU.
QString decodeWindows1252(QByteArrayView bytes);

// Whether a code page can be read: the ones RTF writers name and ICU knows.
bool isKnownCodePage(int codePage);

// A font's \fcharset as a code page; 0 for the default charset, which leaves
// the document's code page.
int codePageOfCharset(int charset);

// The code page a font's name alone decides: the symbol fonts Word and other
// writers use for bullets, whatever charset they were given; 0 for any other.
int codePageOfFontName(const QString &name);

// A symbol font's character as Unicode, from the private-use character
// U+F020-U+F0FF that Unicode writers give for it; any other character stays.
// Bytes in a symbol font are mapped by CodePages::decode.
char32_t symbolCharacter(int codePage, char32_t character);

// Decoders made once per code page and kept for the whole document.
class CodePages
{
public:
    CodePages();
    ~CodePages();
    CodePages(const CodePages &) = delete;
    CodePages &operator=(const CodePages &) = delete;

    // Appends the bytes as characters; a code page no decoder exists for reads
    // as Windows-1252.
    void decode(int codePage, QByteArrayView bytes, QString &out);
    QString decode(int codePage, QByteArrayView bytes);

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace rtf
