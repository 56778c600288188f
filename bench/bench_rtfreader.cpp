// How long the readme viewer takes to read its largest file: a 64,000-byte RTF
// file (the most Select File... accepts) read from disk into a QTextDocument.
// And the reader against the floor Qt sets: a run-heavy document read, and the
// same runs with the same formats inserted through one QTextCursor by hand.
#include "rtf/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype fileSize = 64000;

// A document as WordPad and Word write them: tables of fonts and colours,
// metadata, then paragraphs with runs of bold, italic and colour, accented
// letters, Unicode with fallbacks, fields and an occasional picture.
QByteArray sampleRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New "
                     "Roman;}{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n"
                     "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue192;"
                     "\\red255\\green255\\blue0;}\r\n"
                     "{\\*\\generator Msftedit 5.41.21.2510;}{\\info{\\title Readme}{\\author "
                     "Dorvis}}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs32 Huevix 98\\b0\\fs20\\par\r\n";
    for (int n = 1;; ++n) {
        QByteArray paragraph =
            "\\pard\\sa120\\qj Paragraph " + QByteArray::number(n) +
            ": the sliders mix a {\\b colour} from its {\\cf1 red}, green and {\\cf2 blue} parts; "
            "{\\i caf\\'e9 au lait} costs \\u8364? 3, {\\highlight3 marked} text, "
            "{\\f2 RGB(255, 128, 0)} and {\\field{\\*\\fldinst HYPERLINK "
            "\"https://www.marvane.example/huevix/\"}{\\fldrslt{\\ul\\cf2 the home page}}}.";
        if (n % 10 == 0)
            paragraph += "{\\pict\\pngblip\\picw16\\pich16 89504e470d0a1a0a0000000d49484452}";
        paragraph += "\\par\r\n";
        if (rtf.size() + paragraph.size() + 16 > fileSize)
            break;
        rtf += paragraph;
    }
    rtf += "\\pard ";
    rtf += QByteArray(fileSize - rtf.size() - 1, 'x');
    rtf += "}";
    return rtf;
}

class SampleFile
{
public:
    SampleFile()
    {
        QFile file(m_dir.filePath(QStringLiteral("sample.rtf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleRtf()) != fileSize)
            std::abort();
        m_path = file.fileName();
    }
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

const SampleFile &sampleFile()
{
    static const SampleFile file;
    return file;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Reading the file and turning it into a document: the reader's own work.
void readRtfFile(benchmark::State &state)
{
    const QString &path = sampleFile().path();
    for (auto _ : state) {
        QTextDocument document;
        rtf::load(readFile(path), &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}
BENCHMARK(readRtfFile)->Unit(benchmark::kMillisecond);

// The same and laying the document out at the viewer's width, as the view does
// before it can show the first line.
void readRtfFileAndLayOut(benchmark::State &state)
{
    const QString &path = sampleFile().path();
    for (auto _ : state) {
        QTextDocument document;
        rtf::load(readFile(path), &document);
        document.setTextWidth(370);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}
BENCHMARK(readRtfFileAndLayOut)->Unit(benchmark::kMillisecond);

// A document as Word writes one with much formatting: every run in a group of
// its own that repeats the paragraph's font, language and revision words,
// twelve runs to a paragraph in eight formats.
QByteArray runHeavyRtf()
{
    static const char *const formats[] = {
        "", "\\b", "\\i", "\\cf2", "\\b\\cf3", "\\f1", "\\fs28", "\\ul",
    };
    QByteArray rtf =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0"
        "\\stshfhich0\\stshfbi0\\deflang1033\\deflangfe1033\\themelang1033\\themelangfe0"
        "\\themelangcs0{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose "
        "02020603050405020304}Times New Roman;}{\\f1\\fbidi \\fswiss\\fcharset0\\fprq2"
        "{\\*\\panose 020b0604020202020204}Arial;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green0\\blue192;}"
        "\r\n{\\*\\generator Microsoft Word 11.0.5604;}{\\info{\\title Readme}}\r\n";
    int run = 0;
    for (int paragraph = 1; paragraph <= 64; ++paragraph) {
        rtf += "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa200\\sl276\\slmult1\\widctlpar"
               "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
               "\\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 "
               "\\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033\\r\\n";
        for (int i = 0; i < 12; ++i, ++run) {
            rtf += "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ";
            rtf += formats[run % 8];
            rtf += "\\insrsid" + QByteArray::number(1335512 + paragraph) + " Run " +
                   QByteArray::number(run) + ": the sliders' caf\\'e9 colours, }";
        }
        rtf += "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1335512 \\par }\r\n";
    }
    rtf += "}";
    return rtf;
}

struct FloorRun
{
    QString text;
    QTextCharFormat format;
};

struct FloorBlock
{
    QTextBlockFormat format;
    std::vector<FloorRun> runs;
};

// The runs and formats of the document the reader makes, to insert by hand.
std::vector<FloorBlock> floorBlocks(const QByteArray &rtf)
{
    QTextDocument document;
    rtf::read(rtf, &document);
    std::vector<FloorBlock> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        FloorBlock &floorBlock = blocks.emplace_back();
        floorBlock.format = block.blockFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            floorBlock.runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return blocks;
}

std::size_t runCount(const std::vector<FloorBlock> &blocks)
{
    std::size_t count = 0;
    for (const FloorBlock &block : blocks)
        count += block.runs.size();
    return count;
}

void readRunHeavy(benchmark::State &state)
{
    const QByteArray rtf = runHeavyRtf();
    for (auto _ : state) {
        QTextDocument document;
        rtf::read(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["bytes"] = double(rtf.size());
    state.counters["runs"] = double(runCount(floorBlocks(rtf)));
}
BENCHMARK(readRunHeavy)->Unit(benchmark::kMillisecond);

// What Qt alone needs for the same document: the same blocks and runs with the
// same formats, inserted through one cursor in one edit block, as the reader
// does.
void floorRunHeavy(benchmark::State &state)
{
    const std::vector<FloorBlock> blocks = floorBlocks(runHeavyRtf());
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        bool first = true;
        for (const FloorBlock &block : blocks) {
            if (first)
                cursor.setBlockFormat(block.format);
            else
                cursor.insertBlock(block.format);
            first = false;
            for (const FloorRun &run : block.runs)
                cursor.insertText(run.text, run.format);
        }
        cursor.endEditBlock();
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["runs"] = double(runCount(blocks));
}
BENCHMARK(floorRunHeavy)->Unit(benchmark::kMillisecond);

// Prints the reader's time over the floor's once both have run: medians when
// repeated, the single result otherwise.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !m_medians.count(name))
                m_singles[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double reader = time("readRunHeavy");
        const double floor = time("floorRunHeavy");
        if (reader > 0 && floor > 0)
            std::printf("run-heavy document: reader %.2f ms, floor %.2f ms, reader/floor %.2f\n",
                        reader, floor, reader / floor);
    }

private:
    double time(const std::string &name) const
    {
        if (const auto found = m_medians.find(name); found != m_medians.end())
            return found->second;
        const auto found = m_singles.find(name);
        return found == m_singles.end() ? 0 : found->second;
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_singles;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Documents take their fonts from a GUI application; offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
