#include "support.h"

#include "app/frmMain.h"
#include "app/sessionend.h"
#include "options/frmOptions.h"
#include "toolkit/windowlifetime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

// How the program ends, through the real main window in its own event loop:
// File > Exit, the close box, and the signals that end a session, each after
// the user changed the colour. Whatever the path, the state is saved, the
// event loop ends with status 0, and the code --print prints is the one the
// Edit menu copies.
class TestSessionEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyEndSavesTheChange_data();
    void everyEndSavesTheChange();
    void signalEndsAnOpenMessageBoxToo();
    void sessionManagerSaveKeepsTheProgramRunning();
    void printedCodeIsWhatTheEditMenuCopies_data();
    void printedCodeIsWhatTheEditMenuCopies();
    void signalsGetTheirOldHandlingBack();

private:
    void changeColour();
    static QList<void (*)(int)> signalHandlers();

    // Whatever the test was started with: a shell may have ignored SIGINT.
    QList<void (*)(int)> handlersAtStart;

    std::unique_ptr<RunFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<frmMain> m;
    std::unique_ptr<SessionEnd> sessionEnd;
};

namespace {

enum class Ending { Exit, CloseBox, Signal };

// Time for a loaded machine to run the ending, which takes milliseconds when
// all is well; a guard against hanging, not a measure, short enough that a
// failing row reports within seconds.
constexpr int deadlineMs = 5000;

// txtRed typed to 12, txtGreen emptied while typing: the empty text stands for
// its slider's 255.
const QByteArray changedState = "12\r\n255\r\n255\r\n7020\r\n2295\r\n";

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(CodeFormat)

QList<void (*)(int)> TestSessionEnd::signalHandlers()
{
    QList<void (*)(int)> handlers;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action = {};
        ::sigaction(number, nullptr, &action);
        handlers.append(action.sa_handler);
    }
    return handlers;
}

void TestSessionEnd::initTestCase()
{
    handlersAtStart = signalHandlers();
    // As in the program: it ends with its last window, the readme viewer and
    // the about window counted.
    windowLifetime::takeOver();
}

void TestSessionEnd::init()
{
    folder = std::make_unique<RunFolder>();
    folder->write(QStringLiteral("readme.txt"), "Read me.\r\n");
    messages = std::make_unique<MessageRecorder>();
    m = std::make_unique<frmMain>();
    QVERIFY(m->loaded());
    windowLifetime::keepsProgramRunning(m.get());
    sessionEnd = std::make_unique<SessionEnd>(m.get());
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.get()));
}

void TestSessionEnd::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    sessionEnd.reset();
    m.reset();
    messages.reset();
    folder.reset();
}

void TestSessionEnd::changeColour()
{
    m->txtRed->selectAll();
    QTest::keyClicks(m->txtRed, QStringLiteral("12"));
    QCOMPARE(m->sldRed->value(), 12);
    m->txtGreen->selectAll();
    QTest::keyClick(m->txtGreen, Qt::Key_Backspace);
    QCOMPARE(m->txtGreen->text(), QString());
}

void TestSessionEnd::everyEndSavesTheChange_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("optionsOpen");
    QTest::addColumn<bool>("viewersOpen");

    QTest::newRow("File > Exit") << Ending::Exit << 0 << false << false;
    QTest::newRow("close box") << Ending::CloseBox << 0 << false << false;
    QTest::newRow("SIGTERM") << Ending::Signal << SIGTERM << false << false;
    QTest::newRow("SIGHUP") << Ending::Signal << SIGHUP << false << false;
    QTest::newRow("SIGINT") << Ending::Signal << SIGINT << false << false;
    QTest::newRow("SIGTERM, options open") << Ending::Signal << SIGTERM << true << false;
    QTest::newRow("SIGHUP, options open") << Ending::Signal << SIGHUP << true << false;
    QTest::newRow("SIGTERM, readme and about open") << Ending::Signal << SIGTERM << false << true;
    QTest::newRow("SIGINT, all windows open") << Ending::Signal << SIGINT << true << true;
}

void TestSessionEnd::everyEndSavesTheChange()
{
    QFETCH(Ending, ending);
    QFETCH(int, signalNumber);
    QFETCH(bool, optionsOpen);
    QFETCH(bool, viewersOpen);

    changeColour();
    if (viewersOpen) {
        m->mnuRead->trigger();
        m->mnuAbout->trigger();
    }
    QPointer<frmOptions> options;
    if (optionsOpen) {
        m->mnuOption->trigger();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<frmOptions *>(window); found && found->isVisible())
                options = found;
        }
        QVERIFY(options && options->isVisible());
        QVERIFY(!m->isEnabled());
    }
    std::unique_ptr<QSignalSpy> cancelled;
    if (options)
        cancelled = std::make_unique<QSignalSpy>(options->cmdCancel, &QPushButton::clicked);
    // Closing may delete them.
    QList<QPointer<QWidget>> viewers;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != m.get() && window != options)
            viewers.append(window);
    }
    QCOMPARE(viewers.size(), viewersOpen ? 2 : 0);

    QTimer::singleShot(0, this, [&] {
        switch (ending) {
        case Ending::Exit:
            m->mnuExit->trigger();
            break;
        case Ending::CloseBox:
            m->close();
            break;
        case Ending::Signal:
            ::kill(::getpid(), signalNumber);
            break;
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    guard.start(deadlineMs);
    const int status = QApplication::exec();

    QCOMPARE(status, 0);
    QCOMPARE(folder->read(QStringLiteral("config.ini")), changedState);
    QCOMPARE(m->colourCode(CodeFormat::Html), QStringLiteral("#0CFFFF"));
    if (ending == Ending::Signal) {
        QVERIFY(!m->isVisible());
        for (const QPointer<QWidget> &viewer : viewers)
            QVERIFY(!viewer || !viewer->isVisible());
    }
    if (optionsOpen) {
        // Ended by its Cancel button: closed, the main window enabled again.
        QCOMPARE(cancelled->size(), 1);
        QVERIFY(!options || !options->isVisible());
        QVERIFY(m->isEnabled());
    }
    QVERIFY(messages->messages.isEmpty());
}

void TestSessionEnd::signalEndsAnOpenMessageBoxToo()
{
    changeColour();
    // The real message box, with its own event loop.
    messages.reset();
    bool boxShown = false;
    QTimer::singleShot(0, this, [&] {
        // Runs in the box's event loop.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                boxShown = boxShown || (window->isVisible() && qobject_cast<QMessageBox *>(window));
            ::kill(::getpid(), SIGTERM);
        });
        m->mnuConfigINI->trigger();
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    guard.start(deadlineMs);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(boxShown);
    QCOMPARE(folder->read(QStringLiteral("config.ini")), changedState);
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void TestSessionEnd::sessionManagerSaveKeepsTheProgramRunning()
{
    changeColour();
    sessionEnd->saveSession();
    QCOMPARE(folder->read(QStringLiteral("config.ini")), changedState);
    QVERIFY(m->isVisible());
    // The program goes on: the next change is saved when it ends.
    m->sldBlue->setValue(0);
    m->close();
    QCOMPARE(folder->read(QStringLiteral("config.ini")), "12\r\n255\r\n0\r\n7020\r\n2295\r\n");
}

void TestSessionEnd::printedCodeIsWhatTheEditMenuCopies_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<CodeFormat>("format");
    QTest::addColumn<QString>("code");

    const struct
    {
        const char *name;
        QStringList texts;
        QString rgb, hex, html;
    } cases[] = {
        {"plain", {"255", "128", "0"}, "RGB(255, 128, 0)", "0x0080FF", "#FF8000"},
        {"leading zeros", {"007", "0", "010"}, "RGB(007, 0, 010)", "0x0A0007", "#07000A"},
        // Halves go to the even neighbour.
        {"decimals", {"1.5", "12.5", "0.4"}, "RGB(1.5, 12.5, 0.4)", "0x000C02", "#020C00"},
        // Still being typed: the sliders' values stand in.
        {"no numbers yet", {"", "1", "x"}, "RGB(255, 1, 255)", "0xFF01FF", "#FF01FF"},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s, rgb", c.name) << c.texts << CodeFormat::Rgb << c.rgb;
        QTest::addRow("%s, hex", c.name) << c.texts << CodeFormat::Hex << c.hex;
        QTest::addRow("%s, html", c.name) << c.texts << CodeFormat::Html << c.html;
    }
}

void TestSessionEnd::printedCodeIsWhatTheEditMenuCopies()
{
    QFETCH(QStringList, texts);
    QFETCH(CodeFormat, format);
    QFETCH(QString, code);

    // The first text moves the slider, which writes its own text back; the
    // second then stays as it is, as a loaded one does.
    for (int pass = 0; pass < 2; ++pass) {
        m->txtRed->setText(texts.at(0));
        m->txtGreen->setText(texts.at(1));
        m->txtBlue->setText(texts.at(2));
    }
    QCOMPARE(QStringList({m->txtRed->text(), m->txtGreen->text(), m->txtBlue->text()}), texts);
    QCOMPARE(m->colourCode(format), code);

    QAction *copy = format == CodeFormat::Rgb   ? m->mnuCRGB
                    : format == CodeFormat::Hex ? m->mnuHex
                                                : m->mnuHTML;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), code);
}

void TestSessionEnd::signalsGetTheirOldHandlingBack()
{
    for (void (*handler)(int) : signalHandlers())
        QVERIFY(handler != SIG_DFL && handler != SIG_IGN);
    sessionEnd.reset();
    QCOMPARE(signalHandlers(), handlersAtStart);
}

QTEST_MAIN(TestSessionEnd)

#include "tst_sessionend.moc"
