/*
 * Chooses how a file's bytes enter a QTextDocument. load() tests for the RTF signature, then
 * either hands over to read() or decodes the bytes and sets them as plain text. Both paths switch
 * undo recording off while they replace the content and restore the caller's setting last.
 */
#include "rtf/rtfreader.h"

#include "rtf/codepages.h"
#include "rtf/reader.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextOption>

namespace rtf {
namespace {

// A QTextDocument's tab stops before anything sets them.
constexpr qreal qtDefaultTabPixels = 80;

} // namespace

bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

void read(const QByteArray &bytes, QTextDocument *document)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    readInto(bytes, document);
    document->setUndoRedoEnabled(undo);
}

QString decodePlainText(const QByteArray &bytes)
{
    // Only the two UTF-16 marks are taken here; a UTF-8 mark goes on to the decoder below.
    if (const auto bom = QStringConverter::encodingForData(bytes);
        bom && (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE)) {
        QStringDecoder utf16(*bom);
        return utf16.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error, so such bytes fall back to
    // Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

void load(const QByteArray &bytes, QTextDocument *document)
{
    if (isRtf(bytes)) {
        read(bytes, document);
        return;
    }
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // Plain text keeps Qt's tab stops, whatever an RTF file shown before set.
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(qtDefaultTabPixels);
    document->setDefaultTextOption(option);
    document->setPlainText(decodePlainText(bytes));
    document->setUndoRedoEnabled(undo);
}

} // namespace rtf
