// How long the readme viewer takes to read its largest file: a 64,000-byte RTF
// file (the most Select File... accepts) read from disk into a QTextDocument.
#include "rtf/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
