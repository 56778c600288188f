#include "colour/codereader.h"
#include "colour/colour.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Every code the program writes reads back as the colour it was written for,
// and with the fewest decimals that do it.
class tst_colourcodes : public QObject
{
    Q_OBJECT
private slots:
    void sampleReadsBack_data();
    void sampleReadsBack();
    void everyColourReadsBack_data();
    void everyColourReadsBack();
};

namespace {

void addFormats()
{
    QTest::addColumn<int>("format");
    for (const auto &[format, name] : codeFormatNames)
        QTest::newRow(name) << int(format);
}

// The hue a code writes, where it has one. Any angle reads back, so only
// this shows a hue written as -30 or 360 instead of 330 or 0.
std::optional<double> writtenHue(CodeFormat format, const QString &code)
{
    const QStringList numbers = code.sliced(code.indexOf(u'(') + 1).chopped(1).split(u' ');
    switch (format) {
    case CodeFormat::Hsl:
    case CodeFormat::Hwb:
        return numbers.value(0).toDouble();
    case CodeFormat::Lch:
    case CodeFormat::Oklch:
        return numbers.value(2).toDouble();
    default:
        return std::nullopt;
    }
}

// What is wrong with the code written for one colour, if anything.
QString fault(CodeFormat format, int red, int green, int blue)
{
    const QString code = colourCode(format, red, green, blue);
    const std::optional<ReadCode> read = readColourCode(code);
    if (!read)
        return code + QStringLiteral(" is not read");
    if (read->red != red || read->green != green || read->blue != blue)
        return code + QStringLiteral(" reads back as ") +
               statusText(read->red, read->green, read->blue);
    if (read->outsideSrgb)
        return code + QStringLiteral(" reads back as outside sRGB");
    if (read->code != code)
        return code + QStringLiteral(" reads back as the code ") + read->code;
    if (const std::optional<double> hue = writtenHue(format, code);
        hue && (*hue < 0 || *hue >= 360))
        return code + QStringLiteral(" has a hue outside 0 up to 360");
    // One decimal fewer must not do.
    for (int decimals = 1; decimals <= 8; ++decimals) {
        if (colourCodeWithDecimals(format, red, green, blue, decimals) != code)
            continue;
        const QString shorter = colourCodeWithDecimals(format, red, green, blue, decimals - 1);
        if (shorter == code)
            continue;
        const std::optional<ReadCode> back = readColourCode(shorter);
        if (back && back->red == red && back->green == green && back->blue == blue &&
            !back->outsideSrgb)
            return code + QStringLiteral(" where ") + shorter + QStringLiteral(" does");
        break;
    }
    return {};
}

// The colours red + 256 green + 65536 blue from `first` in steps of `step`,
// split over the machine's threads; the first faults found, if any.
QStringList faults(CodeFormat format, int first, int step)
{
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::mutex lock;
    QStringList found;
    std::atomic<bool> enough = false;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int v = first + t * step; v < 1 << 24 && !enough; v += threads * step) {
                const QString wrong = fault(format, v & 0xFF, (v >> 8) & 0xFF, v >> 16);
                if (wrong.isEmpty())
                    continue;
                const std::lock_guard<std::mutex> guard(lock);
                found.append(wrong);
                if (found.size() >= 10)
                    enough = true;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    return found;
}

} // namespace

void tst_colourcodes::sampleReadsBack_data()
{
    addFormats();
}

void tst_colourcodes::sampleReadsBack()
{
    // Every 61st colour, which reaches every value of each component, and the
    // greys and the corners of the cube besides.
    QFETCH(int, format);
    QStringList found = faults(CodeFormat(format), 0, 61);
    for (int grey = 0; grey < 256; ++grey)
        found.append(fault(CodeFormat(format), grey, grey, grey));
    for (int corner = 0; corner < 8; ++corner)
        found.append(fault(CodeFormat(format), corner & 1 ? 255 : 0, corner & 2 ? 255 : 0,
                           corner & 4 ? 255 : 0));
    found.removeAll(QString());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void tst_colourcodes::everyColourReadsBack_data()
{
    addFormats();
}

void tst_colourcodes::everyColourReadsBack()
{
    // All 16,777,216 colours take minutes, so only the benchmarks run it.
    if (qEnvironmentVariableIsEmpty("HUEVIX_EVERY_COLOUR"))
        QSKIP("every colour is read back under the benchmarks' label");
    QFETCH(int, format);
    QElapsedTimer timer;
    timer.start();
    const QStringList found = faults(CodeFormat(format), 0, 1);
    qInfo("%s: every colour in %.1f s", qPrintable(codeFormatName(CodeFormat(format))),
          double(timer.elapsed()) / 1000);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_colourcodes)
#include "tst_colourcodes.moc"
