// How long reading a pasted colour code takes, by family, and writing a
// colour's code, by format: the CSS writers read their candidates back, so
// they cost a few reads each. And a pasted text of megabytes, of which only
// the ends are looked at.
#include "colour/codereader.h"
#include "colour/colour.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const char *const codes[] = {
    "#FF8000",
    "rgb(255 128 0 / 50%)",
    "hsl(30 100% 50%)",
    "hwb(30 0% 0%)",
    "lab(67.8 45.5 74.8)",
    "oklch(0.7319 0.1858 52.98)",
    "color(display-p3 1 0.5 0)",
    "oklch(0.7 0.4 145)", // outside sRGB: gamut mapped
};

void readCode(benchmark::State &state)
{
    const QString code = QString::fromLatin1(codes[state.range(0)]);
    state.SetLabel(codes[state.range(0)]);
    for (auto _ : state) {
        std::optional<ReadCode> read = readColourCode(code);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(readCode)->DenseRange(0, int(std::size(codes)) - 1);

void writeCode(benchmark::State &state)
{
    const CodeFormat format = codeFormatNames[state.range(0)].format;
    state.SetLabel(codeFormatNames[state.range(0)].name);
    int value = 0;
    for (auto _ : state) {
        value = (value + 0x9E3779) & 0xFFFFFF;
        QString code = colourCode(format, value & 0xFF, (value >> 8) & 0xFF, value >> 16);
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(writeCode)->DenseRange(0, int(std::size(codeFormatNames)) - 1);

void readMegabytes(benchmark::State &state)
{
    const QString text = QStringLiteral("oklch(") + QString(8 * 1024 * 1024, u'1') + u')';
    for (auto _ : state) {
        std::optional<ReadCode> read = readColourCode(text);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(readMegabytes);

} // namespace

BENCHMARK_MAIN();
