/*
 * Qt Test runs the private slots one by one against a real frmMain, with a new folder and a new
 * window for each test function and each of its data rows. A test puts the window in a known
 * state, acts on it by keys, menu actions, clipboard data or drag events, and then compares what
 * the window shows. The helpers collect that state: views() reads one colour row, everything()
 * joins the three rows with the sample and the status line, and expectColour() compares such a
 * snapshot with a whole colour. Tests that send keys call showActive() first, because focus and
 * shortcuts need an active window. Tests about saving close or exit the window and then read the
 * state file back through the run folder.
 */
#include "addresscatcher.h"
#include "app/frmMain.h"
#include "app/settings.h"
#include "app/statefile.h"
#include "options/frmOptions.h"
#include "support.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>

#include <memory>

// The main window driven through its real widgets: every rule of the colour
// model is checked on every view (field, slider, swatch, sample, status line).
class tst_frmmain : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so no
    // row sees the colour or the state file another one left.
    void init();
    void cleanup();

    void startsWithTheInitialValues();
    // Qt Test pairs a slot with its data by the _data suffix. Renaming one of the two without the
    // other leaves the test without its rows.
    void typedTextDrivesTheSlider_data();
    void typedTextDrivesTheSlider();
    void typingIsReadKeyByKey_data();
    void typingIsReadKeyByKey();
    void redFieldTakesNoFourthCharacter();
    void textThatIsNoNumberIsPutRightWhenEditingEnds_data();
    void textThatIsNoNumberIsPutRightWhenEditingEnds();
    void destroyingTheWindowRunsNoneOfItsHandlers();
    void sliderKeysRefreshOnlyTheirRow();
    void draggingShowsEachStepAtOnce();
    void codesUseTheFieldTexts_data();
    void codesUseTheFieldTexts();
    void codesStandInForTextStillBeingTyped();
    void copyAsCopiesEachCssForm_data();
    void copyAsCopiesEachCssForm();
    void copyPutsTheSelectionEvenWhenEmpty();
    void sliderMoveReplacesCopiedStatus();
    void menusCarryTheirCaptionsAndKeys_data();
    void menusCarryTheirCaptionsAndKeys();
    void editMenuHoldsItsItemsInOrder();
    void pasteCodeSetsTheColour_data();
    void pasteCodeSetsTheColour();
    void pasteCodeRefusesWhatIsNoCode_data();
    void pasteCodeRefusesWhatIsNoCode();
    void pasteCodeReadsEachTextForm_data();
    void pasteCodeReadsEachTextForm();
    void codesOutsideSrgbSaySo_data();
    void codesOutsideSrgbSaySo();
    void ctrlVStaysTheFieldsOwnPaste();
    void dropsOfColours_data();
    void dropsOfColours();
    void aDragIsReadOnceAsItEnters();
    void webItemsOpenTheirAddresses();
    void windowKeepsItsSize();
    void closeBoxIsIgnoredWhileOptionsAreOpen();

public:
    // Where a drop lands: the window around the fields, or a field.
    enum class DropOnto { Window, Field };
    // Registering the enum gives it a meta type with named values, which lets it serve as a column
    // of test data and be printed by name in a failure.
    Q_ENUM(DropOnto)
    // How the user leaves a field: editing ends, or the program saves at once.
    enum class Ending { Tab, Exit, CloseBox };
    Q_ENUM(Ending)

private:
    // One colour row as the user sees it: the field's text exactly as it stands, the slider's
    // value and the colour of the swatch. The text is kept as a string because 007 and 7 are the
    // same number but different views.
    struct Views
    {
        QString field;
        int slider;
        QColor swatch;
    };
    Views views(Component c) const;
    // The colour comes from the label's palette and not from painted pixels, so it can be checked
    // without showing the window.
    QColor sampleColour() const { return m->lblSamp->palette().color(QPalette::Window); }
    // Looks the field up by its object name, which lets data rows name a field as text. The result
    // is null when no line edit has that name.
    QLineEdit *field(const QString &name) const { return m->findChild<QLineEdit *>(name); }
    void showActive();
    // The three fields, sliders, swatches, the sample and the status line.
    struct Everything
    {
        QStringList fields;
        QList<int> sliders;
        QList<QColor> swatches;
        QColor sample;
        QString status;
        // The defaulted comparison covers every member, so a view added to the struct is compared
        // without further work. QCOMPARE needs this operator.
        friend bool operator==(const Everything &, const Everything &) = default;
    };
    Everything everything() const;
    void expectColour(int red, int green, int blue, const QString &status);

    // The folder is declared before the window, so the window is also destroyed first if the test
    // object goes away with both still set. cleanup() keeps the same order.
    std::unique_ptr<RunFolder> folder;
    std::unique_ptr<frmMain> m;
};

void tst_frmmain::init()
{
    // The folder has to exist before the window does, since the window's state file is later read
    // back from it.
    folder = std::make_unique<RunFolder>();
    m = std::make_unique<frmMain>();
    // A failure here makes Qt Test skip the test function for this row, so no test runs on a
    // window that did not load.
    QVERIFY(m->loaded());
}

void tst_frmmain::cleanup()
{
    // The options window is a window of its own; one that a failed test left
    // open would outlive its main window.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The cast gives null for other kinds of window, the main window among them, so that one
        // is left for the reset below. topLevelWidgets() returns a list of its own, which a
        // deletion does not change under the loop.
        if (qobject_cast<frmOptions *>(window))
            delete window;
    }
    // The window goes before its folder, so that nothing it still does while being destroyed finds
    // the folder gone.
    m.reset();
    folder.reset();
}

tst_frmmain::Views tst_frmmain::views(Component c) const
{
    // Blue leaves the switch and is returned after it. That way every path returns a value without
    // a default label, and a compiler can still warn when a new component is not handled.
    switch (c) {
    case Component::Red:
        return {m->txtRed->text(), m->sldRed->value(),
                m->lblRed->palette().color(QPalette::Window)};
    case Component::Green:
        return {m->txtGreen->text(), m->sldGreen->value(),
                m->lblGreen->palette().color(QPalette::Window)};
    case Component::Blue:
        break;
    }
    return {m->txtBlue->text(), m->sldBlue->value(), m->lblBlue->palette().color(QPalette::Window)};
}

void tst_frmmain::showActive()
{
    // Showing a window only asks the window system for it; activation comes later through the
    // event loop. Without the wait, setFocus() and the key clicks that follow could come before
    // the window has the keyboard.
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
}

tst_frmmain::Everything tst_frmmain::everything() const
{
    Everything e;
    // The lists are filled in the order red, green, blue, and expectColour() relies on that order
    // when it compares them.
    for (Component c : {Component::Red, Component::Green, Component::Blue}) {
        const Views v = views(c);
        e.fields << v.field;
        e.sliders << v.slider;
        e.swatches << v.swatch;
    }
    e.sample = sampleColour();
    e.status = m->statusLine();
    return e;
}

// Every view shows the colour, as typing its three numbers would have left it.
void tst_frmmain::expectColour(int red, int green, int blue, const QString &status)
{
    // The views are read once, so all the comparisons below are about the same moment.
    const Everything e = everything();
    // The fields must hold plain decimal numbers. A text such as 007 fails here even though its
    // value is right.
    QCOMPARE(e.fields,
             QStringList({QString::number(red), QString::number(green), QString::number(blue)}));
    QCOMPARE(e.sliders, QList<int>({red, green, blue}));
    // A swatch shows its own component alone and the sample mixes all three. For 51, 102, 153 the
    // swatches are (51, 0, 0), (0, 102, 0) and (0, 0, 153), while the sample is (51, 102, 153).
    QCOMPARE(e.swatches,
             QList<QColor>({QColor(red, 0, 0), QColor(0, green, 0), QColor(0, 0, blue)}));
    QCOMPARE(e.sample, QColor(red, green, blue));
    QCOMPARE(e.status, status);
}

void tst_frmmain::startsWithTheInitialValues()
{
    for (Component c : {Component::Red, Component::Green, Component::Blue}) {
        QCOMPARE(views(c).field, QStringLiteral("255"));
        QCOMPARE(views(c).slider, 255);
    }
    QCOMPARE(views(Component::Red).swatch, QColor(255, 0, 0));
    QCOMPARE(views(Component::Green).swatch, QColor(0, 255, 0));
    QCOMPARE(views(Component::Blue).swatch, QColor(0, 0, 255));
    // Just the start of the line is compared, so whatever follows the version may change without
    // breaking this test.
    QVERIFY(m->statusLine().startsWith(QStringLiteral("Huevix 98 v1.3")));
    // The key test below counts on these steps: an arrow key moves a slider by 1 and a page key by
    // 5.
    QCOMPARE(m->sldRed->pageStep(), 5);
    QCOMPARE(m->sldRed->singleStep(), 1);
    QCOMPARE(m->sldRed->tickInterval(), 20);
}

void tst_frmmain::typedTextDrivesTheSlider_data()
{
    QTest::addColumn<QString>("fieldName");
    // The slider's value before the text comes decides whether the text survives. If the number
    // equals that value the slider does not move and the field keeps what was typed; if it
    // differs, the moving slider writes its own number into the field.
    QTest::addColumn<int>("sliderBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("sliderAfter");
    QTest::newRow("300 is cut to 255") << "txtGreen" << 10 << "300"
                                       << "255" << 255;
    QTest::newRow("256 is cut to 255") << "txtGreen" << 10 << "256"
                                       << "255" << 255;
    // With the slider already at 255 no refresh rewrites the field: only the
    // check itself can put 256 right.
    QTest::newRow("256 over a slider at 255 is cut to 255") << "txtGreen" << 255 << "256"
                                                            << "255" << 255;
    QTest::newRow("256 in red over a slider at 255") << "txtRed" << 255 << "256"
                                                     << "255" << 255;
    QTest::newRow("255 stays") << "txtGreen" << 10 << "255"
                               << "255" << 255;
    // The limit applies to the number as written, so 255.4 counts as too large although it would
    // round to 255.
    QTest::newRow("255.4 is over 255") << "txtBlue" << 3 << "255.4"
                                       << "255" << 255;
    // The text means 7 and the slider is already at 7, so nothing refreshes the row and the
    // leading zeros stay. Rows for red keep to three characters, the most that field takes.
    QTest::newRow("007 with the slider at 7 stays") << "txtRed" << 7 << "007"
                                                    << "007" << 7;
    QTest::newRow("12.4 with the slider at 12 stays") << "txtGreen" << 12 << "12.4"
                                                      << "12.4" << 12;
    // Here the slider moves from 200 to 12 and the refresh replaces the typed zeros with the plain
    // number.
    QTest::newRow("0000012 is rewritten as 12") << "txtGreen" << 200 << "0000012"
                                                << "12" << 12;
    // A half goes to the even neighbour: 12.5 gives 12 and, in the next row, 13.5 gives 14.
    // Rounding halves upwards would give 13 for the first.
    QTest::newRow("12.5 rounds to even") << "txtBlue" << 200 << "12.5"
                                         << "12" << 12;
    QTest::newRow("13.5 rounds to even") << "txtBlue" << 200 << "13.5"
                                         << "14" << 14;
    // Five hundred nines are more than a double can hold, so this row makes sure that a number out
    // of range for the conversion also ends at 255.
    QTest::newRow("huge number") << "txtGreen" << 0 << QString(500, u'9') << "255" << 255;
}

void tst_frmmain::typedTextDrivesTheSlider()
{
    QFETCH(QString, fieldName);
    QFETCH(int, sliderBefore);
    QFETCH(QString, text);
    QFETCH(QString, fieldAfter);
    QFETCH(int, sliderAfter);
    const Component c = fieldName == "txtRed"     ? Component::Red
                        : fieldName == "txtGreen" ? Component::Green
                                                  : Component::Blue;
    // The slider's name is the field's with another prefix: mid(3) drops txt from txtGreen, and
    // sld in front makes sldGreen.
    QSlider *slider = m->findChild<QSlider *>(QStringLiteral("sld") + fieldName.mid(3));
    // The slider moves to its starting value even when it holds it already,
    // so that every view shows that value before the text comes.
    slider->setValue(sliderBefore == 0 ? 255 : 0);
    slider->setValue(sliderBefore);
    // setText() emits textChanged but neither textEdited nor editingFinished, so everything
    // checked below has to follow from the change of text alone.
    field(fieldName)->setText(text);

    const Views v = views(c);
    QCOMPARE(v.field, fieldAfter);
    QCOMPARE(v.slider, sliderAfter);
    // The numbers are read from all three sliders, so the sample and the status line are checked
    // against the two untouched rows as well.
    const int r = m->sldRed->value(), g = m->sldGreen->value(), b = m->sldBlue->value();
    QCOMPARE(v.swatch, QColor(c == Component::Red ? r : 0, c == Component::Green ? g : 0,
                              c == Component::Blue ? b : 0));
    QCOMPARE(sampleColour(), QColor(r, g, b));
    QCOMPARE(m->statusLine(), statusText(r, g, b));
}

void tst_frmmain::typingIsReadKeyByKey_data()
{
    QTest::addColumn<int>("sliderBefore");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("sliderAfter");
    // Typed in front of or after the text the refresh left in the field.
    QTest::newRow("zeros before 7") << 7 << "00"
                                    << ""
                                    << "007" << 7;
    // The number stays 12 while .4 is typed, so the slider stands still and the fraction remains
    // in the field.
    QTest::newRow("fraction after 12") << 12 << ""
                                       << ".4"
                                       << "12.4" << 12;
    // The 5 turns 12 into 125, which moves the slider; the refreshed text is the same as the typed
    // one.
    QTest::newRow("digit after 12") << 12 << ""
                                    << "5"
                                    << "125" << 125;
    // The added 0 makes 300, which is over the limit, so field and slider both end at 255.
    QTest::newRow("digit after 30 goes over") << 30 << ""
                                              << "0"
                                              << "255" << 255;
}

void tst_frmmain::typingIsReadKeyByKey()
{
    QFETCH(int, sliderBefore);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, fieldAfter);
    QFETCH(int, sliderAfter);
    showActive();
    // Moving the slider writes its number into the field, and that is the text the keys below add
    // to.
    m->sldGreen->setValue(sliderBefore);
    m->txtGreen->setFocus();
    // Home and End place the cursor and also drop any selection, so the keys are added to the text
    // and do not replace it. An empty prefix or suffix sends no keys.
    QTest::keyClick(m->txtGreen, Qt::Key_Home);
    QTest::keyClicks(m->txtGreen, prefix);
    QTest::keyClick(m->txtGreen, Qt::Key_End);
    QTest::keyClicks(m->txtGreen, suffix);
    QCOMPARE(m->txtGreen->text(), fieldAfter);
    QCOMPARE(m->sldGreen->value(), sliderAfter);
    QCOMPARE(m->statusLine(), statusText(255, sliderAfter, 255));
}

void tst_frmmain::redFieldTakesNoFourthCharacter()
{
    showActive();
    m->txtRed->setFocus();
    // With the old 255 selected the first key replaces it. Without this the field would be full
    // and take no key at all.
    m->txtRed->selectAll();
    // The keys pass through 1, 12 and 123; the 4 finds the field full and is dropped, so the
    // number is never over the limit.
    QTest::keyClicks(m->txtRed, QStringLiteral("1234"));
    QCOMPARE(m->txtRed->text(), QStringLiteral("123"));
    QCOMPARE(m->sldRed->value(), 123);
    // Green and blue have no limit.
    m->txtGreen->setFocus();
    m->txtGreen->selectAll();
    // The first 0 moves the slider from 255 to 0 and the next four change nothing. The 1 moves it
    // to 1 and the field is rewritten as 1, so the 2 then makes 12.
    QTest::keyClicks(m->txtGreen, QStringLiteral("0000012"));
    QCOMPARE(m->sldGreen->value(), 12);
    // Each key is read at once: "000001" already moved the slider to 1.
    QCOMPARE(m->txtGreen->text(), QStringLiteral("12"));
}

void tst_frmmain::textThatIsNoNumberIsPutRightWhenEditingEnds_data()
{
    QTest::addColumn<QString>("typed");
    // Pasted text reaches the field in one change, whereas typed text is read after every key.
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("emptied") << "" << false << Ending::Tab;
    QTest::newRow("letters") << "abc" << false << Ending::Tab;
    QTest::newRow("minus") << "-5" << false << Ending::Tab;
    QTest::newRow("exponent") << "1e2" << false << Ending::Tab;
    QTest::newRow("decimal comma") << "4,5" << false << Ending::Tab;
    QTest::newRow("pasted junk") << QString::fromUtf8("\u00e9{}\\\u0661\u0000") << true
                                 << Ending::Tab;
    QTest::newRow("pasted long junk") << QString(200000, u'x') << true << Ending::Tab;
    // Exit and the close box save while the field still has the focus, so
    // editing has not ended yet; the saved file must still load.
    QTest::newRow("emptied, then File > Exit") << "" << false << Ending::Exit;
    QTest::newRow("letters, then File > Exit") << "abc" << false << Ending::Exit;
    QTest::newRow("letters, then the close box") << "abc" << false << Ending::CloseBox;
    QTest::newRow("minus, then the close box") << "-5" << false << Ending::CloseBox;
}

void tst_frmmain::textThatIsNoNumberIsPutRightWhenEditingEnds()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    showActive();
    // The slider starts at 40 and not at the initial 255, so a field put right from a start value
    // would be noticed.
    m->sldBlue->setValue(40);
    m->txtBlue->setFocus();
    m->txtBlue->selectAll();
    // Delete removes the selected number. For the emptied rows this is the whole input, since the
    // typed text that follows is empty.
    QTest::keyClick(m->txtBlue, Qt::Key_Delete);
    if (pasted) {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(m->txtBlue, Qt::Key_V, Qt::ControlModifier);
        // Makes sure the paste arrived; otherwise the row would only repeat the case of an emptied
        // field.
        QVERIFY(!m->txtBlue->text().isEmpty());
    } else {
        QTest::keyClicks(m->txtBlue, typed);
    }
    // The exact value is left open, because half-typed text can be a number: 1e2 passes through 1
    // and 4,5 through 4, and either moves the slider away from 40. What must hold is the range.
    QVERIFY(m->sldBlue->value() >= 0 && m->sldBlue->value() <= 255);

    QFETCH(Ending, ending);
    switch (ending) {
    case Ending::Tab:
        // Tab takes the focus away, and a line edit ends its editing when it loses the focus.
        QTest::keyClick(m->txtBlue, Qt::Key_Tab);
        break;
    case Ending::Exit:
        // Triggering the action runs Exit directly and leaves the focus in the field, so the
        // unfinished text is still there when the window saves.
        m->mnuExit->trigger();
        break;
    case Ending::CloseBox:
        QVERIFY(m->close());
        break;
    }
    // The slider is read after the ending and taken as the truth: the field, the saved file, the
    // swatch and the status line all have to agree with it.
    const int blue = m->sldBlue->value();
    if (ending != Ending::Tab) {
        // The file must parse and must hold the slider's number and not the letters left in the
        // field. On failure its content is shown in the message, with line breaks folded to
        // blanks.
        const QByteArray file = folder->read(stateFileName);
        const std::optional<SavedState> saved = parseState(file);
        QVERIFY2(saved, file.simplified().constData());
        QCOMPARE(saved->blue, QString::number(blue));
    }
    QCOMPARE(m->txtBlue->text(), QString::number(blue));
    QCOMPARE(views(Component::Blue).swatch, QColor(0, 0, blue));
    QCOMPARE(sampleColour(), QColor(255, 255, blue));
    QCOMPARE(m->statusLine(), statusText(255, 255, blue));
}

// Qt closes a window that is still shown in ~QWidget, after frmMain is gone,
// and the field with the focus ends its editing there. Putting its text right
// then would be frmMain's code running on a half-destroyed window.
void tst_frmmain::destroyingTheWindowRunsNoneOfItsHandlers()
{
    showActive();
    m->txtBlue->setFocus();
    m->txtBlue->selectAll();
    QTest::keyClicks(m->txtBlue, QStringLiteral("abc"));
    // The spy is made after the typing, so the changes caused by the keys are not counted. It
    // outlives the field, whose destruction merely ends the connection, and its count can still be
    // read after the reset.
    QSignalSpy rewritten(m->txtBlue, &QLineEdit::textChanged);
    m.reset();
    QCOMPARE(rewritten.count(), 0);
}

void tst_frmmain::sliderKeysRefreshOnlyTheirRow()
{
    showActive();
    m->sldRed->setFocus();
    // Left takes one single step, 255 to 254, and Page Down then one page step of 5, 254 to 249.
    QTest::keyClick(m->sldRed, Qt::Key_Left);
    QCOMPARE(m->sldRed->value(), 254);
    QTest::keyClick(m->sldRed, Qt::Key_PageDown);
    QCOMPARE(m->sldRed->value(), 249);
    QCOMPARE(m->txtRed->text(), QStringLiteral("249"));
    QCOMPARE(views(Component::Red).swatch, QColor(249, 0, 0));
    // The hexadecimal number holds blue, green and red from left to right after a leading 00. 249
    // is F9, so the red part ends the code.
    QCOMPARE(m->statusLine(), QStringLiteral("RGB:249 255 255 0x00FFFFF9"));
    QCOMPARE(sampleColour(), QColor(249, 255, 255));
    // The other rows keep what they show.
    QCOMPARE(views(Component::Green).swatch, QColor(0, 255, 0));
}

void tst_frmmain::draggingShowsEachStepAtOnce()
{
    m->sldRed->setValue(255);
    m->sldGreen->setValue(0);
    // While the thumb is dragged, the views must already show the step the
    // thumb is at when the slider reports the move.
    QString statusAtMove;
    // Slots run in the order they were connected, so this lambda comes after any that the window
    // connected to the same signal while it was being made. It therefore records the status line
    // as the window left it for this step.
    connect(m->sldBlue, &QSlider::sliderMoved, this, [&] { statusAtMove = m->statusLine(); });
    // sliderMoved is emitted only while the slider counts as held down, so this stands in for
    // pressing the thumb with the mouse.
    m->sldBlue->setSliderDown(true);
    m->sldBlue->setSliderPosition(16);
    // Blue 16 is 10 in hexadecimal and stands in front of green 00 and red FF.
    QCOMPARE(statusAtMove, QStringLiteral("RGB:255 0 16 0x001000FF"));
    m->sldBlue->setSliderDown(false);

    QCOMPARE(m->sldBlue->value(), 16);
    QCOMPARE(m->txtBlue->text(), QStringLiteral("16"));
    QCOMPARE(views(Component::Blue).swatch, QColor(0, 0, 16));
    QCOMPARE(sampleColour(), QColor(255, 0, 16));
    QCOMPARE(m->statusLine(), QStringLiteral("RGB:255 0 16 0x001000FF"));
}

void tst_frmmain::codesUseTheFieldTexts_data()
{
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");
    // The key is pressed together with Ctrl: H copies the hex code, T the HTML code and G the RGB
    // code.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("code");
    // The hex code runs blue, green, red, so 255, 0, 10 becomes 0A, 00, FF. The HTML code in the
    // next row has the same numbers the other way round, as FF, 00, 0A.
    QTest::newRow("hex of 255 0 10") << "255"
                                     << "0"
                                     << "10" << int(Qt::Key_H) << "0x0A00FF";
    QTest::newRow("html of 255 0 10") << "255"
                                      << "0"
                                      << "10" << int(Qt::Key_T) << "#FF000A";
    // The RGB code takes the field's text letter for letter, zeros included, whereas the HTML code
    // in the next row reads it as the number 7 and writes 07.
    QTest::newRow("rgb keeps 007") << "007"
                                   << "0"
                                   << "0" << int(Qt::Key_G) << "RGB(007, 0, 0)";
    QTest::newRow("html reads 007") << "007"
                                    << "0"
                                    << "0" << int(Qt::Key_T) << "#070000";
    QTest::newRow("black") << "0"
                           << "0"
                           << "0" << int(Qt::Key_H) << "0x000000";
    QTest::newRow("white") << "255"
                           << "255"
                           << "255" << int(Qt::Key_T) << "#FFFFFF";
}

void tst_frmmain::codesUseTheFieldTexts()
{
    QFETCH(QString, red);
    QFETCH(QString, green);
    QFETCH(QString, blue);
    QFETCH(int, key);
    QFETCH(QString, code);
    showActive();
    // The slider first, so that a text like 007 stays in the field.
    m->sldRed->setValue(wholeComponent(readComponentNumber(red).value()));
    m->txtRed->setText(red);
    m->txtGreen->setText(green);
    m->txtBlue->setText(blue);
    // Checks the setup: if the field had been rewritten as 7, the rows with 007 would no longer
    // test what they name.
    QCOMPARE(m->txtRed->text(), red);
    m->txtRed->setFocus();
    // A known text is put on the clipboard first, so a shortcut that does nothing cannot pass with
    // the code an earlier row left there.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The key goes to the field that has the focus, so this also checks that the line edit lets
    // the menu's shortcut through.
    QTest::keyClick(m->txtRed, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), code);
    QCOMPARE(m->statusLine(), QStringLiteral("Copied: ") + code);
}

void tst_frmmain::codesStandInForTextStillBeingTyped()
{
    m->sldGreen->setValue(128);
    // An empty field has no number, so the codes take the slider's 128, which is 80 in the HTML
    // code. The window is not shown and the actions are triggered directly, so no change of focus
    // ends the editing first.
    m->txtGreen->setText(QString());
    m->mnuCRGB->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("RGB(255, 128, 255)"));
    m->mnuHTML->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#FF80FF"));
}

void tst_frmmain::copyAsCopiesEachCssForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<CodeFormat>("format");
    // Every format of the table but the three the menu has of old, in its order.
    const std::pair<const char *, const char *> items[] = {
        {"mnuCopyAsCss", "&CSS Code"},     {"mnuCopyAsHsl", "H&SL Code"},
        {"mnuCopyAsHwb", "H&WB Code"},     {"mnuCopyAsOklch", "&OKLCH Code"},
        {"mnuCopyAsOklab", "O&KLab Code"}, {"mnuCopyAsLab", "&Lab Code"},
        {"mnuCopyAsLch", "LC&H Code"},
    };
    // A format added to the table without an entry here makes the sizes differ, and the test fails
    // before any row is made. The 3 stands for the formats at the front of the table that have
    // menu items of their own.
    QCOMPARE(std::size(items) + 3, std::size(codeFormatNames));
    // Item i belongs to table entry i + 3, so the list above has to keep the table's order. A
    // swapped pair would expect the wrong code from both items.
    for (std::size_t i = 0; i < std::size(items); ++i) {
        QTest::newRow(items[i].first)
            << items[i].first << items[i].second << codeFormatNames[i + 3].format;
    }
}

void tst_frmmain::copyAsCopiesEachCssForm()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(CodeFormat, format);
    // The search starts at the submenu and not at the window, so an action of that name elsewhere
    // would not be found.
    auto *action = m->mnuCopyAs->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), QKeySequence());
    QCOMPARE(m->mnuCopyAs->title(), QStringLiteral("Copy &As"));

    m->sldRed->setValue(255);
    m->sldGreen->setValue(128);
    m->sldBlue->setValue(0);
    // A field still being typed in stands for its slider, as for the other codes.
    m->txtBlue->setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    action->trigger();
    // The expected code comes from colourCode() itself. The test therefore shows that the item is
    // tied to the right format and numbers, and leaves the arithmetic of the formats aside.
    const QString code = colourCode(format, 255, 128, 0);
    QCOMPARE(QApplication::clipboard()->text(), code);
    QCOMPARE(m->statusLine(), QStringLiteral("Copied: ") + code);
}

void tst_frmmain::copyPutsTheSelectionEvenWhenEmpty()
{
    showActive();
    QClipboard *clipboard = QApplication::clipboard();
    m->txtGreen->setText(QStringLiteral("123"));
    m->txtGreen->setFocus();
    // The arguments are a start and a length: two characters from position 1 of 123 give 23.
    m->txtGreen->setSelection(1, 2);
    QTest::keyClick(m->txtGreen, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("23"));

    // A line edit claims Ctrl+C even with nothing selected; the menu's Copy
    // must still run and leave empty text.
    m->txtGreen->deselect();
    clipboard->setText(QStringLiteral("stale"));
    // Copy, unlike the code items, reports nothing, so the status line has to be the same after
    // the key as it was before.
    const QString status = m->statusLine();
    QTest::keyClick(m->txtGreen, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString());
    QCOMPARE(m->statusLine(), status);

    // A slider has no text to copy.
    m->sldRed->setFocus();
    clipboard->setText(QStringLiteral("stale"));
    QTest::keyClick(m->sldRed, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString());
}

void tst_frmmain::sliderMoveReplacesCopiedStatus()
{
    // This leaves a Copied message on the status line, which the next move of a slider has to
    // replace with the colour. Green 100 is 64 in hexadecimal.
    m->mnuHex->trigger();
    QVERIFY(m->statusLine().startsWith(QStringLiteral("Copied: ")));
    m->sldGreen->setValue(100);
    QCOMPARE(m->statusLine(), QStringLiteral("RGB:255 100 255 0x00FF64FF"));
}

void tst_frmmain::menusCarryTheirCaptionsAndKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // A default-made key sequence means that the item has no shortcut, and the comparison then
    // fails if one is added.
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("mnuOption") << "mnuOption"
                               << "Show Options" << QKeySequence("Ctrl+O");
    QTest::newRow("mnuExit") << "mnuExit"
                             << "E&xit" << QKeySequence("Ctrl+Q");
    QTest::newRow("mnuCopy") << "mnuCopy"
                             << "C&opy" << QKeySequence("Ctrl+C");
    QTest::newRow("mnuCRGB") << "mnuCRGB"
                             << "&Copy RGB Code" << QKeySequence("Ctrl+G");
    QTest::newRow("mnuHex") << "mnuHex"
                            << "Copy &Hex Code" << QKeySequence("Ctrl+H");
    QTest::newRow("mnuHTML") << "mnuHTML"
                             << "Copy &HTMLCode" << QKeySequence("Ctrl+T");
    QTest::newRow("mnuPaste") << "mnuPaste"
                              << "&Paste Code" << QKeySequence("Ctrl+Shift+V");
    QTest::newRow("mnuPick") << "mnuPick"
                             << "Pick from &Screen" << QKeySequence("Ctrl+P");
    QTest::newRow("mnuContrast") << "mnuContrast"
                                 << "Co&ntrast..." << QKeySequence();
    QTest::newRow("mnuRead") << "mnuRead"
                             << "Readme" << QKeySequence("F1");
    QTest::newRow("mnuHP") << "mnuHP"
                           << "Huevix Homepage" << QKeySequence();
    QTest::newRow("mnuMV") << "mnuMV"
                           << "Marvane Homepage" << QKeySequence();
    QTest::newRow("mnuDV") << "mnuDV"
                           << "Dorvis' Homepage" << QKeySequence();
    QTest::newRow("mnuConfigINI") << "mnuConfigINI"
                                  << "Check Config.INI..." << QKeySequence();
    QTest::newRow("mnuAbout") << "mnuAbout"
                              << "About Huevix 98..." << QKeySequence();
}

void tst_frmmain::menusCarryTheirCaptionsAndKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    // The search goes through all descendants of the window by object name, so the test does not
    // depend on which menu holds the item.
    auto *action = m->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QStringList titles;
    for (QAction *menu : m->menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Help"}));
}

void tst_frmmain::editMenuHoldsItsItemsInOrder()
{
    // The four items of old, then a separator, Copy As, Paste Code, Pick
    // from Screen and Contrast...
    QStringList names;
    // A separator has no name and is written as a dash. An entry that opens a submenu is named
    // after that menu, because the object name sits on the menu and not on the action that stands
    // for it.
    for (QAction *action : m->mnuEdit->actions()) {
        names << (action->isSeparator() ? QStringLiteral("-")
                  : action->menu()      ? action->menu()->objectName()
                                        : action->objectName());
    }
    QCOMPARE(names, QStringList({"mnuCopy", "mnuCRGB", "mnuHex", "mnuHTML", "-", "mnuCopyAs",
                                 "mnuPaste", "mnuPick", "mnuContrast"}));
    QStringList forms;
    for (QAction *action : m->mnuCopyAs->actions())
        forms << action->objectName();
    // This is the same order as in copyAsCopiesEachCssForm_data(), so a new form needs an entry in
    // both places.
    QCOMPARE(forms, QStringList({"mnuCopyAsCss", "mnuCopyAsHsl", "mnuCopyAsHwb", "mnuCopyAsOklch",
                                 "mnuCopyAsOklab", "mnuCopyAsLab", "mnuCopyAsLch"}));
}

void tst_frmmain::pasteCodeSetsTheColour_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("status");
    // Read as blue, green, red, the pairs 00, 80 and FF give red 255, green 128 and blue 0. The
    // status names the order because the digits alone do not show it.
    QTest::newRow("hex code") << "0x0080FF" << 255 << 128 << 0
                              << "Pasted: 0x0080FF (blue, green, red)";
    QTest::newRow("HTML code") << "#336699" << 51 << 102 << 153 << "Pasted: #336699";
    QTest::newRow("RGB code") << "RGB(7, 0, 200)" << 7 << 0 << 200 << "Pasted: RGB(7, 0, 200)";
    // The blanks, quotes, semicolon and line break around the word are dropped, and the status
    // shows the bare name.
    QTest::newRow("a name in quotes") << " 'orange';\n" << 255 << 165 << 0 << "Pasted: orange";
    // Of the four pairs the first three are red, green and blue. The last is the alpha, which the
    // status names but which does not change the colour.
    QTest::newRow("CSS alpha last")
        << "#FF800080" << 255 << 128 << 0 << "Pasted: #FF800080 (red, green, blue, alpha)";
    QTest::newRow("rgb on two lines") << "rgb(1,\n2,\n3)" << 1 << 2 << 3 << "Pasted: rgb(1, 2, 3)";
    QTest::newRow("VB") << "&H00FF00&" << 0 << 255 << 0 << "Pasted: &H00FF00& (blue, green, red)";
    // Only a change moves a slider; the red row keeps what it shows.
    QTest::newRow("red as it was") << "255 0 0" << 255 << 0 << 0 << "Pasted: 255 0 0";
}

void tst_frmmain::pasteCodeSetsTheColour()
{
    QFETCH(QString, clipboard);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, status);
    showActive();
    // A field still being typed in takes the pasted number too.
    m->txtGreen->setFocus();
    m->txtGreen->setText(QStringLiteral("4"));
    QApplication::clipboard()->setText(clipboard);
    // With Shift the key belongs to the menu's Paste Code. Ctrl+V without it is left to the field,
    // as ctrlVStaysTheFieldsOwnPaste() checks.
    QTest::keyClick(m->txtGreen, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    expectColour(red, green, blue, status);

    // What Edit copies now is the pasted colour.
    m->mnuHTML->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             htmlCode(QString::number(red), QString::number(green), QString::number(blue)));
}

void tst_frmmain::pasteCodeRefusesWhatIsNoCode_data()
{
    // A null string means that no text is put on the clipboard, while an empty one is put there as
    // a text of no length. The two have different messages, so QString() and "" are not
    // interchangeable in these rows.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("otherFormat");
    QTest::addColumn<QString>("status");
    QTest::newRow("empty clipboard")
        << QString() << QByteArray() << "Not pasted: the clipboard is empty";
    QTest::newRow("an empty text")
        << "" << QByteArray() << "Not pasted: the clipboard's text is empty";
    QTest::newRow("only blanks") << " \n\t " << QByteArray()
                                 << "Not pasted: the clipboard's text is only blanks";
    QTest::newRow("a word") << "hello" << QByteArray() << "Not a colour code: hello";
    QTest::newRow("red over 255") << "256 0 0" << QByteArray() << "Not a colour code: 256 0 0";
    QTest::newRow("rgb angle") << "rgb(10deg, 0, 0)" << QByteArray()
                               << "Not a colour code: rgb(10deg, 0, 0)";
    QTest::newRow("#12345") << "#12345" << QByteArray() << "Not a colour code: #12345";
    QTest::newRow("0x1000000") << "0x1000000" << QByteArray() << "Not a colour code: 0x1000000";
    // Line break and tab are shown as visible signs, which keeps the message on one line.
    QTest::newRow("lines") << "one\ntwo\tthree" << QByteArray()
                           << QString::fromUtf8("Not a colour code: one\u21B5two\u21E5three");
    // The message quotes the first 40 characters and adds three dots: the 8 of the code with its
    // blank, then 32 of the x. The size makes sure that a huge clipboard is refused like any other
    // text.
    QTest::newRow("megabytes") << "#FF8000 " + QString(8 * 1024 * 1024, u'x') << QByteArray()
                               << "Not a colour code: #FF8000 " + QString(32, u'x') + "...";
    QTest::newRow("markup") << "<b>red</b>" << QByteArray() << "Not a colour code: <b>red</b>";
    QTest::newRow("an image, no text") << QString() << QByteArray("image/png")
                                       << "Not pasted: the clipboard holds an image, no text";
    QTest::newRow("other data, no text") << QString() << QByteArray("application/x-color")
                                         << "Not pasted: the clipboard holds no text";
}

void tst_frmmain::pasteCodeRefusesWhatIsNoCode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, otherFormat);
    QFETCH(QString, status);
    m->sldRed->setValue(10);
    m->sldGreen->setValue(20);
    m->sldBlue->setValue(30);
    // A text the field holds as typed stays as it is.
    m->txtRed->setText(QStringLiteral("010"));
    Everything before = everything();
    // The data is made with new because the clipboard takes ownership of it in setMimeData().
    auto *data = new QMimeData;
    if (!text.isNull())
        data->setText(text);
    if (!otherFormat.isEmpty())
        data->setData(QString::fromLatin1(otherFormat), QByteArray("\x89PNG"));
    QApplication::clipboard()->setMimeData(data);
    m->mnuPaste->trigger();
    // The snapshot is changed in its status alone, so the comparison demands the new message and
    // at the same time that no field, slider, swatch or sample has moved.
    before.status = status;
    QCOMPARE(everything(), before);
    QCOMPARE(m->txtRed->text(), QStringLiteral("010"));
    // Shown as it is, not as markup: a screen reader hears the tags too.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(
        m->Status->findChild<QLabel *>(QStringLiteral("StatusText")));
    QCOMPARE(face->text(QAccessible::Name), status);
}

void tst_frmmain::pasteCodeReadsEachTextForm_data()
{
    QTest::addColumn<QString>("form");
    // As Wayland programs' text often comes through XWayland, and as
    // Wayland itself offers it.
    QTest::newRow("UTF-8 named") << "text/plain;charset=utf-8";
    QTest::newRow("plain") << "text/plain";
}

void tst_frmmain::pasteCodeReadsEachTextForm()
{
    QFETCH(QString, form);
    auto *data = new QMimeData;
    // setData() offers the text under this one format, whereas setText() would leave the choice of
    // format to Qt.
    data->setData(form, QByteArray("rgb(51 102 153)"));
    QApplication::clipboard()->setMimeData(data);
    m->mnuPaste->trigger();
    expectColour(51, 102, 153, QStringLiteral("Pasted: rgb(51 102 153)"));
}

void tst_frmmain::codesOutsideSrgbSaySo_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("said");
    // The suffix is added for colours that sRGB cannot show. The last row has none, which checks
    // that an ordinary colour is not marked by mistake.
    const QString outside = QStringLiteral(" \u2014 outside sRGB, nearest shown");
    QTest::newRow("display-p3 red") << "color(display-p3 1 0 0)"
                                    << "color(display-p3 1 0 0)" + outside;
    QTest::newRow("lab beyond sRGB") << "lab(50 150 0)"
                                     << "lab(50 150 0)" + outside;
    QTest::newRow("inside sRGB") << "rgb(51 102 153)"
                                 << "rgb(51 102 153)";
}

void tst_frmmain::codesOutsideSrgbSaySo()
{
    QFETCH(QString, code);
    QFETCH(QString, said);
    // The expected numbers come from the reader itself. What is tested is that pasting, dropping
    // and starting all show this result and word it correctly, not the conversion as such.
    const std::optional<ReadCode> read = readColourCode(code);
    QVERIFY(read);
    QApplication::clipboard()->setText(code);
    m->mnuPaste->trigger();
    expectColour(read->red, read->green, read->blue, QStringLiteral("Pasted: ") + said);

    // This data can live on the stack: a drag event only points to it and, unlike the clipboard,
    // does not take it over.
    QMimeData data;
    data.setText(code);
    // The event is sent to the window, so the middle of the sample has to be given in the window's
    // coordinates.
    const QPoint at = m->lblSamp->mapTo(m.get(), m->lblSamp->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.get(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.get(), &drop);
    // The paste already set this colour, so the changed first word of the status is what shows
    // that the drop was handled.
    expectColour(read->red, read->green, read->blue, QStringLiteral("Dropped: ") + said);

    // As --colour gives it: the colour spelled out as at every start, but a
    // colour other than its code's says so.
    frmMain started;
    started.startWithColour(*read);
    QCOMPARE(started.statusLine(), read->outsideSrgb
                                       ? QStringLiteral("Started with: ") + said
                                       : statusText(read->red, read->green, read->blue));
}

void tst_frmmain::ctrlVStaysTheFieldsOwnPaste()
{
    showActive();
    // The pasted text is no number, so neither the slider nor the status line may react, and the
    // field keeps the text until its editing ends.
    const QString status = m->statusLine();
    QApplication::clipboard()->setText(QStringLiteral("#000000"));
    m->txtGreen->setFocus();
    m->txtGreen->selectAll();
    QTest::keyClick(m->txtGreen, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m->txtGreen->text(), QStringLiteral("#000000"));
    QCOMPARE(m->sldGreen->value(), 255);
    QCOMPARE(m->statusLine(), status);
}

void tst_frmmain::dropsOfColours_data()
{
    QTest::addColumn<DropOnto>("onto");
    // An invalid variant means that the drag offers no colour, and a null text that it offers no
    // text. Refused rows leave the colour and status at their defaults, because the test returns
    // before it uses them.
    QTest::addColumn<QVariant>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::DropActions>("actions");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QString>("status");
    const QVariant none;
    // Two actions are offered so that the test can see the window choose the copy itself.
    const Qt::DropActions copy = Qt::CopyAction | Qt::MoveAction;
    const QColor steel(51, 102, 153);
    QTest::newRow("colour onto the window") << DropOnto::Window << QVariant(steel) << QString()
                                            << copy << true << steel << "Dropped: #336699";
    QTest::newRow("colour and its text") << DropOnto::Window << QVariant(steel) << "#336699" << copy
                                         << true << steel << "Dropped: #336699";
    // Read as blue, green, red, 99, 66 and 33 give red 51, green 102 and blue 153, the same colour
    // as in the other accepted rows.
    QTest::newRow("code text onto the window")
        << DropOnto::Window << none << "0x996633" << copy << true << steel
        << "Dropped: 0x996633 (blue, green, red)";
    QTest::newRow("colour onto a field") << DropOnto::Field << QVariant(steel) << QString() << copy
                                         << true << steel << "Dropped: #336699";
    QTest::newRow("code text onto a field") << DropOnto::Field << none << "rgb(51 102 153)" << copy
                                            << true << steel << "Dropped: rgb(51 102 153)";
    QTest::newRow("other text onto the window")
        << DropOnto::Window << none << "hello" << copy << false << QColor() << QString();
    QTest::newRow("no colour, no text onto the window")
        << DropOnto::Window << none << QString() << copy << false << QColor() << QString();
    // The colour itself is good, but a copy is the one action the window takes, so the drag is
    // refused from the start.
    QTest::newRow("a colour that can only be moved")
        << DropOnto::Window << QVariant(steel) << QString() << Qt::DropActions(Qt::MoveAction)
        << false << QColor() << QString();
}

void tst_frmmain::dropsOfColours()
{
    QFETCH(DropOnto, onto);
    QFETCH(QVariant, colour);
    QFETCH(QString, text);
    QFETCH(Qt::DropActions, actions);
    QFETCH(bool, taken);
    QFETCH(QColor, expected);
    QFETCH(QString, status);
    showActive();
    m->sldRed->setValue(10);
    // Taken after red has moved to 10, so a refused drag has to leave exactly this state behind.
    const Everything before = everything();
    QMimeData data;
    if (colour.isValid())
        data.setColorData(colour);
    if (!text.isNull())
        data.setText(text);
    // The events as the window system's drag delivers them to the widget
    // under the pointer: the sample and the boxes take no drops themselves,
    // so a drop there reaches the window.
    QWidget *target = onto == DropOnto::Field ? static_cast<QWidget *>(m->txtGreen) : m.get();
    // The position is in the coordinates of the widget that gets the event: the field's own for a
    // field, and the window's for the sample.
    const QPoint at = onto == DropOnto::Field
                          ? m->txtGreen->rect().center()
                          : m->lblSamp->mapTo(m.get(), m->lblSamp->rect().center());
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // The flag is cleared before sending, so isAccepted() afterwards tells what the receiver
    // decided and not how the event was made.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    // The answer has to be the same while the pointer moves as on entering, since a drag system
    // goes by the latest answer.
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(target, &move);
    QCOMPARE(move.isAccepted(), taken);
    if (!taken) {
        // A refused drag gets no drop event, and even the status line has to be as it was.
        QCOMPARE(everything(), before);
        return;
    }
    // Both copy and move were offered. Taking the move would tell the dragging program to remove
    // its own colour.
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    expectColour(expected.red(), expected.green(), expected.blue(), status);
}

namespace {
// What a dragging program offers over X11: every read asks it again. This one
// answers only so many times, as a slow program may no longer answer in time
// when the button is let go.
class AnsweringMimeData : public QMimeData
{
public:
    AnsweringMimeData(const QColor &colour, int answers) : m_colour(colour), m_answers(answers) {}
    // QMimeData finds out whether a colour is there by asking for this format, so the object
    // passes for a colour drag without any stored data.
    QStringList formats() const override { return {QStringLiteral("application/x-color")}; }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }
    // Counts requests for the colour, those left unanswered included. It is mutable because
    // retrieveData() is const.
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        Q_UNUSED(type);
        // Requests for other formats get nothing and are not counted, so a look for text does not
        // use up an answer.
        if (format != QLatin1String("application/x-color"))
            return {};
        ++reads;
        // With one answer the first read gives the colour and the second an invalid value, as from
        // a program that has stopped replying.
        return reads <= m_answers ? QVariant(m_colour) : QVariant();
    }

private:
    QColor m_colour;
    int m_answers;
};
} // namespace

void tst_frmmain::aDragIsReadOnceAsItEnters()
{
    showActive();
    const QPoint at = m->lblSamp->mapTo(m.get(), m->lblSamp->rect().center());
    const Qt::DropActions copy = Qt::CopyAction;
    // Clears the accepted flag, delivers the event to the window and returns the window's own
    // decision.
    auto send = [&](QEvent &event) {
        event.ignore();
        QApplication::sendEvent(m.get(), &event);
        return event.isAccepted();
    };

    // The single answer is used up when the drag enters, so the moves and the drop can succeed
    // only with a colour kept from that moment.
    AnsweringMimeData steel(QColor(51, 102, 153), 1);
    QDragEnterEvent enter(at, copy, &steel, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(send(enter));
    for (int i = 0; i < 3; ++i) {
        QDragMoveEvent move(at, copy, &steel, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(send(move));
    }
    QDropEvent drop(at, copy, &steel, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(send(drop));
    // The drop alone would not show a needless second read that came back empty and was ignored;
    // the count does.
    QCOMPARE(steel.reads, 1);
    expectColour(51, 102, 153, QStringLiteral("Dropped: #336699"));

    // The next drag is read anew, also after one that left without a drop.
    AnsweringMimeData red(QColor(200, 0, 0), 1);
    QDragEnterEvent redEnter(at, copy, &red, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(send(redEnter));
    // The leave event is sent without the lambda, since its acceptance carries no meaning here.
    QDragLeaveEvent leave;
    QApplication::sendEvent(m.get(), &leave);
    AnsweringMimeData green(QColor(0, 200, 0), 1);
    QDragEnterEvent greenEnter(at, copy, &green, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(send(greenEnter));
    QDropEvent greenDrop(at, copy, &green, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(send(greenDrop));
    // Green 200 is C8. If the window had kept the colour of the drag that left, red would be shown
    // here.
    expectColour(0, 200, 0, QStringLiteral("Dropped: #00C800"));
}

void tst_frmmain::webItemsOpenTheirAddresses()
{
    // The catcher has to be there before the first item is triggered, as its list is what the test
    // compares.
    AddressCatcher catcher;
    m->mnuHP->trigger();
    m->mnuMV->trigger();
    m->mnuDV->trigger();
    // The order of the list is the order of the triggers. The first two items share one address,
    // so it is expected twice.
    QCOMPARE(catcher.opened, QStringList({settings::makerAddress, settings::makerAddress,
                                          settings::authorHomePage}));
}

void tst_frmmain::windowKeepsItsSize()
{
    showActive();
    const QSize fixed = m->size();
    // The client area is the window without its menu bar: the central widget and the status line
    // have to fill it exactly, with no gap or overlap.
    QCOMPARE(m->centralWidget()->height() + m->Status->height(), m->clientSize().height());
    // 2985 x 3930 twips at 96 DPI, 15 twips a pixel.
    if (m->logicalDpiX() == 96 && m->logicalDpiY() == 96)
        QCOMPARE(m->clientSize(), QSize(199, 262));
    QCOMPARE(fixed.height(), m->clientSize().height() + m->menuBar()->height());
    QVERIFY(!(m->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(m->windowTitle(), QStringLiteral("Huevix 98"));

    m->resize(fixed + QSize(120, 80));
    // The window system may grant a new size and take it back a little later, so the comparison is
    // repeated until it holds or the time is up.
    QTRY_COMPARE(m->size(), fixed);
    // Minimizing and restoring is another way for the size to change, and it has to end at the
    // fixed size too.
    m->showMinimized();
    m->showNormal();
    QTRY_COMPARE(m->size(), fixed);
}

void tst_frmmain::closeBoxIsIgnoredWhileOptionsAreOpen()
{
    showActive();
    // The new value differs from the initial 255, so a save made too early would show up as a
    // changed file.
    m->sldBlue->setValue(66);
    const QByteArray before = folder->read(stateFileName);
    m->mnuOption->trigger();
    // A guarded pointer turns null when the options window is deleted, which is what the wait
    // after Cancel looks for. A plain pointer could not tell.
    QPointer<frmOptions> options;
    // Triggering the menu item returns no window, so the options window is looked up among the
    // top-level ones.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmOptions *>(window))
            options = found;
    }
    QVERIFY(options);
    QVERIFY(options->isVisible());
    QVERIFY(!m->isEnabled());

    // The close box is input too: while the options window is open the main
    // window neither closes nor saves.
    QVERIFY(!m->close());
    QVERIFY(m->isVisible());
    QVERIFY(options->isVisible());
    QCOMPARE(folder->read(stateFileName), before);

    QTest::mouseClick(options->cmdCancel, Qt::LeftButton);
    // The deletion may wait for the event loop, so it is polled for. The main window must be
    // enabled again afterwards, or the close below would be refused as before.
    QTRY_VERIFY(options.isNull());
    QVERIFY(m->isEnabled());
    QVERIFY(m->close());
    // This time the close goes through and saves, and the 66 set before the options were opened is
    // in the file.
    const std::optional<SavedState> saved = parseState(folder->read(stateFileName));
    QVERIFY(saved);
    QCOMPARE(saved->blue, QStringLiteral("66"));
}

// Makes a main() with a QApplication and runs the slots of the class. The moc file below is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_frmmain)
#include "tst_frmmain.moc"
