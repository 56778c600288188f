#pragma once

#include "rtf/state.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <unordered_map>
#include <vector>

class QTextDocument;

// Builds the document from runs of text and paragraph ends: what Qt is asked
// is what a hand-written loop would ask, one block with its format and one
// insertion per run, all in one edit block.
namespace rtf {

// Characters that QTextCursor::insertText would turn into blocks or frames, and
// control characters, are not let through as text: a paragraph separator
// becomes a line break, the others the replacement character.
char32_t insertableCharacter(char32_t c);
void makeInsertable(QString &text, qsizetype from);

class DocumentBuilder
{
public:
    DocumentBuilder(QTextDocument *document, const Tables &tables);

    // The text of the run in the given format, to append insertable
    // characters to; a new run starts when the format differs from the last
    // one's.
    QString &runText(const CharState &chars);

    // Puts text before the paragraph's first run: a list's number.
    void prependToParagraph(const QString &text, const CharState &chars);
    bool paragraphHasText() const;
    bool hasBlocks() const { return m_blocks > 0; }

    void endParagraph(const ParagraphState &paragraph);
    // The font or colour table changed: formats built before are stale.
    void tablesChanged();
    void finish();

private:
    struct Run
    {
        QString text;
        int format;
    };

    void endRun();
    int formatIndex(const CharState &chars);
    QTextCharFormat charFormat(const CharState &chars) const;
    const QTextBlockFormat &blockFormat(const ParagraphState &paragraph);

    QTextCursor m_cursor;
    const Tables &m_tables;
    int m_blocks = 0;

    CharState m_runState;
    QString m_runText;
    std::vector<Run> m_runs;

    std::unordered_map<CharState, int, CharStateHash> m_formatIndexes;
    std::vector<QTextCharFormat> m_formats;
    ParagraphState m_lastParagraph;
    QTextBlockFormat m_lastBlockFormat;
    bool m_hasBlockFormat = false;
};

} // namespace rtf
