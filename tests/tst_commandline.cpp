/*
 * Checks the command line at two levels. The reads... tests build a CommandLine inside the test
 * process and compare what it parsed, while the later tests start the built program with QProcess
 * in a folder of its own and look at its streams, its exit status and the config.ini it leaves
 * behind. Rows come from the _data functions and reach the test of the same name through QFETCH.
 * In the signal test the order matters: the signal may go out only after the kernel reports that
 * the program catches it.
 */
#include "support.h"
#include "testhome.h"

#include "app/commandline.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

// The command line, read on its own and through the real program: what each
// command line answers, on which stream and with which status, whether the
// program opens its window, and what --print prints when a signal ends it.
class TestCommandLine : public QObject
{
    Q_OBJECT
public:
    explicit TestCommandLine(const QString &home) : m_home(home) {}

private slots:
    // Qt Test pairs these slots by name: readsRequests_data fills the table first, then
    // readsRequests runs once per row. A renamed test loses its rows unless its _data slot is
    // renamed with it.
    void readsRequests_data();
    void readsRequests();
    void readsTheColour_data();
    void readsTheColour();
    void readsPickRequests_data();
    void readsPickRequests();
    // Has no _data slot. It loops over the program's own format table instead, so the first
    // failing format ends the whole test.
    void takesEveryFormatTheProgramWrites();
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
    void withoutAReachableDisplay_data();
    void withoutAReachableDisplay();
    void signalEndsThroughTheClosePath_data();
    void signalEndsThroughTheClosePath();

private:
    QString m_home;
};

namespace {

// The literals are joined at compile time, so the build has to define HUEVIX_BINARY_DIR as a
// quoted string. The usage text is expected to repeat this same path, since that is how the
// program is started.
const QString program = QStringLiteral(HUEVIX_BINARY_DIR "/huevix");
// Deadlines that fit what they wait for, so that a failing row reports within
// seconds: the program starting its window on a loaded two-core machine, and
// the program answering its command line or ending after a signal, which
// takes milliseconds when all is well. Nothing waits for a fixed time.
constexpr int startDeadlineMs = 20000;
constexpr int endDeadlineMs = 5000;

// A colour no default shows, with LF line ends: the program writes CR LF, so a
// rewritten file differs even where the values do not.
const QByteArray shownState = "7\n128\n250\n7020\n2295\n";
// The five values of shownState as the program writes them back. The first three are red, green
// and blue: 7, 128, 250 is the #0780FA that the --print rows expect. The last two must come back
// unchanged.
const QByteArray savedState = "7\r\n128\r\n250\r\n7020\r\n2295\r\n";

// CommandLine expects the program's name as the first entry, as in an ordinary argument list.
// QProcess supplies that entry itself, so the tests that start the program pass their arguments
// without this helper.
QStringList withProgram(const QStringList &arguments)
{
    return QStringList{QStringLiteral("huevix")} + arguments;
}

// The mask of signals the process catches, from the kernel's view of it.
quint64 caughtSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A status file that cannot be opened, as when the process is already gone, counts as no
    // signal caught. The caller then looks again or notices the end of the process itself.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // SigCgt stands on a line of its own in the middle of the file, so ^ and $ have to match at
    // line ends, which needs MultilineOption. The mask is written in hexadecimal without a 0x in
    // front, hence the base 16 given below.
    const QRegularExpression line(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// True only when every listed signal is caught; one missing bit is enough for false.
bool catches(qint64 pid, std::initializer_list<int> signalNumbers)
{
    const quint64 mask = caughtSignals(pid);
    for (int number : signalNumbers) {
        // Signal n has bit n - 1. SIGHUP is 1, SIGINT 2 and SIGTERM 15, so the three together need
        // the bits 0x4003. The one is widened to 64 bits before the shift because signal numbers
        // go beyond 32.
        if (!(mask & (quint64(1) << (number - 1))))
            return false;
    }
    return true;
}

} // namespace

// Test columns hold their values by meta type, so both types are declared here, at global scope
// and ahead of the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(CommandLine::Request)
Q_DECLARE_METATYPE(std::optional<CodeFormat>)

void TestCommandLine::readsRequests_data()
{
    using R = CommandLine::Request;
    // The values of a row are streamed in the order of these columns and must have exactly their
    // types. A new column therefore needs a value at the same place in each row below.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<R>("request");
    QTest::addColumn<std::optional<CodeFormat>>("printFormat");
    QTest::addColumn<QString>("error");

    // An empty optional of the column's own type. A bare std::nullopt has another type and would
    // not fit the column.
    const std::optional<CodeFormat> none;
    QTest::newRow("nothing") << QStringList{} << R::Run << none << QString();
    QTest::newRow("--help") << QStringList{"--help"} << R::Help << none << QString();
    QTest::newRow("-h") << QStringList{"-h"} << R::Help << none << QString();
    QTest::newRow("--version") << QStringList{"--version"} << R::Version << none << QString();
    QTest::newRow("-v") << QStringList{"-v"} << R::Version << none << QString();
    // Help outranks the error: the bad format stands first on the line, yet the request is Help
    // and the error stays empty.
    QTest::newRow("help before a bad format")
        << QStringList{"--print=cmyk", "--help"} << R::Help << none << QString();

    QTest::newRow("--print alone")
        << QStringList{"--print"} << R::Run << std::optional(CodeFormat::Html) << QString();
    QTest::newRow("--print=rgb") << QStringList{"--print=rgb"} << R::Run
                                 << std::optional(CodeFormat::Rgb) << QString();
    QTest::newRow("--print=hex") << QStringList{"--print=hex"} << R::Run
                                 << std::optional(CodeFormat::Hex) << QString();
    QTest::newRow("--print=html") << QStringList{"--print=html"} << R::Run
                                  << std::optional(CodeFormat::Html) << QString();
    QTest::newRow("format as the next argument")
        << QStringList{"--print", "rgb"} << R::Run << std::optional(CodeFormat::Rgb) << QString();
    QTest::newRow("one dash") << QStringList{"-print=hex"} << R::Run
                              << std::optional(CodeFormat::Hex) << QString();
    QTest::newRow("one dash alone")
        << QStringList{"-print"} << R::Run << std::optional(CodeFormat::Html) << QString();
    // The format after --print is optional, so a following argument that starts with a dash is not
    // taken for one. --print falls back to Html here, and -platform keeps its own value,
    // offscreen.
    QTest::newRow("--print before another option")
        << QStringList{"--print", "-platform", "offscreen"} << R::Run
        << std::optional(CodeFormat::Html) << QString();
    QTest::newRow("the last --print counts") << QStringList{"--print=rgb", "--print=hex"} << R::Run
                                             << std::optional(CodeFormat::Hex) << QString();

    // Options that belong to Qt must pass without an error and take their values with them;
    // otherwise offscreen would be reported as an unexpected argument.
    QTest::newRow("Qt's -platform")
        << QStringList{"-platform", "offscreen"} << R::Run << none << QString();
    QTest::newRow("Qt's -style=") << QStringList{"-style=fusion"} << R::Run << none << QString();
    QTest::newRow("Qt's --style") << QStringList{"--style", "fusion"} << R::Run << none
                                  << QString();
    QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << R::Run << none << QString();
    // The value of a Qt option is skipped unread. Here --help is the window's title, so the
    // request stays Run.
    QTest::newRow("Qt's option takes an option-like value")
        << QStringList{"-qwindowtitle", "--help"} << R::Run << none << QString();

    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << R::Error << none << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x"} << R::Error << none << QStringLiteral("Unknown option 'x'.");
    QTest::newRow("bad format") << QStringList{"--print=cmyk"} << R::Error << none
                                << QStringLiteral(
                                       "Unknown format 'cmyk' for --print: use rgb, hex, html, "
                                       "css, hsl, hwb, oklch, oklab, lab or lch.");
    // An argument without a dash after --print is taken as the format even if it is none, so the
    // message is about a format and not about an unexpected argument. Format names are matched by
    // case: HTML is refused where html is read.
    QTest::newRow("bad format as the next argument")
        << QStringList{"--print", "HTML"} << R::Error << none
        << QStringLiteral("Unknown format 'HTML' for --print: use rgb, hex, html, css, hsl, hwb, "
                          "oklch, oklab, lab or lch.");
    // An equals sign with nothing after it is an empty format and an error, unlike --print alone,
    // which means Html.
    QTest::newRow("empty format") << QStringList{"--print="} << R::Error << none
                                  << QStringLiteral(
                                         "Unknown format '' for --print: use rgb, hex, html, css, "
                                         "hsl, hwb, oklch, oklab, lab or lch.");
    QTest::newRow("an argument") << QStringList{"colours.txt"} << R::Error << none
                                 << QStringLiteral("Unexpected argument 'colours.txt'.");
    // After -- nothing is an option any more, so --print is reported as a plain argument.
    QTest::newRow("an argument after --") << QStringList{"--", "--print"} << R::Error << none
                                          << QStringLiteral("Unexpected argument '--print'.");
    QTest::newRow("Qt's option without its value")
        << QStringList{"-style"} << R::Error << none
        << QStringLiteral("Missing value after '-style'.");
}

void TestCommandLine::readsRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    QFETCH(std::optional<CodeFormat>, printFormat);
    QFETCH(QString, error);

    // The object is built from the list alone, with no application and no process. The error rows
    // expect an empty printFormat too, so a refused command line must not leave a format behind.
    const CommandLine commandLine(withProgram(arguments));
    QCOMPARE(commandLine.request(), request);
    QCOMPARE(commandLine.printFormat(), printFormat);
    QCOMPARE(commandLine.error(), error);
}

void TestCommandLine::readsTheColour_data()
{
    // An empty colour column means that no colour may be read. Otherwise it holds the expected
    // colour in a form that QColor understands, whatever form the argument has.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("error");
    QTest::newRow("no colour") << QStringList{} << QString() << QString();
    QTest::newRow("--colour") << QStringList{"--colour", "#336699"} << "#336699" << QString();
    QTest::newRow("--color") << QStringList{"--color", "#336699"} << "#336699" << QString();
    QTest::newRow("--colour=") << QStringList{"--colour=rgb(51, 102, 153)"} << "#336699"
                               << QString();
    // The 0x form has blue in its highest byte: 0x996633 is blue 0x99, green 0x66 and red 0x33,
    // which is #336699. The --print=hex row of the signal test writes the same order.
    QTest::newRow("one dash") << QStringList{"-colour", "0x996633"} << "#336699" << QString();
    QTest::newRow("a name") << QStringList{"--colour", "SteelBlue"} << "#4682b4" << QString();
    QTest::newRow("with --print after")
        << QStringList{"--colour", "#336699", "--print"} << "#336699" << QString();
    QTest::newRow("with --print before")
        << QStringList{"--print", "--colour", "#336699"} << "#336699" << QString();
    QTest::newRow("the last counts")
        << QStringList{"--colour=red", "--color=blue"} << "#0000ff" << QString();
    QTest::newRow("not a code") << QStringList{"--colour", "bogus"} << QString()
                                << QStringLiteral("Not a colour code for --colour: 'bogus'.");
    QTest::newRow("out of range") << QStringList{"--colour", "256 0 0"} << QString()
                                  << QStringLiteral("Not a colour code for --colour: '256 0 0'.");
    QTest::newRow("empty") << QStringList{"--colour="} << QString()
                           << QStringLiteral("Not a colour code for --colour: ''.");
    // The message shows a line break as one visible sign and cuts the quoted text after 40
    // characters: "one", the sign and "two " make 8, then 32 of the 100 x follow, then three dots.
    // So the error stays on one line however long the argument is.
    QTest::newRow("lines, cut short")
        << QStringList{"--colour", "one\ntwo " + QString(100, u'x')} << QString()
        << QString::fromUtf8("Not a colour code for --colour: 'one\u21B5two ") + QString(32, u'x') +
               "...'.";
    QTest::newRow("no value") << QStringList{"--colour"} << QString()
                              << QStringLiteral("Missing value after '--colour'.");
    // --colour must have a value, so it takes the next argument even when that looks like an
    // option. This differs from --print and --pick, whose format may be left out.
    QTest::newRow("an option as its value")
        << QStringList{"--colour", "--print"} << QString()
        << QStringLiteral("Not a colour code for --colour: '--print'.");
    QTest::newRow("help before a bad colour")
        << QStringList{"--colour", "bogus", "--help"} << QString() << QString();
}

void TestCommandLine::readsTheColour()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, colour);
    QFETCH(QString, error);
    const CommandLine commandLine(withProgram(arguments));
    QCOMPARE(commandLine.error(), error);
    // An error text and the Error request must come together: neither may appear without the
    // other. For the row with --help both are absent although its colour is bad.
    QCOMPARE(commandLine.request() == CommandLine::Request::Error, !error.isEmpty());
    const std::optional<ReadCode> &read = commandLine.colour();
    QCOMPARE(read.has_value(), !colour.isEmpty());
    // The expected text goes through Qt's own colour parser, not the program's, so a mistake in
    // the program's reading cannot cancel itself out. The check above has already made sure that a
    // colour was read exactly where one is expected.
    if (read)
        QCOMPARE(QColor(read->red, read->green, read->blue), QColor::fromString(colour));
}

void TestCommandLine::readsPickRequests_data()
{
    using R = CommandLine::Request;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<R>("request");
    QTest::addColumn<std::optional<CodeFormat>>("pickFormat");
    QTest::addColumn<QString>("error");

    const std::optional<CodeFormat> none;
    QTest::newRow("--pick alone") << QStringList{"--pick"} << R::Pick
                                  << std::optional(CodeFormat::Html) << QString();
    QTest::newRow("--pick=rgb") << QStringList{"--pick=rgb"} << R::Pick
                                << std::optional(CodeFormat::Rgb) << QString();
    QTest::newRow("--pick=hex") << QStringList{"--pick=hex"} << R::Pick
                                << std::optional(CodeFormat::Hex) << QString();
    QTest::newRow("format as the next argument")
        << QStringList{"--pick", "rgb"} << R::Pick << std::optional(CodeFormat::Rgb) << QString();
    // As with --print, an argument with a dash is not taken as the format, so -platform and xcb
    // are left to Qt and the format is Html.
    QTest::newRow("--pick before another option")
        << QStringList{"--pick", "-platform", "xcb"} << R::Pick << std::optional(CodeFormat::Html)
        << QString();
    QTest::newRow("one dash") << QStringList{"-pick=hex"} << R::Pick
                              << std::optional(CodeFormat::Hex) << QString();
    QTest::newRow("one dash alone")
        << QStringList{"-pick"} << R::Pick << std::optional(CodeFormat::Html) << QString();
    QTest::newRow("help wins") << QStringList{"--pick", "--help"} << R::Help << none << QString();
    QTest::newRow("bad format") << QStringList{"--pick=cmyk"} << R::Error << none
                                << QStringLiteral("Unknown format 'cmyk' for --pick: use rgb, hex, "
                                                  "html, css, hsl, hwb, oklch, oklab, lab or lch.");
    QTest::newRow("bad format as the next argument")
        << QStringList{"--pick", "HTML"} << R::Error << none
        << QStringLiteral("Unknown format 'HTML' for --pick: use rgb, hex, html, css, hsl, hwb, "
                          "oklch, oklab, lab or lch.");
    // Both options are valid on their own; only the combination is refused. The message names the
    // option that does not go with --pick, as the next row does for --colour.
    QTest::newRow("with --print") << QStringList{"--pick", "--print"} << R::Error << none
                                  << QStringLiteral(
                                         "--pick opens no window, so it cannot take --print.");
    QTest::newRow("with --colour")
        << QStringList{"--colour", "#336699", "--pick"} << R::Error << none
        << QStringLiteral("--pick opens no window, so it cannot take --colour.");
    QTest::newRow("an argument") << QStringList{"--pick=rgb", "x"} << R::Error << none
                                 << QStringLiteral("Unexpected argument 'x'.");
}

void TestCommandLine::readsPickRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    QFETCH(std::optional<CodeFormat>, pickFormat);
    QFETCH(QString, error);

    const CommandLine commandLine(withProgram(arguments));
    QCOMPARE(commandLine.request(), request);
    QCOMPARE(commandLine.pickFormat(), pickFormat);
    // Holds for each row, also for the one that gives --print beside --pick: a pick never carries
    // a print format.
    QCOMPARE(commandLine.printFormat(), std::optional<CodeFormat>());
    QCOMPARE(commandLine.error(), error);
}

void TestCommandLine::takesEveryFormatTheProgramWrites()
{
    const QString help = CommandLine(withProgram({"--help"})).usage();
    // Walks the table of formats, so a format added there must be accepted by --print and --pick,
    // in both spellings of the argument, and be named in the help.
    for (const auto &[format, name] : codeFormatNames) {
        const QString formatName = QLatin1String(name);
        for (const QStringList &arguments :
             {QStringList{"--print=" + formatName}, QStringList{"--print", formatName}}) {
            const CommandLine commandLine(withProgram(arguments));
            QCOMPARE(commandLine.request(), CommandLine::Request::Run);
            QCOMPARE(commandLine.printFormat(), std::optional(format));
        }
        for (const QStringList &arguments :
             {QStringList{"--pick=" + formatName}, QStringList{"--pick", formatName}}) {
            const CommandLine commandLine(withProgram(arguments));
            QCOMPARE(commandLine.request(), CommandLine::Request::Pick);
            QCOMPARE(commandLine.pickFormat(), std::optional(format));
        }
        // Each name as a word of its own in the help, past the line breaks.
        const QString words = help.simplified();
        // A name in the list is followed by a comma, or by "or" if it is the last but one, or
        // stands between "or" and a colon if it is the last. Because the text was simplified
        // first, a line break inside the list counts as one space.
        QVERIFY2(words.contains(formatName + QLatin1String(", ")) ||
                     words.contains(formatName + QLatin1String(" or ")) ||
                     words.contains(QLatin1String("or ") + formatName + QLatin1Char(':')),
                 qPrintable(formatName));
    }
}

void TestCommandLine::answersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    // The rows fix what the status means: 0 for an answer given, 1 for a contrast that fails AA
    // for normal text, 2 for a command line that cannot be used, and 3 for a missing display.
    // Errors go to the error output; with status 2 the usage follows the message, with status 3 it
    // does not.
    QTest::addColumn<int>("status");

    // Only the first line of the usage. The test compares it as a beginning, so the list of
    // options can change without touching these rows.
    const QString usage = QStringLiteral("Usage: %1 [options]\n").arg(program);
    QTest::newRow("--help") << QStringList{"--help"} << usage << QString() << 0;
    QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("Huevix 98 1.3.349\n")
                               << QString() << 0;
    QTest::newRow("--version with --print")
        << QStringList{"--print", "--version"} << QStringLiteral("Huevix 98 1.3.349\n") << QString()
        << 0;
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << QString()
        << QStringLiteral("huevix: Unknown option 'bogus'.\n") + usage << 2;
    QTest::newRow("bad format") << QStringList{"--print=rgba"} << QString()
                                << QStringLiteral(
                                       "huevix: Unknown format 'rgba' for --print: use rgb, hex, "
                                       "html, css, hsl, hwb, oklch, oklab, lab or lch.\n") +
                                       usage
                                << 2;
    QTest::newRow("not a colour code")
        << QStringList{"--colour", "#12345", "--print"} << QString()
        << QStringLiteral("huevix: Not a colour code for --colour: '#12345'.\n") + usage << 2;
    // 0x1000000 is 16,777,216, one more than the largest 24-bit colour, 0xFFFFFF.
    QTest::newRow("--color out of range")
        << QStringList{"--color=0x1000000"} << QString()
        << QStringLiteral("huevix: Not a colour code for --colour: '0x1000000'.\n") + usage << 2;
    QTest::newRow("bad --pick format")
        << QStringList{"--pick=rgba"} << QString()
        << QStringLiteral("huevix: Unknown format 'rgba' for --pick: use rgb, hex, html, css, hsl, "
                          "hwb, oklch, oklab, lab or lch.\n") +
               usage
        << 2;
    QTest::newRow("--pick without a display")
        << QStringList{"--pick"} << QString()
        << QStringLiteral("huevix: Picking a colour from the screen needs a display: neither "
                          "DISPLAY nor WAYLAND_DISPLAY is set.\n")
        << 3;
    QTest::newRow("an argument") << QStringList{"config.ini"} << QString()
                                 << QStringLiteral("huevix: Unexpected argument 'config.ini'.\n") +
                                        usage
                                 << 2;
    // The status tells a script whether AA for normal text passes.
    QTest::newRow("--contrast passes")
        << QStringList{"--contrast", "#767676", "white"}
        << QStringLiteral("4.54:1 AA pass, AA-large pass, AAA fail, AAA-large pass, graphics "
                          "pass; APCA Lc 71.6\n")
        << QString() << 0;
    // One step lighter than the grey of the row above, and on the other side of the 4.5:1 that
    // WCAG asks for normal text: #767676 gives 4.54, #777777 about 4.478. The ratio is shown as
    // 4.47, cut and not rounded. AAA for large text has the same limit and fails with it, while
    // large text and graphics need only 3:1.
    QTest::newRow("--contrast fails")
        << QStringList{"--contrast", "#777777", "#FFFFFF"}
        << QStringLiteral("4.47:1 AA fail, AA-large pass, AAA fail, AAA-large fail, graphics "
                          "pass; APCA Lc 71.1\n")
        << QString() << 1;
    // 60% black drawn over white is #666666.
    QTest::newRow("--contrast= with a text with alpha")
        << QStringList{"--contrast=rgba(0, 0, 0, 0.6)", "#FFF"}
        << QStringLiteral("5.74:1 AA pass, AA-large pass, AAA fail, AAA-large pass, graphics "
                          "pass; APCA Lc 78.8\n")
        << QString() << 0;
    // Light text on dark: APCA's Lc is negative. The background is far
    // outside sRGB and mapped into it first.
    QTest::newRow("--contrast on a background outside sRGB")
        << QStringList{"--contrast", "#FFF", "lab(20 -150 150)"}
        << QStringLiteral("14.80:1 AA pass, AA-large pass, AAA pass, AAA-large pass, graphics "
                          "pass; APCA Lc -104.2\n")
        << QString() << 0;
    QTest::newRow("-contrast, help wins")
        << QStringList{"-contrast", "#000", "#FFF", "--help"} << usage << QString() << 0;
    // --contrast takes the two arguments after it as they come, so --print is read as the
    // background and refused as a colour, not obeyed as an option.
    QTest::newRow("--contrast with a code that is no colour")
        << QStringList{"--contrast", "#000", "--print"} << QString()
        << QStringLiteral("huevix: Not a colour code for --contrast: '--print'.\n") + usage << 2;
    // The fourth digit is the alpha. A text with alpha can be drawn over the known background, but
    // nothing is known to lie below the background itself, so it must be opaque.
    QTest::newRow("--contrast on a background with alpha")
        << QStringList{"--contrast", "#000", "#FFF8"} << QString()
        << QStringLiteral("huevix: The background '#FFF8' of --contrast is not opaque: what lies "
                          "beneath it is unknown.\n") +
               usage
        << 2;
    QTest::newRow("--contrast with one code")
        << QStringList{"--contrast", "#000"} << QString()
        << QStringLiteral("huevix: --contrast takes two codes: TEXT and BACKGROUND.\n") + usage
        << 2;
    QTest::newRow("--contrast with --colour")
        << QStringList{"--colour", "#123", "--contrast", "#000", "#FFF"} << QString()
        << QStringLiteral("huevix: --contrast opens no window, so it cannot take --colour.\n") +
               usage
        << 2;
    // Qt would abort with a core; the window's start says why instead.
    const QString noWindow = QStringLiteral(
        "huevix: The window needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
    QTest::newRow("the window without a display") << QStringList{} << QString() << noWindow << 3;
    QTest::newRow("a colour dialog without a display")
        << QStringList{"--colour", "#336699", "--print"} << QString() << noWindow << 3;
}

void TestCommandLine::answersWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    QFETCH(int, status);

    // No display of any kind: a program that tried to open a window would
    // end in Qt's platform plugin instead of answering.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: if the test itself runs with offscreen, the program would
    // inherit it, open its window without a display and never end by itself.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));

    RunFolder folder(shownState);
    // Taken before the start and compared at the end. The line ends reveal a file written anew by
    // the program, and the time reveals even one written with the same bytes.
    const QDateTime written = QFileInfo(folder.file(QStringLiteral("config.ini"))).lastModified();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(startDeadlineMs));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);

    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // The usage goes on with the options; its first line and the line before
    // it are what differ between the cases.
    if (output.startsWith(QLatin1String("Usage: "))) {
        QVERIFY2(out.startsWith(output), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("--print <FORMAT>")), qPrintable(out));
    } else {
        QCOMPARE(out, output);
    }
    // Without a usage in the expected text the whole error output must match, so for the rows that
    // succeed it must be empty: a stray warning fails them.
    if (!errorOutput.contains(QLatin1String("Usage: "))) {
        QCOMPARE(err, errorOutput);
    } else {
        QVERIFY2(err.startsWith(errorOutput), qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("--print <FORMAT>")), qPrintable(err));
    }
    QCOMPARE(folder.read(QStringLiteral("config.ini")), shownState);
    QCOMPARE(QFileInfo(folder.file(QStringLiteral("config.ini"))).lastModified(), written);
}

void TestCommandLine::withoutAReachableDisplay_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    // A text the message holds: the display that was tried.
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("need");
    const QString pick = QStringLiteral("Picking a colour from the screen");
    // Displays that are named but not there: no X server listens on :4093 and
    // no compositor in the test's runtime folder.
    const QString x = QStringLiteral("DISPLAY=:4093");
    // A name without a slash is looked up as a socket in the runtime folder, so the program has
    // something to try and fails at connecting, not at a missing variable.
    const QString wayland = QStringLiteral("WAYLAND_DISPLAY=huevix-no-compositor");
    QTest::newRow("X display only") << QStringList{x} << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland display only")
        << QStringList{wayland} << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland session with its X display")
        << QStringList{wayland, x} << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland session type") << QStringList{"XDG_SESSION_TYPE=wayland", wayland}
                                          << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland session type, X display")
        << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway", wayland, x}
        << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland session on GNOME")
        << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME", wayland, x}
        << QStringList{"--pick"} << QString() << pick;
    // Qt tries the platforms of such a list one after the other. Both displays are absent, so the
    // program may give up only because none of them can be reached.
    QTest::newRow("platforms in turn") << QStringList{"QT_QPA_PLATFORM=wayland;xcb", wayland, x}
                                       << QStringList{"--pick"} << QString() << pick;
    QTest::newRow("Wayland platform, default display")
        << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList{"--pick"} << QString() << pick;
    // Qt's xcb platform opens the display -display names, not DISPLAY's.
    const QStringList named{"--pick", "-display", ":4093"};
    QTest::newRow("X display on the command line")
        << QStringList{} << named << QStringLiteral("display :4093 cannot") << pick;
    // The two numbers differ so that the message shows which display was tried: :4093 from the
    // command line, not :4094 from the environment.
    QTest::newRow("X display on the command line before DISPLAY")
        << QStringList{"DISPLAY=:4094"} << named << QStringLiteral("display :4093 cannot") << pick;
    // A platform chosen on the command line is the only one Qt tries.
    QTest::newRow("Wayland platform on the command line")
        << QStringList{x} << QStringList{"--pick", "-platform", "wayland-egl"} << QString() << pick;
    QTest::newRow("X platform on the command line")
        << QStringList{"XDG_SESSION_TYPE=wayland", wayland, "DISPLAY=:4094"}
        << QStringList{"-platform", "xcb", "--pick"} << QStringLiteral("display :4094 cannot")
        << pick;
    // What follows the colon is an option for the platform plugin. It has to be split off before
    // the platform is recognised, or wayland:nofoo would pass as an unknown platform.
    QTest::newRow("the window, Wayland platform with an option")
        << QStringList{x} << QStringList{"-platform", "wayland:nofoo"} << QString()
        << QStringLiteral("The window");
    QTest::newRow("the window, X platform with an option")
        << QStringList{} << QStringList{"-platform", "xcb:foo"}
        << QStringLiteral("neither DISPLAY nor") << QStringLiteral("The window");
    QTest::newRow("X platform with an option")
        << QStringList{} << QStringList{"--pick", "-platform", "xcb:foo"}
        << QStringLiteral("neither DISPLAY nor") << pick;
    // The window's start, as plain and as a colour dialog, tries the same.
    const QString window = QStringLiteral("The window");
    QTest::newRow("the window, X display only")
        << QStringList{x} << QStringList{} << QString() << window;
    QTest::newRow("the window, Wayland session") << QStringList{"XDG_SESSION_TYPE=wayland", wayland}
                                                 << QStringList{"--print"} << QString() << window;
    QTest::newRow("a colour dialog, X display on the command line")
        << QStringList{} << QStringList{"--colour", "#336699", "--print", "-display", ":4093"}
        << QStringLiteral("display :4093 cannot") << window;
}

void TestCommandLine::withoutAReachableDisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QString, names);
    QFETCH(QString, need);
    // Qt ends a program whose display it cannot open with an abort; --pick
    // and the window's start say so and end with status 3 first.
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // These variables decide which platform and display are tried. Left over from the desktop the
    // test runs on, they could lead to a display that really exists. WAYLAND_SOCKET would even
    // hand over a connection that is already open.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        processEnvironment.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only: the name is the part before it, the value all the
    // rest, even if that holds further equals signs.
    for (const QString &setting : environment)
        processEnvironment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));

    RunFolder folder(shownState);
    QProcess process;
    process.setProcessEnvironment(processEnvironment);
    process.setWorkingDirectory(folder.path());
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(startDeadlineMs));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // An abort inside Qt would show up here as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 3, qPrintable(err));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY2(err.startsWith(QLatin1String("huevix: ") + need + QLatin1String(" needs a display")),
             qPrintable(err));
    // Exactly one line: messages from Qt about a platform it could not load would add more.
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(names), qPrintable(err));
    QCOMPARE(folder.read(QStringLiteral("config.ini")), shownState);
}

void TestCommandLine::signalEndsThroughTheClosePath_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("platformFromArguments");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("output");
    // Standard output takes nothing (a full disk): the code is lost, which the
    // status says; the colour is saved all the same.
    QTest::addColumn<bool>("outputFull");

    QTest::newRow("--print, SIGTERM")
        << QStringList{"--print"} << false << SIGTERM << QByteArray("#0780FA\n") << false;
    QTest::newRow("--print=rgb, SIGHUP") << QStringList{"--print=rgb"} << false << SIGHUP
                                         << QByteArray("RGB(7, 128, 250)\n") << false;
    // The same colour with blue first: 250 is FA, 128 is 80 and 7 is 07, which gives 0xFA8007.
    QTest::newRow("--print=hex, SIGINT")
        << QStringList{"--print=hex"} << false << SIGINT << QByteArray("0xFA8007\n") << false;
    QTest::newRow("--print html, SIGTERM")
        << QStringList{"--print", "html"} << false << SIGTERM << QByteArray("#0780FA\n") << false;
    QTest::newRow("without --print, SIGTERM")
        << QStringList{} << false << SIGTERM << QByteArray() << false;
    // The colour from the command line over the saved one, saved at the end.
    QTest::newRow("--colour with --print, SIGTERM")
        << QStringList{"--colour", "#336699", "--print"} << false << SIGTERM
        << QByteArray("#336699\n") << false;
    QTest::newRow("--color name with --print=rgb, SIGTERM")
        << QStringList{"--print=rgb", "--color", "  'SteelBlue';"} << false << SIGTERM
        << QByteArray("RGB(70, 130, 180)\n") << false;
    // Nothing is printed, but the colour must still reach config.ini. hsl(210, 50%, 40%) has its
    // components between 20% and 60% of 255 with green halfway, so 51, 102 and 153 are saved.
    QTest::newRow("--colour without --print, SIGTERM")
        << QStringList{"--colour=hsl(210, 50%, 40%)"} << false << SIGTERM << QByteArray() << false;
    QTest::newRow("--print onto a full output, SIGTERM")
        << QStringList{"--print"} << false << SIGTERM << QByteArray() << true;
    QTest::newRow("Qt's -platform on the command line")
        << QStringList{"-platform", "offscreen", "--print=rgb"} << true << SIGTERM
        << QByteArray("RGB(7, 128, 250)\n") << false;
}

void TestCommandLine::signalEndsThroughTheClosePath()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, platformFromArguments);
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, output);
    QFETCH(bool, outputFull);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // In this row the platform may come from the command line alone. With the variable still set,
    // the window would open even if -platform never reached Qt.
    if (platformFromArguments)
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    RunFolder folder(shownState);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    // Writing to /dev/full fails as on a full disk. The output then goes to that file and not to
    // the test, so the row expects to read nothing back.
    if (outputFull)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(program, arguments);
    QVERIFY(process.waitForStarted(startDeadlineMs));

    // The program catches the signals once its window is made and about to
    // be shown; a signal before that would end it the default way.
    const QDeadlineTimer deadline(startDeadlineMs);
    // A started process has not yet set up its handlers, so the mask is polled until all three
    // signals are caught, whichever of them the row sends. If the program ends early, the wait
    // inside the loop returns true and the test fails at once with the program's error output.
    while (!catches(process.processId(), {SIGTERM, SIGHUP, SIGINT})) {
        // Also the pause between two looks.
        QVERIFY2(!process.waitForFinished(20), process.readAllStandardError().constData());
        QVERIFY2(!deadline.hasExpired(), "the program did not get ready");
    }
    // Nothing is saved at the start, not even a colour given with --colour; the file changes only
    // when the program closes.
    QCOMPARE(folder.read(QStringLiteral("config.ini")), shownState);
    // Still running: the window is up and waits for the user.
    QVERIFY(!process.waitForFinished(0));

    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY2(process.waitForFinished(endDeadlineMs), "the program did not end after the signal");
    // A signal that took its default action would count as CrashExit. NormalExit shows that the
    // program caught it and ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = process.readAllStandardError();
    if (outputFull) {
        QVERIFY2(process.exitCode() == 1, errors.constData());
        QVERIFY2(errors.contains("could not be written to standard output"), errors.constData());
    } else {
        QCOMPARE(process.exitCode(), 0);
    }
    QCOMPARE(process.readAllStandardOutput(), output);
    QByteArray saved = savedState;
    // A colour on the command line replaces the first three saved values and leaves the last two:
    // with #336699 the file begins with 51, 102 and 153. The same parser as in the program reads
    // the arguments here; readsTheColour checks that parser on its own.
    if (const std::optional<ReadCode> colour = CommandLine(withProgram(arguments)).colour()) {
        saved = QStringLiteral("%1\r\n%2\r\n%3\r\n7020\r\n2295\r\n")
                    .arg(colour->red)
                    .arg(colour->green)
                    .arg(colour->blue)
                    .toLatin1();
    }
    // Read only after the process has ended, since the file is written on the way out. The row
    // with the full output comes here too: a lost code must not cost the saved colour.
    QCOMPARE(folder.read(QStringLiteral("config.ini")), saved);
}

// QTEST_MAIN would create the test object without arguments, which this class does not allow: its
// constructor needs the home folder.
HUEVIX_TEST_MAIN(TestCommandLine)

#include "tst_commandline.moc"
