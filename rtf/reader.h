#pragma once

#include <QByteArrayView>

class QTextDocument;

namespace rtf {

// Appends what the RTF bytes describe to an empty document.
void readInto(QByteArrayView input, QTextDocument *document);

} // namespace rtf
