#pragma once

#include "colour/codereader.h"
#include "colour/colour.h"
#include "colour/contrast.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// The program's command line. It is read before any application object
// exists, so that --help, --version and mistakes are answered without a window
// and without a display. Qt's own options (-platform, -style, ...) are known
// here only to be let through: QApplication takes them out of argv itself.
class CommandLine
{
public:
    enum class Request { Run, Pick, Contrast, Help, Version, Error };

    // arguments[0] is the program, as in argv.
    explicit CommandLine(const QStringList &arguments);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    Request request() const { return m_request; }
    // Set by --print: the code to print when the program ends.
    std::optional<CodeFormat> printFormat() const { return m_printFormat; }
    // Set by --colour (or --color): the colour the window opens with.
    const std::optional<ReadCode> &colour() const { return m_colour; }
    // Set by --pick: the code to print for the one colour picked.
    std::optional<CodeFormat> pickFormat() const { return m_pickFormat; }
    // What is wrong, in one line, for Request::Error.
    QString error() const { return m_error; }
    QString usage() const;

    // Answers Help, Version, Contrast or Error on standard output or standard error and
    // gives the exit status. The usage names the program as QCoreApplication
    // has it, so one must exist.
    int answer() const;

private:
    void readContrast(const QString &textCode, const QString &backgroundCode);

    QCommandLineParser m_parser;
    Request m_request = Request::Run;
    std::optional<CodeFormat> m_printFormat;
    std::optional<ReadCode> m_colour;
    std::optional<CodeFormat> m_pickFormat;
    std::optional<Contrast> m_contrast;
    QString m_error;
};

// The exit statuses of --pick, told apart by scripts.
namespace pickStatus {
constexpr int picked = 0;
constexpr int cancelled = 1;
// As for every mistake on the command line.
constexpr int badCommandLine = 2;
constexpr int couldNotPick = 3;
} // namespace pickStatus

// The exit statuses of --contrast, so that `huevix --contrast "$fg" "$bg" ||
// echo "too faint"` works.
namespace contrastStatus {
constexpr int passes = 0;
constexpr int fails = 1;
// A mistake on the command line, or the line could not be written.
constexpr int notWritten = 2;
} // namespace contrastStatus

// The exit statuses of the window's run besides 0, 1 (config.ini could not be
// loaded, or --print could not write its line) and a mistake on the command line.
namespace runStatus {
constexpr int noDisplay = 3;
} // namespace runStatus

// argv as the parser takes it.
QStringList programArguments(int argc, char *argv[]);

// Writes one line and flushes it at once, so that a script reading the
// program's output sees it even if something later goes wrong. Gives whether
// the line was written (not so on a full disk or a closed stream).
bool writeLine(FILE *stream, const QString &text);

// Closes standard output (it points at /dev/null afterwards): a script that
// reads it, `colour=$(huevix --print)`, goes on at once, whatever the end of
// the program still does.
void closeStandardOutput();
