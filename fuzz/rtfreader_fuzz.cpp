// libFuzzer target for the readme viewer's file loading: any bytes, RTF or
// plain text, must load without a crash, a sanitizer report or a hang.
#include "rtf/rtfreader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The viewer reads into documents of a running GUI application; offscreen
    // needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    rtf::load(bytes, &document);
    // Reading as RTF whatever the first bytes, so the fuzzer need not find "{\rtf".
    rtf::read(bytes, &document);
    volatile qsizetype length = document.toRawText().size();
    (void)length;
    return 0;
}
