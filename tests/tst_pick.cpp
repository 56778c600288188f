/*
 * Drives the main window through a screen pick without touching the real screen. init() installs a
 * factory that hands the window a TestPicker and keeps a guarded pointer to it, then builds the
 * run folder, the message recorder and the window. The tests trigger the menu item, emit the
 * picker's signals themselves and compare snapshots of the window's widgets. The objects at
 * namespace scope are made afresh for each test row, and the factory has to be in place before the
 * window asks for a picker.
 */
#include "support.h"

#include "app/frmMain.h"
#include "app/statefile.h"
#include "pick/picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QtTest>

#include <memory>

// Edit > Pick from Screen in the main window, with a picker of the test's
// own in place of the screen: what the window shows while the pointer moves,
// after a pick, a cancel and a failure; and which picker each desktop gets.
class tst_pick : public QObject
{
    Q_OBJECT
public:
    // Pick, Cancel and Fail are signals the test emits from the picker. CloseWindow closes the
    // window instead and expects the window to cancel the picker itself.
    enum class Ending { Pick, Cancel, Fail, CloseWindow };
    Q_ENUM(Ending)

private slots:
    void init();
    void cleanup();

    void pickerFitsTheDesktop_data();
    void pickerFitsTheDesktop();
    void pickIsAmongTheLastEditItems();
    void windowFollowsThePickAndItsEnd_data();
    void windowFollowsThePickAndItsEnd();
    void failureAtOnceChangesNothing();
    void secondPickWaitsForTheFirst();
};

namespace {

// Answers as the test says, and counts what the window asks of it.
class TestPicker : public ScreenPicker
{
    Q_OBJECT
public:
    using ScreenPicker::ScreenPicker;
    // With failAtStart set, failed() is emitted before start() returns, so the window has to cope
    // with a pick that ends while it is still being started.
    void start() override
    {
        ++starts;
        if (!failAtStart.isEmpty())
            emit failed(failAtStart);
    }
    // Answers within the call, so the pick has ended by the time the window's own call to cancel()
    // returns. The count rises only here, not when a test emits cancelled() itself.
    void cancel() override
    {
        ++cancels;
        emit cancelled();
    }
    int starts = 0;
    int cancels = 0;
    QString failAtStart;
};

// A snapshot by value, so one taken before a pick can be compared after it. The lists run red,
// green, blue.
struct Shown
{
    QStringList texts;
    QList<int> sliders;
    QString status;
    QColor sample;
    QList<QColor> swatches;
};

// The colours are read from the palette's Window role, so a box coloured in any other way would
// not be noticed here.
Shown shown(const frmMain &m)
{
    auto colour = [](const QLabel *box) { return box->palette().color(QPalette::Window); };
    return {{m.txtRed->text(), m.txtGreen->text(), m.txtBlue->text()},
            {m.sldRed->value(), m.sldGreen->value(), m.sldBlue->value()},
            m.statusLine(),
            colour(m.lblSamp),
            {colour(m.lblRed), colour(m.lblGreen), colour(m.lblBlue)}};
}

// What the window shows for a colour typed as plain numbers.
Shown shownFor(int r, int g, int b)
{
    // Each swatch holds its own channel alone: 10, 20, 30 gives the sample (10, 20, 30) and the
    // swatches (10, 0, 0), (0, 20, 0) and (0, 0, 30).
    return {{QString::number(r), QString::number(g), QString::number(b)},
            {r, g, b},
            statusText(r, g, b),
            QColor(r, g, b),
            {QColor(r, 0, 0), QColor(0, g, 0), QColor(0, 0, b)}};
}

// A macro, as QCOMPARE reports the line it stands on and returns from the function around it; in a
// helper function the test would run on after a failure. Both arguments are evaluated once, but an
// argument that uses a variable named a or e would meet the macro's own.
#define COMPARE_SHOWN(actual, expected)                                                            \
    do {                                                                                           \
        const Shown a = (actual), e = (expected);                                                  \
        QCOMPARE(a.texts, e.texts);                                                                \
        QCOMPARE(a.sliders, e.sliders);                                                            \
        QCOMPARE(a.status, e.status);                                                              \
        QCOMPARE(a.sample, e.sample);                                                              \
        QCOMPARE(a.swatches, e.swatches);                                                          \
    } while (false)

std::unique_ptr<RunFolder> folder;
std::unique_ptr<MessageRecorder> messages;
std::unique_ptr<frmMain> m;
// Turns null by itself when the picker is deleted, which is how the tests see that it has gone.
QPointer<TestPicker> picker;
QString failAtStart;

} // namespace

void tst_pick::init()
{
    failAtStart.clear();
    // The lambda needs no captures, as failAtStart and picker are at namespace scope. It reads
    // failAtStart only when a picker is asked for, so a test may still set it after init().
    screenPicker::setFactory([](QObject *parent) {
        auto made = std::make_unique<TestPicker>(parent);
        made->failAtStart = failAtStart;
        // Noted before the return hands ownership to the caller; from then on the test only
        // watches the object.
        picker = made.get();
        return made;
    });
    folder = std::make_unique<RunFolder>("7\r\n128\r\n250\r\n7020\r\n2295\r\n");
    messages = std::make_unique<MessageRecorder>();
    // The window comes last, so the folder and the recorder are there when it loads.
    m = std::make_unique<frmMain>();
    QVERIFY(m->loaded());
}

void tst_pick::cleanup()
{
    // The reverse of init(): the window goes while the folder and the recorder still exist.
    m.reset();
    messages.reset();
    folder.reset();
    screenPicker::setFactory({});
}

void tst_pick::pickerFitsTheDesktop_data()
{
    using K = screenPicker::Kind;
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<K>("kind");
    QTest::newRow("X11") << ""
                         << "xcb" << K::X11;
    // X11 sees Wayland windows as black, so XWayland picks through the portal.
    QTest::newRow("XWayland") << "wayland-0"
                              << "xcb" << K::Portal;
    QTest::newRow("Wayland") << "wayland-0"
                             << "wayland" << K::Portal;
    QTest::newRow("Wayland with EGL") << "wayland-1"
                                      << "wayland-egl" << K::Portal;
    // Qt's Wayland platforms by any name, also where Qt finds the compositor
    // without WAYLAND_DISPLAY (its default socket, or WAYLAND_SOCKET).
    QTest::newRow("Wayland, default socket") << ""
                                             << "wayland" << K::Portal;
    QTest::newRow("Wayland with EGL, default socket") << ""
                                                      << "wayland-egl" << K::Portal;
    QTest::newRow("Wayland on Broadcom, default socket") << ""
                                                         << "wayland-brcm" << K::Portal;
    QTest::newRow("Wayland with XComposite EGL") << ""
                                                 << "wayland-xcomposite-egl" << K::Portal;
    QTest::newRow("offscreen") << ""
                               << "offscreen" << K::Unavailable;
    QTest::newRow("VNC") << ""
                         << "vnc" << K::Unavailable;
}

void tst_pick::pickerFitsTheDesktop()
{
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(screenPicker::Kind, kind);
    QProcessEnvironment environment;
    // Set for every row, so the offscreen and VNC rows also show that an X display alone does not
    // bring the X11 picker.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1"));
    // An empty column leaves the variable out altogether instead of setting it to an empty value.
    if (!waylandDisplay.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    QCOMPARE(screenPicker::kindFor(environment, platform), kind);
}

void tst_pick::pickIsAmongTheLastEditItems()
{
    const QList<QAction *> items = m->mnuEdit->actions();
    // Keeps the indexes below in range. With exactly six items, index 4 would be both the
    // separator and the last but one, so passing takes at least seven.
    QVERIFY(items.size() >= 6);
    QCOMPARE(items.mid(0, 4), QList<QAction *>({m->mnuCopy, m->mnuCRGB, m->mnuHex, m->mnuHTML}));
    QVERIFY(items.at(4)->isSeparator());
    // Only Contrast..., which picks a background, comes after it.
    QCOMPARE(items.at(items.size() - 2), m->mnuPick);
    QCOMPARE(items.constLast(), m->mnuContrast);
}

void tst_pick::windowFollowsThePickAndItsEnd_data()
{
    QTest::addColumn<QStringList>("textsBefore");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("keepsPicked");

    // 007 and 12.4 are texts the fields keep over their sliders' 7 and 12;
    // an empty text, still being typed, leaves its slider where it was.
    const QStringList odd{"007", "12.4", ""};
    const QStringList plain{"7", "128", "250"};
    QTest::newRow("pick") << plain << Ending::Pick << true;
    QTest::newRow("pick over odd texts") << odd << Ending::Pick << true;
    QTest::newRow("cancel") << plain << Ending::Cancel << false;
    QTest::newRow("cancel puts odd texts back") << odd << Ending::Cancel << false;
    QTest::newRow("failure puts odd texts back") << odd << Ending::Fail << false;
    QTest::newRow("closing the window cancels") << odd << Ending::CloseWindow << false;
}

void tst_pick::windowFollowsThePickAndItsEnd()
{
    QFETCH(QStringList, textsBefore);
    QFETCH(Ending, ending);
    QFETCH(bool, keepsPicked);

    // The sliders go first so that the texts have the last word in the fields. With the odd texts
    // this leaves blue empty over a slider at 99, the value the closing row expects further down.
    m->sldRed->setValue(7);
    m->sldGreen->setValue(12);
    m->sldBlue->setValue(99);
    m->txtRed->setText(textsBefore.at(0));
    m->txtGreen->setText(textsBefore.at(1));
    m->txtBlue->setText(textsBefore.at(2));
    const Shown before = shown(*m);
    QCOMPARE(before.texts, textsBefore);

    m->mnuPick->trigger();
    // The factory made the picker during trigger(), so check for it before using it.
    QVERIFY(picker);
    QCOMPARE(picker->starts, 1);
    QVERIFY(m->picking());

    // Two neighbouring pixels as the pointer passes them, then a third.
    emit picker->hovered(QColor(10, 20, 30));
    COMPARE_SHOWN(shown(*m), shownFor(10, 20, 30));
    emit picker->hovered(QColor(255, 0, 7));
    COMPARE_SHOWN(shown(*m), shownFor(255, 0, 7));
    emit picker->hovered(QColor(1, 2, 3));

    switch (ending) {
    case Ending::Pick:
        emit picker->picked(QColor(1, 2, 3));
        break;
    case Ending::Cancel:
        emit picker->cancelled();
        break;
    case Ending::Fail:
        emit picker->failed(QStringLiteral("The pointer went away."));
        break;
    case Ending::CloseWindow:
        // close() has to call cancel() on the picker, which answers at once, so picking() is
        // already false below.
        QVERIFY(m->close());
        QCOMPARE(picker->cancels, 1);
        break;
    }
    QVERIFY(!m->picking());
    // Only a pick keeps its colour. The other endings must undo what hovering showed, down to
    // texts such as 007.
    Shown expected = keepsPicked ? shownFor(1, 2, 3) : before;
    // Closing puts a text that is no number back to its slider's value.
    if (ending == Ending::CloseWindow && expected.texts.at(2).isEmpty())
        expected.texts[2] = QStringLiteral("99");
    COMPARE_SHOWN(shown(*m), expected);

    // Only a failure is told to the user; a cancel or a closed window stays silent.
    if (ending == Ending::Fail) {
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(messages->messages.at(0).text, QStringLiteral("The pointer went away."));
    } else {
        QVERIFY(messages->messages.isEmpty());
    }
    if (ending == Ending::CloseWindow) {
        // The close saved the colour held before, the empty text as its slider.
        const std::optional<SavedState> saved = parseState(folder->read(stateFileName));
        QVERIFY(saved);
        // The texts are saved as typed, 007 and not 7, and nothing of the hovered 1, 2, 3 gets
        // into the file.
        QCOMPARE(saved->red, textsBefore.at(0));
        QCOMPARE(saved->green, textsBefore.at(1));
        QCOMPARE(saved->blue,
                 textsBefore.at(2).isEmpty() ? QStringLiteral("99") : textsBefore.at(2));
    }
    // The picker goes once the pick has ended.
    QTRY_VERIFY(!picker);
}

void tst_pick::failureAtOnceChangesNothing()
{
    // Has to be set before the trigger, as the factory copies it into the picker it makes.
    failAtStart = QStringLiteral("No way to pick here.");
    const Shown before = shown(*m);
    m->mnuPick->trigger();
    QVERIFY(!m->picking());
    COMPARE_SHOWN(shown(*m), before);
    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->messages.at(0).text, failAtStart);
    QCOMPARE(messages->messages.at(0).title, QStringLiteral("Pick from Screen"));
}

void tst_pick::secondPickWaitsForTheFirst()
{
    m->mnuPick->trigger();
    // If no new picker were made later, both pointers would still watch the same object and stay
    // equal, even once it was deleted.
    QPointer<TestPicker> first = picker;
    m->mnuPick->trigger();
    QCOMPARE(picker, first);
    QCOMPARE(first->starts, 1);
    emit first->picked(QColor(4, 5, 6));
    // No event loop has run since picked(), so a new pick must be possible at once, whether or not
    // the old picker is gone.
    m->mnuPick->trigger();
    QVERIFY(picker != first);
    QCOMPARE(picker->starts, 1);
}

QTEST_MAIN(tst_pick)
#include "tst_pick.moc"
