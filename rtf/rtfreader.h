#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Qt reads HTML and Markdown but not RTF, and Debian has no maintained RTF
// library to link, so the readme viewer's rich text is read here: RTF bytes
// become a QTextDocument of plain text runs and paragraphs. Nothing a file names
// is ever fetched, run or loaded (no pictures, objects or links), and malformed
// input gives what could be read: parameters and skipping are bounded, and
// groups may nest as deep as the file goes.
namespace rtf {

// A file is RTF when it starts with "{\rtf", as the old rich text control decided.
bool isRtf(const QByteArray &bytes);

// Replaces the document's content with what the RTF bytes describe.
void read(const QByteArray &bytes, QTextDocument *document);

// Text that is not RTF: UTF-8 when the bytes are valid UTF-8 (a byte-order mark
// is dropped), UTF-16 when they start with its byte-order mark, otherwise
// Windows-1252, the old platform's code page.
QString decodePlainText(const QByteArray &bytes);

// Loads a file's bytes into the document: RTF through read(), anything else as
// plain text, never through Qt's rich-text guess (a "<b>" stays the characters).
void load(const QByteArray &bytes, QTextDocument *document);

} // namespace rtf
