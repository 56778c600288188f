// libFuzzer target for the colour code reader: any text must be read without
// a crash, a sanitizer report or a hang; a colour read is in 0..255, and every
// code the program writes for it reads back as that colour.
#include "colour/codereader.h"
#include "colour/colour.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    volatile qsizetype length = oneLinePreview(text, 40).size();
    (void)length;
    const std::optional<ReadCode> read = readColourCode(text);
    if (!read)
        return 0;
    auto inRange = [](int component) { return component >= 0 && component <= 255; };
    if (!inRange(read->red) || !inRange(read->green) || !inRange(read->blue))
        std::abort();
    for (const auto &[format, name] : codeFormatNames) {
        const std::optional<ReadCode> back =
            readColourCode(colourCode(format, read->red, read->green, read->blue));
        if (!back || back->red != read->red || back->green != read->green ||
            back->blue != read->blue || back->outsideSrgb)
            std::abort();
    }
    return 0;
}
