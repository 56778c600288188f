/*
 * Turns the program's arguments into one request with its data, and answers the requests that need
 * neither a window nor a picker. The arguments are rewritten twice before the parser sees them,
 * first by takeContrastBackground and then by withFormatDefaults, because the parser knows neither
 * an option with two values nor one whose value may be left out. The constructor then settles the
 * request, the formats, the colour, the contrast and the error text; nothing changes them later,
 * so answer() only reads them. The output helpers at the end work on the C streams and descriptors
 * directly and need no CommandLine.
 */
#include "app/commandline.h"

#include "app/settings.h"
#include "colour/contrast.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Each name is used both to register its option and to ask the parser about it. The two spellings
// of colour are registered as one option, so asking for colourName also finds --color.
const QString helpName = QStringLiteral("help");
const QString versionName = QStringLiteral("version");
const QString printName = QStringLiteral("print");
const QString colourName = QStringLiteral("colour");
const QString colorName = QStringLiteral("color");
// What an error shows of a code it could not read.
constexpr qsizetype shownCodeLength = 40;
const QString pickName = QStringLiteral("pick");
const QString contrastName = QStringLiteral("contrast");

// "rgb, hex, html, ..." and "rgb, hex or html ...": every format the program
// writes, in the order of its table.
QString formatList(const QString &lastJoin)
{
    // takeLast needs at least one name, so the format table must not be empty. With rgb, hex and
    // html and the join " or ", the last name is set aside, "rgb, hex" is joined, and the result
    // is "rgb, hex or html".
    QStringList names;
    for (const auto &[format, name] : codeFormatNames)
        names << QLatin1String(name);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + lastJoin + last;
}

// The options QGuiApplication, QApplication and the X11 platform take out of
// argv for themselves in Qt 6.4, with whether each is followed by a value.
constexpr std::array<std::pair<const char *, bool>, 22> qtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
}};

// "--name" or "-name": the parser takes a long option with either.
bool isOption(const QString &argument, const QString &name)
{
    // The whole argument must match: "--print=hex" is not found here, so a format given with "="
    // passes through withFormatDefaults untouched.
    return argument == QLatin1String("--") + name || argument == QLatin1Char('-') + name;
}

// --print and --pick take their format only after "=" or as the next
// argument; alone, or before another option, they mean the HTML code. The
// parser knows only options that always or never take a value, so a bare one
// gets the default here.
QStringList withFormatDefaults(QStringList arguments)
{
    // Starts at 1 because the program's own name comes first. For example, "--print -platform xcb"
    // becomes "--print=html -platform xcb", while "--print hex" stays as two arguments for the
    // parser to join.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After a bare "--" the parser takes everything as positional, so nothing there may be
        // rewritten as an option.
        if (argument == QLatin1String("--"))
            break;
        // The code after --colour is its value, even one that looks like --print.
        if (isOption(argument, colourName) || isOption(argument, colorName)) {
            ++i;
            continue;
        }
        for (const QString &name : {printName, pickName}) {
            if (!isOption(argument, name))
                continue;
            // A following argument that starts with '-' counts as the next option, never as a
            // format.
            const bool valueFollows =
                i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-'));
            if (!valueFollows)
                arguments[i] = QLatin1String("--") + name + QLatin1String("=html");
        }
    }
    return arguments;
}

// --contrast takes two codes, TEXT and BACKGROUND, which the parser cannot
// give one option: TEXT stays its value ("--contrast=TEXT") and BACKGROUND,
// the argument after it, is taken out here. Both are taken as they are, even
// one that starts with '-'. Gives whether each --contrast had both.
bool takeContrastBackground(QStringList &arguments, QString *background)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // A copy, not a reference: the list is changed further down while this text's role has
        // already been decided.
        const QString argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // A colour's value is stepped over here too, so "--colour --contrast" does not start a
        // contrast.
        if (isOption(argument, colourName) || isOption(argument, colorName)) {
            ++i;
            continue;
        }
        const bool bare = isOption(argument, contrastName);
        const bool withText = argument.startsWith(QLatin1String("--") + contrastName + u'=') ||
                              argument.startsWith(QLatin1Char('-') + contrastName + u'=');
        if (!bare && !withText)
            continue;
        const qsizetype codes = bare ? 2 : 1;
        // Checked before anything is taken out. For "huevix --contrast red" the size is 3, i is 1
        // and codes is 2, so 3 >= 3 and the background is reported as absent.
        if (i + codes >= arguments.size())
            return false;
        // Joining TEXT to the option moves BACKGROUND up to i + 1, so the same takeAt below serves
        // both spellings. "--contrast red white" becomes "--contrast=red white", then
        // "--contrast=red" with white in background. If the option is repeated, the later
        // background replaces the earlier one, matching the parser's value(), which gives the last
        // text.
        if (bare)
            arguments[i] = QLatin1String("--") + contrastName + u'=' + arguments.takeAt(i + 1);
        *background = arguments.takeAt(i + 1);
    }
    // Also reached without any --contrast; background is then left as the caller passed it.
    return true;
}

// The format named after an option, or what is wrong with it.
std::optional<CodeFormat> formatOf(const QCommandLineParser &parser, const QString &option,
                                   QString *error)
{
    // On an unknown name the result is empty and the error is filled in; on success the error is
    // not touched. Callers therefore turn an empty result into Request::Error.
    const QString name = parser.value(option);
    const std::optional<CodeFormat> format = codeFormatNamed(name);
    if (!format) {
        *error = QStringLiteral("Unknown format '%1' for --%2: use %3.")
                     .arg(name, option, formatList(QStringLiteral(" or ")));
    }
    return format;
}

} // namespace

// The checks run in a fixed order and the first that settles the request returns, so --help wins
// over --version, and both win over a stray argument. A parse failure comes earlier still: an
// unknown option is an error even beside --help. If no check applies, the request keeps its
// initial value, Run.
CommandLine::CommandLine(const QStringList &arguments)
{
    // Qt's own options are single words after one dash ("-platform xcb").
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setApplicationDescription(
        QStringLiteral("%1, a colour picker. Without options it opens its window, and it\n"
                       "keeps the colour and the window's place in config.ini in the current\n"
                       "folder; installed, in $XDG_CONFIG_HOME/huevix/ (~/.config/huevix/).\n"
                       "Without a display it says so and ends with status 3. Qt's own options\n"
                       "(-platform, -style, ...) work as in every Qt program.")
            .arg(settings::productName));
    m_parser.addOption(
        QCommandLineOption({QStringLiteral("h"), helpName}, QStringLiteral("Print this help.")));
    m_parser.addOption(QCommandLineOption({QStringLiteral("v"), versionName},
                                          QStringLiteral("Print the version.")));
    m_parser.addOption(QCommandLineOption(
        printName,
        QStringLiteral("When the program ends, print the colour it shows on standard output, "
                       "as the Edit menu copies it. FORMAT is %1: rgb gives RGB(255, 128, 0), hex "
                       "0x0080FF (blue, green, red), html #FF8000 (also --print alone), the "
                       "others CSS's own forms of their names: css gives rgb(255 128 0).")
            .arg(formatList(QStringLiteral(" or "))),
        QStringLiteral("FORMAT")));
    m_parser.addOption(QCommandLineOption(
        {colourName, colorName},
        QStringLiteral("Open the window with this colour instead of the one saved in config.ini "
                       "(the place still comes from there): any code Edit > Paste Code reads, "
                       "such as '#336699', 'rgb(51, 102, 153)', 0x996633 (blue, green, red) or "
                       "a name such as steelblue."),
        QStringLiteral("CODE")));
    m_parser.addOption(QCommandLineOption(
        pickName,
        QStringLiteral("Open no window: pick one colour from the screen and print its code on "
                       "standard output, in a FORMAT as for --print. Exit status 0: picked, "
                       "1: cancelled, 2: a mistake on the command line, 3: could not pick "
                       "(the reason on standard error)."),
        QStringLiteral("FORMAT")));
    // The parser writes one value name between < and >; this one names two.
    m_parser.addOption(QCommandLineOption(
        contrastName,
        QStringLiteral("Open no window: print how well TEXT reads on BACKGROUND, both any code "
                       "--colour takes, as one line such as \"4.47:1 AA fail, AA-large pass, "
                       "AAA fail, AAA-large fail, graphics pass; APCA Lc 71.1\": WCAG 2's "
                       "contrast ratio cut to two decimals, its five checks, and APCA's Lc of "
                       "the WCAG 3 drafts. A TEXT with alpha is drawn over BACKGROUND first; "
                       "BACKGROUND must be opaque. Exit status 0: AA for normal text passes, "
                       "1: it fails, 2: a mistake on the command line."),
        QStringLiteral("TEXT> <BACKGROUND")));
    for (const auto &[name, takesValue] : qtOptions) {
        QCommandLineOption option{QString::fromLatin1(name)};
        // The value name is what makes the parser consume the next word. Without it, the "xcb" of
        // "-platform xcb" would be left over as a positional argument and be refused below.
        if (takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }

    // The codes after --contrast first, so that no other option's default
    // takes one of them.
    QStringList parsed = arguments;
    QString contrastBackground;
    if (!takeContrastBackground(parsed, &contrastBackground)) {
        m_request = Request::Error;
        m_error = QStringLiteral("--contrast takes two codes: TEXT and BACKGROUND.");
        return;
    }
    // parse() reports a mistake by returning false, where process() would print and end the
    // program itself; here the answering is left to answer().
    if (!m_parser.parse(withFormatDefaults(parsed))) {
        m_request = Request::Error;
        m_error = m_parser.errorText();
        return;
    }
    if (m_parser.isSet(helpName)) {
        m_request = Request::Help;
        return;
    }
    if (m_parser.isSet(versionName)) {
        m_request = Request::Version;
        return;
    }
    if (!m_parser.positionalArguments().isEmpty()) {
        m_request = Request::Error;
        m_error = QStringLiteral("Unexpected argument '%1'.")
                      .arg(m_parser.positionalArguments().constFirst());
        return;
    }
    // Comes before the checks of --print, --colour and --pick because readContrast refuses those
    // itself, with a message of its own.
    if (m_parser.isSet(contrastName)) {
        readContrast(m_parser.value(contrastName), contrastBackground);
        return;
    }
    if (m_parser.isSet(pickName) && m_parser.isSet(printName)) {
        m_request = Request::Error;
        m_error = QStringLiteral("--pick opens no window, so it cannot take --print.");
        return;
    }
    if (m_parser.isSet(printName)) {
        m_printFormat = formatOf(m_parser, printName, &m_error);
        if (!m_printFormat) {
            m_request = Request::Error;
            return;
        }
    }
    if (m_parser.isSet(colourName)) {
        if (m_parser.isSet(pickName)) {
            m_request = Request::Error;
            m_error = QStringLiteral("--pick opens no window, so it cannot take --colour.");
            return;
        }
        const QString code = m_parser.value(colourName);
        m_colour = readColourCode(code);
        // A format from --print may already be stored when this fails, so request() has to be
        // looked at before the other results are used.
        if (!m_colour) {
            m_request = Request::Error;
            m_error = QStringLiteral("Not a colour code for --colour: '%1'.")
                          .arg(oneLinePreview(code, shownCodeLength));
            return;
        }
    }
    if (m_parser.isSet(pickName)) {
        m_pickFormat = formatOf(m_parser, pickName, &m_error);
        m_request = m_pickFormat ? Request::Pick : Request::Error;
    }
}

void CommandLine::readContrast(const QString &textCode, const QString &backgroundCode)
{
    // Assumed to fail until the end: each early return below only has to set the message, and the
    // last statement alone turns the request into Contrast.
    m_request = Request::Error;
    for (const QString &other : {printName, colourName, pickName}) {
        if (m_parser.isSet(other)) {
            m_error =
                QStringLiteral("--contrast opens no window, so it cannot take --%1.").arg(other);
            return;
        }
    }
    const std::optional<ReadCode> text = readColourCode(textCode);
    const std::optional<ReadCode> background = readColourCode(backgroundCode);
    // Pairs each result with the text it came from, so that the message quotes the right code.
    // When both are unreadable, the text colour is the one reported.
    for (const auto &[read, code] : {std::pair{&text, &textCode}, {&background, &backgroundCode}}) {
        if (!*read) {
            m_error = QStringLiteral("Not a colour code for --contrast: '%1'.")
                          .arg(oneLinePreview(*code, shownCodeLength));
            return;
        }
    }
    // Both codes are known to hold a colour from here on, as the loop has returned otherwise.
    if (background->alpha < 1) {
        m_error = QStringLiteral("The background '%1' of --contrast is not opaque: what lies "
                                 "beneath it is unknown.")
                      .arg(oneLinePreview(backgroundCode.trimmed(), shownCodeLength));
        return;
    }
    // RGB carries no alpha, so the text's alpha has to be used up in the blend before the contrast
    // is measured between two plain colours.
    const ColourValue under = RGB(background->red, background->green, background->blue);
    const ColourValue over =
        blendedOver(RGB(text->red, text->green, text->blue), text->alpha, under);
    m_contrast = contrastOf(over, under);
    m_request = Request::Contrast;
}

QString CommandLine::usage() const
{
    return m_parser.helpText();
}

// Run and Pick print nothing and give 0, the same status as an answered Help or Version, so the
// caller must tell them apart by request() first.
int CommandLine::answer() const
{
    switch (m_request) {
    case Request::Help:
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    case Request::Version:
        writeLine(stdout, settings::productName + QLatin1Char(' ') + settings::versionNumber);
        return 0;
    case Request::Error:
        // Mistakes go to standard error, usage included, so a script capturing standard output
        // gets nothing it could take for a colour code.
        writeLine(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + m_error);
        std::fputs(usage().toLocal8Bit().constData(), stderr);
        return pickStatus::badCommandLine;
    case Request::Contrast:
        // m_contrast holds a value here because readContrast fills it before it sets this request.
        // A line that could not be written gives its own status instead of the verdict.
        if (!writeLine(stdout, contrastLine(*m_contrast))) {
            writeLine(stderr, QCoreApplication::applicationName() +
                                  QStringLiteral(": The contrast could not be written to "
                                                 "standard output."));
            return contrastStatus::notWritten;
        }
        // Only the check for normal text decides the status: a pair that passes for large text
        // alone still ends with 1.
        return m_contrast->passes(ContrastCheck::AaNormal) ? contrastStatus::passes
                                                           : contrastStatus::fails;
    // Listed by name, without a default, so that a compiler can warn when a new request is not
    // handled here.
    case Request::Run:
    case Request::Pick:
        break;
    }
    return 0;
}

QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The stream is buffered, so fputs can succeed on a full disk and the failure shows only at the
// flush. Both results count, and the flush is written first in the condition so that it runs even
// after a failed fputs.
bool writeLine(FILE *stream, const QString &text)
{
    const bool written =
        std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && written;
}

void closeStandardOutput()
{
    // Whatever is still buffered must leave before the descriptor changes, or it would end up in
    // /dev/null.
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
        // Without /dev/null the descriptor is simply closed, which still ends this process's hold
        // on the reader's pipe.
        close(STDOUT_FILENO);
        return;
    }
    // Replaces descriptor 1 in one step and keeps the number occupied, so a file opened later does
    // not become standard output by chance. The duplicate does not inherit O_CLOEXEC.
    dup2(null, STDOUT_FILENO);
    close(null);
}
