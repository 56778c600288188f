/*
 * Drives the contrast window together with a real main window, through key presses, mouse clicks
 * and menu actions, and reads the results back from labels and palettes. Before each test init()
 * builds a fresh pair that starts as #777777 on #FFFFFF, and the expected figures rest on that
 * start. Colour flows both ways: changes in the main window reach the contrast window as its text
 * colour, and a swap writes back to the main window. Screen picking is replaced by TestPicker,
 * installed through a factory, so that a test decides when and how a pick ends.
 */
#include "support.h"

#include "app/frmMain.h"
#include "contrast/frmContrast.h"
#include "pick/picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

// Edit > Contrast... driven through its real widgets: the main window's
// colour as the text, a typed, picked or swapped background, and the figures
// and words the window shows for the pair.
class tst_frmcontrast : public QObject
{
    Q_OBJECT
public:
    // The three ways a pick can end, used as a column of test data. Q_ENUM makes the type known to
    // Qt's meta-object system.
    enum class Ending { Pick, Cancel, Fail };
    Q_ENUM(Ending)

private slots:
    // Qt Test runs init() and cleanup() around every test function, and around each row of one
    // with data, so no row sees the colours left by another.
    void init();
    void cleanup();

    void opensFromTheEditMenu();
    void typedBackground_data();
    void typedBackground();
    void textFollowsTheMainWindow_data();
    void textFollowsTheMainWindow();
    void swapTradesTextAndBackground();
    void pickIntoTheBackground_data();
    void pickIntoTheBackground();
    void onePickAtATime();
    void backgroundStaysWhenClosed();
    void closesWithTheMainWindow();

private:
    // The ratio, the five checks and APCA's line, as the window shows them.
    QStringList figures() const;
    // The sample's colours are read from the label's palette rather than from pixels, so these
    // checks do not depend on fonts or screen scaling.
    QColor sampleBackground() const { return c->lblSample->palette().color(QPalette::Window); }
    QColor sampleText() const { return c->lblSample->palette().color(QPalette::WindowText); }

    // Declared before m so that it is destroyed after it; cleanup() keeps the same order.
    std::unique_ptr<RunFolder> folder;
    std::unique_ptr<frmMain> m;
    // Not owned: the window is a child of the main window and is deleted with it, so the pointer
    // is valid only while m is.
    frmContrast *c = nullptr;
};

namespace {

// A picker that never touches the screen. start() only counts, which leaves the window in its
// picking state until the test emits hovered(), picked(), cancelled() or failed() itself. cancel()
// answers at once with cancelled(), so no event loop has to run.
class TestPicker : public ScreenPicker
{
    Q_OBJECT
public:
    using ScreenPicker::ScreenPicker;
    void start() override { ++starts; }
    void cancel() override { emit cancelled(); }
    int starts = 0;
};

} // namespace

void tst_frmcontrast::init()
{
    // #777777, the grey that shows 4.47:1 on white.
    folder = std::make_unique<RunFolder>("119\r\n119\r\n119\r\n7020\r\n2295\r\n");
    // The folder has to exist first, because the main window comes up with the three 119s in it as
    // its colour.
    m = std::make_unique<frmMain>();
    QVERIFY(m->loaded());
    m->show();
    m->mnuContrast->trigger();
    // Found by object name, after the menu action has opened it. Waiting for it to be exposed lets
    // the tests rely on isVisible() and on mouse clicks.
    c = m->findChild<frmContrast *>(QStringLiteral("frmContrast"));
    QVERIFY(c);
    QVERIFY(QTest::qWaitForWindowExposed(c));
}

void tst_frmcontrast::cleanup()
{
    // The factories set by the tests capture local variables by reference, and those are gone once
    // the test returns. Replacing the factory here keeps a later pick from calling into them.
    screenPicker::setFactory({});
    c = nullptr;
    m.reset();
    folder.reset();
}

// The order must match the list expected in opensFromTheEditMenu(), which is compared entry by
// entry.
QStringList tst_frmcontrast::figures() const
{
    return {c->lblRatio->text(), c->lblAA->text(),       c->lblAALarge->text(),
            c->lblAAA->text(),   c->lblAAALarge->text(), c->lblGraphics->text(),
            c->lblApca->text()};
}

void tst_frmcontrast::opensFromTheEditMenu()
{
    QCOMPARE(c->windowTitle(), QStringLiteral("Huevix 98 - Contrast"));
    QCOMPARE(c->txtBack->text(), QStringLiteral("#FFFFFF"));
    QCOMPARE(c->lblTextCode->text(), QStringLiteral("#777777"));
    QCOMPARE(sampleText(), QColor(0x77, 0x77, 0x77));
    QCOMPARE(sampleBackground(), QColor(Qt::white));
    QCOMPARE(figures(),
             QStringList({"Contrast ratio (WCAG 2): 4.47:1", "AA normal text (4.5:1): Fail",
                          "AA large text (3:1): Pass", "AAA normal text (7:1): Fail",
                          "AAA large text (4.5:1): Fail", "Graphics and controls (3:1): Pass",
                          "APCA Lc 71.1 (a draft measure of WCAG 3)"}));
    // A screen reader hears each figure whole.
    QCOMPARE(c->lblAA->accessibleName(), QStringLiteral("AA normal text (4.5:1): Fail"));
    // Opened again, it is the same window.
    m->mnuContrast->trigger();
    // A second window would also make the findChild() in init() ambiguous.
    QCOMPARE(m->findChildren<frmContrast *>().size(), 1);
}

void tst_frmcontrast::typedBackground_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("status");
    // 21 / 4.478 is about 4.69 and the exact value lies just below it, so the cut figure is 4.68.
    QTest::newRow("black") << "#000000" << QColor(Qt::black) << "Contrast ratio (WCAG 2): 4.68:1"
                           << "Background: #000000";
    QTest::newRow("a CSS function")
        << "rgb(51, 102, 153)" << QColor(0x33, 0x66, 0x99) << "Contrast ratio (WCAG 2): 1.33:1"
        << "Background: rgb(51, 102, 153)";
    // The status repeats what was typed, not the hex code it stands for.
    QTest::newRow("a name") << "black" << QColor(Qt::black) << "Contrast ratio (WCAG 2): 4.68:1"
                            << "Background: black";
    // The background counts as solid black despite its 50%, so the ratio equals the black row's,
    // and the status tells the user so.
    QTest::newRow("with alpha") << "rgb(0 0 0 / 50%)" << QColor(Qt::black)
                                << "Contrast ratio (WCAG 2): 4.68:1"
                                << "Background: rgb(0 0 0 / 50%) \u2014 its alpha is left out";
    QTest::newRow("outside sRGB") << "color(display-p3 0 0 0)" << QColor(Qt::black)
                                  << "Contrast ratio (WCAG 2): 4.68:1"
                                  << "Background: color(display-p3 0 0 0)";
    // A text that is no colour leaves the background as it was.
    QTest::newRow("no colour") << "bogus" << QColor(Qt::white) << "Contrast ratio (WCAG 2): 4.47:1"
                               << "Not a colour code: bogus";
    QTest::newRow("empty") << "" << QColor(Qt::white) << "Contrast ratio (WCAG 2): 4.47:1"
                           << "Type a colour code for the background";
}

void tst_frmcontrast::typedBackground()
{
    QFETCH(QString, typed);
    QFETCH(QColor, background);
    QFETCH(QString, ratio);
    QFETCH(QString, status);
    c->txtBack->selectAll();
    // Deleting first matters for the empty row: with no keys to type, the selected #FFFFFF would
    // otherwise stay in the field. No Return is pressed, so the window has to react to the typing
    // itself.
    QTest::keyClick(c->txtBack, Qt::Key_Delete);
    QTest::keyClicks(c->txtBack, typed);
    // Sample and background label must agree, also when the input was refused and both keep white.
    QCOMPARE(sampleBackground(), background);
    QCOMPARE(c->lblBack->palette().color(QPalette::Window), background);
    QCOMPARE(c->lblRatio->text(), ratio);
    QCOMPARE(c->statusText(), status);
}

void tst_frmcontrast::textFollowsTheMainWindow_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("a slider key") << false;
    QTest::newRow("a typed field") << true;
}

void tst_frmcontrast::textFollowsTheMainWindow()
{
    QFETCH(bool, typed);
    // Checked before the change, so that the Pass further down is known to come from it.
    QCOMPARE(c->lblAA->text(), QStringLiteral("AA normal text (4.5:1): Fail"));
    // Green from 119 to 118: #777677 passes AA on white.
    if (typed) {
        // Selecting all makes the first digit replace 119. The field passes through 1 and 11 on
        // its way to 118, and only the last state is compared.
        m->txtGreen->selectAll();
        QTest::keyClicks(m->txtGreen, QStringLiteral("118"));
    } else {
        m->sldGreen->setFocus();
        QTest::keyClick(m->sldGreen, Qt::Key_Left);
    }
    // Either way in must move the slider, so a typed 118 has to reach it as well.
    QCOMPARE(m->sldGreen->value(), 118);
    QCOMPARE(c->lblTextCode->text(), QStringLiteral("#777677"));
    QCOMPARE(sampleText(), QColor(0x77, 0x76, 0x77));
    QCOMPARE(c->lblRatio->text(), QStringLiteral("Contrast ratio (WCAG 2): 4.52:1"));
    QCOMPARE(c->lblAA->text(), QStringLiteral("AA normal text (4.5:1): Pass"));
    QCOMPARE(c->lblApca->text(), QStringLiteral("APCA Lc 71.4 (a draft measure of WCAG 3)"));
}

void tst_frmcontrast::swapTradesTextAndBackground()
{
    // setText() emits textChanged() but not textEdited(), and the figures have to follow it all
    // the same. Lc is negative because #777777 is the lighter of the two.
    c->txtBack->setText(QStringLiteral("#336699"));
    QCOMPARE(c->lblApca->text(), QStringLiteral("APCA Lc -7.6 (a draft measure of WCAG 3)"));
    QTest::mouseClick(c->cmdSwap, Qt::LeftButton);
    // The main window takes the old background, the background the old text.
    QCOMPARE(m->txtRed->text(), QStringLiteral("51"));
    QCOMPARE(m->sldGreen->value(), 102);
    QCOMPARE(m->sldBlue->value(), 153);
    // Both old colours must be held before either is written, since changing the main window also
    // changes the text colour here. Otherwise both sides would end as #336699 with a ratio of
    // 1.00:1.
    QCOMPARE(c->txtBack->text(), QStringLiteral("#777777"));
    QCOMPARE(sampleText(), QColor(0x33, 0x66, 0x99));
    QCOMPARE(sampleBackground(), QColor(0x77, 0x77, 0x77));
    QCOMPARE(c->lblRatio->text(), QStringLiteral("Contrast ratio (WCAG 2): 1.33:1"));
    QCOMPARE(c->statusText(), QStringLiteral("Swapped: #336699 on #777777"));
    // The ratio is the same either way round; APCA's polarity is not.
    QVERIFY(c->lblApca->text() != QStringLiteral("APCA Lc -7.6 (a draft measure of WCAG 3)"));
}

void tst_frmcontrast::pickIntoTheBackground_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::newRow("picked") << Ending::Pick << "#102030"
                            << "Picked: #102030";
    QTest::newRow("cancelled") << Ending::Cancel << "#FFFFFF"
                               << "Type, paste or pick a background";
    QTest::newRow("failed") << Ending::Fail << "#FFFFFF"
                            << "Type, paste or pick a background";
}

void tst_frmcontrast::pickIntoTheBackground()
{
    QFETCH(Ending, ending);
    QFETCH(QString, code);
    QFETCH(QString, status);
    // The window receives ownership of the picker, so the test only watches it. A QPointer turns
    // null if the picker is deleted, where a raw pointer would dangle.
    QPointer<TestPicker> picker;
    screenPicker::setFactory([&picker](QObject *parent) {
        auto made = std::make_unique<TestPicker>(parent);
        picker = made.get();
        return made;
    });
    // In place before the pick begins, so that the message of a failed one is recorded.
    MessageRecorder messages;
    QTest::mouseClick(c->cmdPick, Qt::LeftButton);
    QVERIFY(picker);
    QCOMPARE(picker->starts, 1);
    QVERIFY(c->picking());
    // The background follows the pointer; the main window's colour stays.
    emit picker->hovered(QColor(0x10, 0x20, 0x30));
    // Hovering is only a preview: cancelling or failing afterwards must bring back #FFFFFF, as the
    // table expects.
    QCOMPARE(sampleBackground(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(m->sldRed->value(), 119);
    switch (ending) {
    case Ending::Pick:
        emit picker->picked(QColor(0x10, 0x20, 0x30));
        break;
    case Ending::Cancel:
        emit picker->cancelled();
        break;
    case Ending::Fail:
        emit picker->failed(QStringLiteral("No picking here."));
        break;
    }
    QVERIFY(!c->picking());
    QCOMPARE(c->txtBack->text(), code);
    QCOMPARE(c->statusText(), status);
    // Only a failure speaks up with a message; a cancelled pick ends quietly.
    QCOMPARE(messages.messages.size(), ending == Ending::Fail ? 1 : 0);
    QCOMPARE(m->txtRed->text(), QStringLiteral("119"));
}

void tst_frmcontrast::onePickAtATime()
{
    // Both windows get their pickers from this one factory, so the count shows whether a refused
    // pick still made one.
    int made = 0;
    screenPicker::setFactory([&made](QObject *parent) {
        ++made;
        return std::make_unique<TestPicker>(parent);
    });
    // Neither window starts a pick while the other one picks.
    m->mnuPick->trigger();
    QVERIFY(m->picking());
    QTest::mouseClick(c->cmdPick, Qt::LeftButton);
    QCOMPARE(made, 1);
    QVERIFY(!c->picking());
    m->cancelPick();

    // The same rule the other way round, once the first pick has been cancelled. The count goes
    // from 1 to 2 for this pick and must stay there. The test ends with it still running, so
    // cleanup() also destroys the windows in the middle of a pick.
    QTest::mouseClick(c->cmdPick, Qt::LeftButton);
    QVERIFY(c->picking());
    m->mnuPick->trigger();
    QCOMPARE(made, 2);
    QVERIFY(!m->picking());
}

void tst_frmcontrast::backgroundStaysWhenClosed()
{
    // Black differs from the starting #FFFFFF, so a window that reset itself on reopening would be
    // noticed.
    c->txtBack->setText(QStringLiteral("#000000"));
    c->txtBack->setFocus();
    QTest::keyClick(c->txtBack, Qt::Key_Escape);
    // Closing must hide the window and not delete it, as c is used again below.
    QVERIFY(!c->isVisible());
    // The main window changes while the window is closed.
    m->setColour(0, 0, 0);
    m->mnuContrast->trigger();
    QVERIFY(c->isVisible());
    QCOMPARE(c->txtBack->text(), QStringLiteral("#000000"));
    // The text colour has to be current on reopening even though it changed while hidden. With the
    // background kept, that makes black on black, hence 1.00:1.
    QCOMPARE(c->lblTextCode->text(), QStringLiteral("#000000"));
    QCOMPARE(c->lblRatio->text(), QStringLiteral("Contrast ratio (WCAG 2): 1.00:1"));
}

void tst_frmcontrast::closesWithTheMainWindow()
{
    QVERIFY(c->isVisible());
    // The contrast window is a window of its own and would otherwise stay on screen alone. Closing
    // must not delete the main window, since m owns it and c lives as long as it does.
    QVERIFY(m->close());
    QVERIFY(!c->isVisible());
}

// Widgets need a QApplication, which this main creates; the guiless one would not do.
QTEST_MAIN(tst_frmcontrast)

#include "tst_frmcontrast.moc"
