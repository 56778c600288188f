/*
 * Checks what assistive technology and the keyboard find in the program's windows: names, roles
 * and descriptions, the press action of labels that act as buttons, the tab order and the keys
 * that click. Most tests are table-driven: a row names a window, open() makes and shows it, and
 * the test finds a control by object name and questions its accessible interface. init() and
 * cleanup() run around every row, so each one starts with its own run folder, message recorder and
 * file dialog handler. The main window takes its colour from config.ini when it is made, so a test
 * that wants another colour writes that file before calling open().
 */
#include "addresscatcher.h"
#include "support.h"
#include "testhome.h"

#include "about/frmAbout.h"
#include "app/frmMain.h"
#include "app/settings.h"
#include "colour/colour.h"
#include "contrast/frmContrast.h"
#include "options/frmOptions.h"
#include "readme/frmTextEd.h"
#include "toolkit/linklabel.h"
#include "toolkit/openfiledialog.h"
#include "toolkit/richtextview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

#include <memory>

namespace {

// The five windows, each made and shown the way the program shows it.
enum class Window { Main, Readme, About, Options, Contrast };

// An object without an accessible interface gives the same empty string as one whose text is
// empty, so compare the result with a text that is not empty.
QString accessibleText(QObject *object, QAccessible::Text which)
{
    // Qt's accessibility cache owns the interface, so nothing here deletes it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(which) : QString();
}

// The list is empty both for an object without actions and for one without an accessible
// interface; labelActions() checks the interface itself first.
QStringList actionNames(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

// Works the object's press action, as assistive technology does.
void press(QObject *object)
{
    // Both interfaces are used unchecked, so the object must offer them; the callers pass
    // LinkLabels only. The action is asked for by name, whether or not the object lists it, which
    // is how labelActions() presses a label that has no press action.
    QAccessible::queryAccessibleInterface(object)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
}

// Roles that only hold other controls, or only decorate: they need no name of
// their own.
bool needsNoName(QAccessible::Role role)
{
    // A role not listed here needs a name, so a new kind of control fails everyControlIsNamed()
    // until it is named or its role is added as a mere holder or decoration.
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::LayeredPane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Graphic:
    case QAccessible::ScrollBar:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::PageTabList:
    case QAccessible::PropertyPage:
        return true;
    default:
        return false;
    }
}

// Every shown object under the window that needs a name and has none, by the
// path of object names and roles that leads to it.
void collectUnnamed(QAccessibleInterface *face, const QString &path, QStringList &unnamed)
{
    // Walks the tree depth first and looks at the children only: the caller has to check the name
    // of the window it starts from.
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        // A hidden child is skipped with everything below it. The page behind the chosen tab of
        // the options window is therefore not seen, and each tab needs a row of its own.
        if (!child || child->state().invisible)
            continue;
        const QString name = child->text(QAccessible::Name);
        // The role is written in hexadecimal: a slider, role 0x33, adds "/sldRed[33]" to the path.
        // A child with no QObject behind it leaves the name part empty and is known by its role
        // alone.
        const QString here = path + QLatin1Char('/') +
                             (child->object() ? child->object()->objectName() : QString()) +
                             QLatin1Char('[') + QString::number(child->role(), 16) +
                             QLatin1Char(']');
        if (name.isEmpty() && !needsNoName(child->role()))
            unnamed << here;
        // Goes on below every visible child, named or not, since a pane that needs no name may
        // hold a control that does.
        collectUnnamed(child, here, unnamed);
    }
}

// Gives the window's part of a row's tag, as in "readme lblCopy". The switch has no default, so a
// compiler that checks enum switches can point out a window added to the enum but not here.
const char *windowName(Window window)
{
    switch (window) {
    case Window::Main:
        return "main";
    case Window::Readme:
        return "readme";
    case Window::About:
        return "about";
    case Window::Options:
        return "options";
    case Window::Contrast:
        break;
    }
    return "contrast";
}

// The labels that act as buttons or links, in every window.
const std::pair<Window, QString> labelButtons[] = {
    {Window::Readme, QStringLiteral("lblSelect")}, {Window::Readme, QStringLiteral("lblCopy")},
    {Window::Readme, QStringLiteral("lblHigh")},   {Window::Readme, QStringLiteral("lblExit")},
    {Window::About, QStringLiteral("lblHP")},      {Window::About, QStringLiteral("lblMail")},
    {Window::About, QStringLiteral("lblExit")},    {Window::Options, QStringLiteral("lblHP")},
};

// The keys that click a label button. A keypad Enter carries the keypad
// modifier, as a real one does on every platform.
struct HeldKey
{
    // Becomes the row's tag, or the last part of it.
    const char *name;
    Qt::Key key;
    // Sent with the press and with the release alike.
    Qt::KeyboardModifiers modifiers;
};
// Qt has separate key codes for Return and Enter, so both are listed. Every entry makes one row
// per label in keysClickLabels() and one row in heldKeyClicksOnce().
const HeldKey clickingKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Enter", Qt::Key_Enter, Qt::NoModifier},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
};

// Builds the key event by hand because QTest::keyClick() cannot mark an event as auto-repeat. The
// event goes straight to the widget and is handled before this returns, so a test can count clicks
// on the next line.
void sendKey(QWidget *widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat)
{
    // Every key other than Space gets a carriage return as its text, which fits Return and Enter,
    // the only others in clickingKeys.
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// QTest runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending, and the two must agree on column names
// and types, as QFETCH looks columns up by name.
class TestAccessibility : public QObject
{
    Q_OBJECT
public:
    // HUEVIX_TEST_MAIN passes the temporary home folder to every test object; this one has no use
    // for it.
    explicit TestAccessibility(const QString &) {}

private slots:
    void init();
    void cleanup();

    void windowsAreWindows_data();
    void windowsAreWindows();
    void namesAndRoles_data();
    void namesAndRoles();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void copyAsItemsAreNamed();
    void sampleDescribesTheColourAtLoad_data();
    void sampleDescribesTheColourAtLoad();
    void sampleDescriptionFollowsTheColour_data();
    void sampleDescriptionFollowsTheColour();

    void labelActions_data();
    void labelActions();
    void pressActionRunsAfterTheRequest_data();
    void pressActionRunsAfterTheRequest();
    void pressActionOpensTheFileDialogLater();
    void pressActionOpensAddresses_data();
    void pressActionOpensAddresses();
    void pressActionCloses_data();
    void pressActionCloses();

    void tabOrder_data();
    void tabOrder();
    void keysClickLabels_data();
    void keysClickLabels();
    void heldKeyClicksOnce_data();
    void heldKeyClicksOnce();
    void spaceShowsThePressUntilReleased();
    void otherKeysDoNotClick_data();
    void otherKeysDoNotClick();
    void mouseClickLeavesTheFocus();
    void focusRectangleOnlyWithFocus();

private:
    QWidget *open(Window which);
    LinkLabel *linkLabel(const QString &name) const;
    LinkLabel *focusedHighlight();

    // Held by pointer so that init() can make a new one for each row and cleanup() can destroy it
    // at a chosen moment: its life is the time the current folder is changed.
    std::unique_ptr<RunFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
    // Set for the main, options and contrast windows, and null for the readme and about windows,
    // which open() makes without a main window.
    QPointer<frmMain> m_main;
    // The window under test, for Window::Main the same object as m_main. Both are QPointers
    // because a window may delete itself on closing, and they then turn null instead of dangling.
    QPointer<QWidget> m_window;
    // Filled by the handler that init() installs, one entry for each file dialog the program asks
    // for.
    QList<openFileDialog::Request> m_dialogRequests;
};

// Everything a window may use is in place before a test makes one: the files in the current
// folder, the message recorder and the file dialog handler.
void TestAccessibility::init()
{
    // RunFolder's default config.ini starts the colour at 255 255 255, the white that the expected
    // texts in the tables count on.
    m_folder = std::make_unique<RunFolder>();
    // The first word matters: mouseClickLeavesTheFocus() selects it and expects "Huevix" on the
    // clipboard.
    m_folder->write(QStringLiteral("readme.txt"), "Huevix 98 reads this.\n");
    m_messages = std::make_unique<MessageRecorder>();
    m_dialogRequests.clear();
    // Notes the request and returns at once, where a real dialog would wait for a person.
    openFileDialog::setHandler([this](QWidget *, const openFileDialog::Request &request) {
        m_dialogRequests << request;
        return QString();
    });
}

// Takes things down in the reverse order of their making, so the windows are gone before the
// handlers and the folder they may still use.
void TestAccessibility::cleanup()
{
    // The window under test goes before the main window, which may be its parent. For Window::Main
    // this delete also turns m_main null, so the next line deletes nothing. A window that has
    // already closed and deleted itself leaves a null pointer, and deleting that is harmless.
    delete m_window;
    delete m_main;
    // The handler holds a pointer to this test object, so it is not left installed between rows.
    openFileDialog::setHandler({});
    m_messages.reset();
    // Last, because destroying the folder moves the program back to its earlier current folder and
    // removes the files.
    m_folder.reset();
}

// Makes the window and waits until it is active. A null result means that it never became active;
// m_window and m_main are set even then, so cleanup() still deletes what was made.
QWidget *TestAccessibility::open(Window which)
{
    switch (which) {
    case Window::Main:
        m_main = new frmMain();
        m_window = m_main;
        break;
    case Window::Readme:
        m_window = new frmTextEd();
        break;
    case Window::About:
        m_window = new frmAbout();
        break;
    case Window::Options:
        // The options window is built on a main window, which is made for it but not shown.
        m_main = new frmMain();
        m_window = new frmOptions(m_main);
        break;
    case Window::Contrast:
        // Here the program's own menu action makes the window. It is then picked out among the
        // main window's children, so the contrast window has to be a descendant of the main
        // window.
        m_main = new frmMain();
        m_main->show();
        m_main->mnuContrast->trigger();
        m_window = m_main->findChild<frmContrast *>();
        break;
    }
    // Changes nothing for a window that is already visible, as the contrast window may be after
    // its menu action.
    m_window->show();
    // Focus and key tests need an active window: until there is one, QApplication::focusWidget()
    // may be null and Tab has nowhere to start.
    if (!QTest::qWaitForWindowActive(m_window))
        return nullptr;
    return m_window;
}

// Searches the window under test at any depth, so open() has to come first. Null means no window,
// no such name, or a widget of that name that is not a LinkLabel.
LinkLabel *TestAccessibility::linkLabel(const QString &name) const
{
    return m_window ? m_window->findChild<LinkLabel *>(name) : nullptr;
}

// The readme viewer opened and its Highlight label focused by Tab.
LinkLabel *TestAccessibility::focusedHighlight()
{
    if (!open(Window::Readme))
        return nullptr;
    // open() has just made a frmTextEd, so the cast cannot give null here.
    auto *viewer = qobject_cast<frmTextEd *>(m_window.data());
    viewer->lblHigh->setFocus(Qt::TabFocusReason);
    return viewer->lblHigh;
}

// The options window alone is expected to be a dialog; the other four are plain windows.
void TestAccessibility::windowsAreWindows_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("main") << Window::Main << QAccessible::Window << QStringLiteral("Huevix 98");
    QTest::newRow("readme") << Window::Readme << QAccessible::Window
                            << QStringLiteral("Huevix 98 - Readme");
    QTest::newRow("about") << Window::About << QAccessible::Window
                           << QStringLiteral("About Huevix 98");
    QTest::newRow("options") << Window::Options << QAccessible::Dialog
                             << QStringLiteral("Options for Huevix 98");
    QTest::newRow("contrast") << Window::Contrast << QAccessible::Window
                              << QStringLiteral("Huevix 98 - Contrast");
}

void TestAccessibility::windowsAreWindows()
{
    QFETCH(Window, window);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QWidget *shown = open(window);
    QVERIFY(shown);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(face);
    QCOMPARE(face->role(), role);
    QCOMPARE(face->text(QAccessible::Name), name);
}

// Names every control by its object name, with the role, name and description a screen reader is
// to get. The same object name can occur in two windows, as lblHP and Status do, so the tag begins
// with the window.
void TestAccessibility::namesAndRoles_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // Marks a text that has to be empty: QCOMPARE finds a null and an empty QString equal, so the
    // row checks that no stray name or description is reported.
    const QString none;
    auto row = [](const char *tag, Window window, const char *control, QAccessible::Role role,
                  const QString &name, const QString &description) {
        QTest::newRow(tag) << window << QString::fromLatin1(control) << role << name << description;
    };
    // A slider and its field show the same component, so the field's name adds "value" to tell the
    // two apart by ear.
    row("main sldRed", Window::Main, "sldRed", QAccessible::Slider, "Red", none);
    row("main sldGreen", Window::Main, "sldGreen", QAccessible::Slider, "Green", none);
    row("main sldBlue", Window::Main, "sldBlue", QAccessible::Slider, "Blue", none);
    row("main txtRed", Window::Main, "txtRed", QAccessible::EditableText, "Red value", none);
    row("main txtGreen", Window::Main, "txtGreen", QAccessible::EditableText, "Green value", none);
    row("main txtBlue", Window::Main, "txtBlue", QAccessible::EditableText, "Blue value", none);
    row("main lblRed", Window::Main, "lblRed", QAccessible::StaticText, "Red component",
        "Shows the red component alone");
    row("main lblGreen", Window::Main, "lblGreen", QAccessible::StaticText, "Green component",
        "Shows the green component alone");
    row("main lblBlue", Window::Main, "lblBlue", QAccessible::StaticText, "Blue component",
        "Shows the blue component alone");
    row("main lblSamp", Window::Main, "lblSamp", QAccessible::StaticText, "Mixed colour",
        "RGB:255 255 255 0x00FFFFFF");
    row("main Status", Window::Main, "Status", QAccessible::StatusBar, "Status", none);
    row("main Line3", Window::Main, "Line3", QAccessible::Separator, none, none);

    // These four are LinkLabels that report themselves as push buttons. The labels that open an
    // address, further down, report the Link role instead.
    row("readme lblSelect", Window::Readme, "lblSelect", QAccessible::PushButton, "Select File...",
        "Opens another text or RTF file.");
    row("readme lblCopy", Window::Readme, "lblCopy", QAccessible::PushButton, "Copy",
        "Copies the selected text to clipboard.");
    row("readme lblHigh", Window::Readme, "lblHigh", QAccessible::PushButton, "Highlight",
        "Highlights the selected text.");
    row("readme lblExit", Window::Readme, "lblExit", QAccessible::PushButton, "Close",
        "Closes this window.");
    row("readme rtMain", Window::Readme, "rtMain", QAccessible::EditableText, "File text", none);
    row("readme Status", Window::Readme, "Status", QAccessible::StatusBar, "Status", none);

    row("about lblHP", Window::About, "lblHP", QAccessible::Link, settings::authorHomePage, none);
    row("about lblMail", Window::About, "lblMail", QAccessible::Link, settings::authorMail, none);
    row("about lblExit", Window::About, "lblExit", QAccessible::PushButton, "Close About", none);
    row("about picLogo", Window::About, "picLogo", QAccessible::Graphic, none, none);
    row("about Line1", Window::About, "Line1", QAccessible::Separator, none, none);

    row("options lblHP", Window::Options, "lblHP", QAccessible::Link, settings::authorHomePage,
        none);
    // The options window's mail address does nothing when clicked: it is text.
    row("options lblmail", Window::Options, "lblmail", QAccessible::StaticText,
        settings::authorMail, none);
    row("options chkAddSM", Window::Options, "chkAddSM", QAccessible::CheckBox,
        "Add Shortcuts to Start Menu", none);
    row("options chkAddDesk", Window::Options, "chkAddDesk", QAccessible::CheckBox,
        "Add Shortcut to Desktop", none);
    row("options cmdApply", Window::Options, "cmdApply", QAccessible::PushButton, "Apply", none);
    row("options cmdOK", Window::Options, "cmdOK", QAccessible::PushButton, "OK", none);
    row("options cmdCancel", Window::Options, "cmdCancel", QAccessible::PushButton, "Cancel", none);
    row("options cmdUnist", Window::Options, "cmdUnist", QAccessible::PushButton,
        "Uninstall Huevix 98", none);
    row("options picSM", Window::Options, "picSM", QAccessible::Graphic, none, none);
    row("options Image1", Window::Options, "Image1", QAccessible::Graphic, none, none);

    // White on white, the main window's colour at the start on the window's
    // own background: each figure is heard whole.
    row("contrast lblText", Window::Contrast, "lblText", QAccessible::StaticText, "Text colour",
        "#FFFFFF");
    row("contrast lblBack", Window::Contrast, "lblBack", QAccessible::StaticText,
        "Background colour", "#FFFFFF");
    row("contrast txtBack", Window::Contrast, "txtBack", QAccessible::EditableText,
        "Background colour code",
        "Any code Paste Code reads, such as #FFFFFF or rgb(255, 255, 255)");
    row("contrast cmdPick", Window::Contrast, "cmdPick", QAccessible::PushButton, "Pick",
        "Picks the background from the screen");
    row("contrast cmdSwap", Window::Contrast, "cmdSwap", QAccessible::PushButton, "Swap",
        "Makes the text the background and the background the text");
    row("contrast cmdClose", Window::Contrast, "cmdClose", QAccessible::PushButton, "Close", none);
    row("contrast lblSample", Window::Contrast, "lblSample", QAccessible::StaticText, "Sample",
        "The text colour on the background");
    // Two equal colours have the ratio (1.0 + 0.05) / (1.0 + 0.05) = 1.00, below the lowest limit
    // of 3:1, so every level in the rows that follow reads Fail. The result is part of the name
    // here, not of the description.
    row("contrast lblRatio", Window::Contrast, "lblRatio", QAccessible::StaticText,
        "Contrast ratio (WCAG 2): 1.00:1", none);
    row("contrast lblAA", Window::Contrast, "lblAA", QAccessible::StaticText,
        "AA normal text (4.5:1): Fail", none);
    row("contrast lblAALarge", Window::Contrast, "lblAALarge", QAccessible::StaticText,
        "AA large text (3:1): Fail", none);
    row("contrast lblAAA", Window::Contrast, "lblAAA", QAccessible::StaticText,
        "AAA normal text (7:1): Fail", none);
    row("contrast lblAAALarge", Window::Contrast, "lblAAALarge", QAccessible::StaticText,
        "AAA large text (4.5:1): Fail", none);
    row("contrast lblGraphics", Window::Contrast, "lblGraphics", QAccessible::StaticText,
        "Graphics and controls (3:1): Fail", none);
    row("contrast lblApca", Window::Contrast, "lblApca", QAccessible::StaticText,
        "APCA Lc 0.0 (a draft measure of WCAG 3)", none);
    row("contrast Status", Window::Contrast, "Status", QAccessible::StatusBar, "Status", none);
}

// findChild() takes no account of visibility, so controls on either tab of the options window are
// found without switching to it.
void TestAccessibility::namesAndRoles()
{
    QFETCH(Window, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    QWidget *shown = open(window);
    QVERIFY(shown);
    auto *widget = shown->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    QCOMPARE(face->role(), role);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Description), description);
}

void TestAccessibility::copyAsItemsAreNamed()
{
    // The result is left unchecked because the menus are only read: it is enough that the main
    // window exists, active or not.
    open(Window::Main);
    QVERIFY(m_main);
    // A screen reader hears the submenu in the Edit menu, then each item by
    // its caption without the mnemonic's mark; with no shortcut of its own,
    // the key it tells is its mnemonic.
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(m_main->mnuEdit);
    QVERIFY(edit);
    QStringList editItems;
    // The items are read from the menu's accessible children without opening it.
    for (int i = 0; i < edit->childCount(); ++i)
        editItems << edit->child(i)->text(QAccessible::Name);
    // Looks for the one entry, so the rest of the Edit menu may change; on failure the message
    // lists the items found.
    QVERIFY2(editItems.contains(QStringLiteral("Copy As")), qPrintable(editItems.join(u'|')));
    QAccessibleInterface *copyAs = QAccessible::queryAccessibleInterface(m_main->mnuCopyAs);
    QVERIFY(copyAs);
    QStringList names;
    QStringList keys;
    for (int i = 0; i < copyAs->childCount(); ++i) {
        QAccessibleInterface *item = copyAs->child(i);
        QCOMPARE(item->role(), QAccessible::MenuItem);
        names << item->text(QAccessible::Name);
        keys << item->text(QAccessible::Accelerator);
    }
    // Both lists are compared whole and in order, so adding, dropping or moving an item in the
    // submenu means changing both.
    QCOMPARE(names, QStringList({"CSS Code", "HSL Code", "HWB Code", "OKLCH Code", "OKLab Code",
                                 "Lab Code", "LCH Code"}));
    // Each key belongs to the name at the same position: Alt+K is "OKLab Code" and Alt+L is "Lab
    // Code". All seven letters differ, so each key picks exactly one item.
    QCOMPARE(keys, QStringList({"Alt+C", "Alt+S", "Alt+W", "Alt+O", "Alt+K", "Alt+L", "Alt+H"}));
}

// The tab column counts only for the options window, which appears once for each of its pages; the
// other rows hold 0 there.
void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("tab");
    QTest::newRow("main") << Window::Main << 0;
    QTest::newRow("readme") << Window::Readme << 0;
    QTest::newRow("about") << Window::About << 0;
    QTest::newRow("options, Shell") << Window::Options << 0;
    QTest::newRow("options, About") << Window::Options << 1;
    QTest::newRow("contrast") << Window::Contrast << 0;
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(Window, window);
    QFETCH(int, tab);

    QWidget *shown = open(window);
    QVERIFY(shown);
    // The page has to be chosen before the walk, since collectUnnamed() passes over hidden ones.
    if (auto *options = qobject_cast<frmOptions *>(shown))
        options->SSTab1->setCurrentIndex(tab);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(face);
    // The window's own name is checked here because the walk begins with its children.
    QVERIFY(!face->text(QAccessible::Name).isEmpty());
    QStringList unnamed;
    collectUnnamed(face, shown->objectName(), unnamed);
    QCOMPARE(unnamed, QStringList());
}

// The first three lines of each config are red, green and blue. In the first row they equal what
// the sliders hold already, and a QSlider sends valueChanged only for a real change, so this row
// shows that the description is filled in without that signal.
void TestAccessibility::sampleDescribesTheColourAtLoad_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("description");
    QTest::newRow("the sliders' own values") << QByteArray("255\r\n255\r\n255\r\n7020\r\n2295\r\n")
                                             << QStringLiteral("RGB:255 255 255 0x00FFFFFF");
    // The hexadecimal figure puts blue first and red last: blue 255 is FF, green 128 is 80 and red
    // 0 is 00, which gives 0x00FF8000.
    QTest::newRow("other values") << QByteArray("0\r\n128\r\n255.0\r\n7020\r\n2295\r\n")
                                  << QStringLiteral("RGB:0 128 255 0x00FF8000");
    // Halves go to the even neighbour; the sliders already hold 255.
    QTest::newRow("halves and decimals") << QByteArray("12.5\r\n13.5\r\n255.0\r\n7020\r\n2295\r\n")
                                         << QStringLiteral("RGB:12 14 255 0x00FF0E0C");
}

void TestAccessibility::sampleDescribesTheColourAtLoad()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, description);
    // Replaces the file that init() wrote. It has to happen before open(), as the colour is loaded
    // when the main window is made.
    m_folder->write(QStringLiteral("config.ini"), config);
    QWidget *shown = open(Window::Main);
    QVERIFY(shown);
    QCOMPARE(accessibleText(m_main->lblSamp, QAccessible::Description), description);
}

// Each row changes one component from the starting white, by moving a slider or by typing in a
// field, and the other two must stay at 255.
void TestAccessibility::sampleDescriptionFollowsTheColour_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("description");
    QTest::newRow("red slider") << QStringLiteral("sldRed") << QStringLiteral("10")
                                << QStringLiteral("RGB:10 255 255 0x00FFFF0A");
    QTest::newRow("green slider") << QStringLiteral("sldGreen") << QStringLiteral("0")
                                  << QStringLiteral("RGB:255 0 255 0x00FF00FF");
    // Blue 128 is 80 in hexadecimal and lands in the leading colour byte: 0x0080FFFF.
    QTest::newRow("blue field") << QStringLiteral("txtBlue") << QStringLiteral("128")
                                << QStringLiteral("RGB:255 255 128 0x0080FFFF");
    // The digits arrive one key at a time, so the field reads 3, then 30, then 300. The last has
    // to count as 255, which brings the description back to the one at the start.
    QTest::newRow("a field over 255") << QStringLiteral("txtGreen") << QStringLiteral("300")
                                      << QStringLiteral("RGB:255 255 255 0x00FFFFFF");
}

void TestAccessibility::sampleDescriptionFollowsTheColour()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, description);
    QWidget *shown = open(Window::Main);
    QVERIFY(shown);
    // The typed search tells the two kinds of row apart: a field's name finds no QSlider and takes
    // the other branch.
    if (auto *slider = shown->findChild<QSlider *>(control)) {
        slider->setValue(input.toInt());
    } else {
        auto *field = shown->findChild<QLineEdit *>(control);
        QVERIFY(field);
        field->setFocus();
        // With the old text selected, the first digit replaces the 255 in the field instead of
        // being added to it.
        field->selectAll();
        QTest::keyClicks(field, input);
    }
    QCOMPARE(accessibleText(m_main->lblSamp, QAccessible::Description), description);
    // The status line and the sample's description must carry the same text after every change.
    QCOMPARE(m_main->statusLine(), description);
}

// The acts column says whether the label does something when clicked. The last row is the
// counterexample: still a LinkLabel, but one that must offer no press action.
void TestAccessibility::labelActions_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("acts");
    for (const auto &[window, label] : labelButtons)
        QTest::addRow("%s %s", windowName(window), qPrintable(label)) << window << label << true;
    // Only looks like a link: a click on it does nothing.
    QTest::newRow("options lblmail") << Window::Options << QStringLiteral("lblmail") << false;
}

void TestAccessibility::labelActions()
{
    QFETCH(Window, window);
    QFETCH(QString, label);
    QFETCH(bool, acts);
    QVERIFY(open(window));
    LinkLabel *link = linkLabel(label);
    // Holds for lblmail too: it has to be a LinkLabel, or the lookup gives null and the row fails
    // here.
    QVERIFY(link);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(link);
    QVERIFY(face);

    const QStringList names = actionNames(link);
    QCOMPARE(names.contains(QAccessibleActionInterface::pressAction()), acts);
    // A client that runs the first action, as many do for a button, presses it.
    if (acts)
        QCOMPARE(names.first(), QAccessibleActionInterface::pressAction());
    QCOMPARE(face->state().focusable, acts);
    // Tab reaches an acting label but a mouse click does not focus it, which
    // mouseClickLeavesTheFocus() depends on.
    QCOMPARE(link->focusPolicy(), acts ? Qt::TabFocus : Qt::NoFocus);

    // No key binding, as Qt's own push buttons without a mnemonic report none
    // (they give one empty text): a screen reader reads a binding as the
    // accelerator, "Copy push button return".
    for (const QString &name : names + QStringList{QAccessibleActionInterface::pressAction()}) {
        QStringList bindings = face->actionInterface()->keyBindingsForAction(name);
        // Empty texts are dropped first, because a single empty binding counts as none.
        bindings.removeAll(QString());
        QVERIFY2(bindings.isEmpty(), qPrintable(name + QLatin1String(": ") + bindings.join(';')));
    }

    // Asked to press anyway, a label without the action does nothing.
    if (!acts) {
        QSignalSpy clicks(link, &LinkLabel::clicked);
        press(link);
        // A press is carried out later, from the event loop. Without this call the count would be
        // 0 even for a label that does click.
        QCoreApplication::processEvents();
        QCOMPARE(clicks.count(), 0);
    }
}

void TestAccessibility::pressActionRunsAfterTheRequest_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("label");
    for (const auto &[window, label] : labelButtons)
        QTest::addRow("%s %s", windowName(window), qPrintable(label)) << window << label;
}

// Presses every label button and checks when the click comes: not inside the request, but once the
// event loop runs.
void TestAccessibility::pressActionRunsAfterTheRequest()
{
    QFETCH(Window, window);
    QFETCH(QString, label);
    QVERIFY(open(window));
    LinkLabel *link = linkLabel(label);
    QVERIFY(link);
    // The window's own handler runs too; it must only not open anything real.
    AddressCatcher catcher;
    // The spy keeps its count even if the click closes the window and the label goes with it, as
    // happens with lblExit.
    QSignalSpy clicks(link, &LinkLabel::clicked);

    press(link);
    // Still zero as the request returns, so a handler that opens a dialog or closes the window
    // does not hold up the caller or run in the middle of its call.
    QCOMPARE(clicks.count(), 0);
    // Runs the event loop until the click arrives, or fails after QTest's time limit.
    QTRY_COMPARE(clicks.count(), 1);
}

void TestAccessibility::pressActionOpensTheFileDialogLater()
{
    QVERIFY(open(Window::Readme));
    auto *viewer = qobject_cast<frmTextEd *>(m_window.data());
    press(viewer->lblSelect);
    // The request to press must return before the dialog is asked for; a modal dialog opened
    // within it would keep the caller waiting.
    QCOMPARE(m_dialogRequests.size(), 0);
    QTRY_COMPARE(m_dialogRequests.size(), 1);
    QCOMPARE(m_dialogRequests.first().name, QStringLiteral("CMDialog1"));
}

// The mail label is named by the bare address, while the address opened must have "mailto:" in
// front.
void TestAccessibility::pressActionOpensAddresses_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    QTest::newRow("about home page")
        << Window::About << QStringLiteral("lblHP") << settings::authorHomePage;
    QTest::newRow("about mail") << Window::About << QStringLiteral("lblMail")
                                << QStringLiteral("mailto:") + settings::authorMail;
    QTest::newRow("options home page")
        << Window::Options << QStringLiteral("lblHP") << settings::authorHomePage;
}

void TestAccessibility::pressActionOpensAddresses()
{
    QFETCH(Window, window);
    QFETCH(QString, label);
    QFETCH(QString, address);
    QVERIFY(open(window));
    LinkLabel *link = linkLabel(label);
    QVERIFY(link);
    // Has to stand before the press and until the check is done, since the address is opened later
    // from the event loop.
    AddressCatcher catcher;
    press(link);
    // Compares the whole list, so opening a second address along with the right one fails as well.
    QTRY_COMPARE(catcher.opened, QStringList{address});
}

void TestAccessibility::pressActionCloses_data()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("readme Close") << Window::Readme;
    QTest::newRow("about Close About") << Window::About;
}

void TestAccessibility::pressActionCloses()
{
    QFETCH(Window, window);
    QVERIFY(open(window));
    LinkLabel *close = linkLabel(QStringLiteral("lblExit"));
    QVERIFY(close);
    press(close);
    // The window must outlive the request itself, because the label and its accessible interface
    // are still in use while the press returns.
    QVERIFY(m_window);
    // The QPointer turns null only when the window is destroyed, so a window that was merely
    // hidden fails here.
    QTRY_VERIFY(m_window.isNull());
}

// Each order starts with the control focused at first and ends with the same one again, to show
// that Tab comes round. The main window's seven entries thus stand for six controls and six
// presses of Tab.
void TestAccessibility::tabOrder_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("main") << Window::Main << 0
                          << QStringList{"sldRed",   "sldGreen", "sldBlue", "txtRed",
                                         "txtGreen", "txtBlue",  "sldRed"};
    QTest::newRow("readme") << Window::Readme << 0 << QStringList{"rtMain",  "lblSelect", "lblCopy",
                                                                  "lblHigh", "lblExit",   "rtMain"};
    QTest::newRow("about") << Window::About << 0
                           << QStringList{"lblExit", "lblHP", "lblMail", "lblExit"};
    // qt_tabwidget_tabbar is the object name that Qt itself gives to the tab bar of a QTabWidget.
    QTest::newRow("options, Shell")
        << Window::Options << 0
        << QStringList{"chkAddSM",  "chkAddDesk",          "cmdApply", "cmdOK",
                       "cmdCancel", "qt_tabwidget_tabbar", "chkAddSM"};
    QTest::newRow("options, About")
        << Window::Options << 1
        << QStringList{"qt_tabwidget_tabbar", "lblHP", "cmdApply", "cmdOK", "cmdCancel",
                       "qt_tabwidget_tabbar"};
    QTest::newRow("contrast") << Window::Contrast << 0
                              << QStringList{"txtBack", "cmdPick", "cmdSwap", "cmdClose",
                                             "txtBack"};
}

void TestAccessibility::tabOrder()
{
    QFETCH(Window, window);
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    QWidget *shown = open(window);
    QVERIFY(shown);
    if (auto *options = qobject_cast<frmOptions *>(shown)) {
        options->SSTab1->setCurrentIndex(tab);
        // Changing the page can hide the control that had the focus, so the walk is started from
        // the tab bar, the first entry of that row.
        if (tab != 0)
            options->SSTab1->tabBar()->setFocus(Qt::TabFocusReason);
    }
    // The focus may settle a little after the window becomes active, and the next line uses the
    // focused widget without a check.
    QTRY_VERIFY(QApplication::focusWidget());
    QStringList seen{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the first entry is the control already focused, before any Tab.
    for (int i = 1; i < order.size(); ++i) {
        // Tab goes to whichever control has the focus now. In the readme window that is first the
        // text view, so the row also shows that Tab leaves the view instead of being taken as
        // text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
}

void TestAccessibility::keysClickLabels_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Eight labels with four keys each make 32 rows, tagged like "about lblMail keypad Enter".
    for (const auto &[window, label] : labelButtons) {
        for (const HeldKey &key : clickingKeys)
            QTest::addRow("%s %s %s", windowName(window), qPrintable(label), key.name)
                << window << label << key.key << key.modifiers;
    }
}

void TestAccessibility::keysClickLabels()
{
    QFETCH(Window, window);
    QFETCH(QString, label);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QWidget *shown = open(window);
    QVERIFY(shown);
    // The options window's lblHP is on the second page, and Tab does not stop at controls on a
    // hidden page.
    if (auto *options = qobject_cast<frmOptions *>(shown))
        options->SSTab1->setCurrentIndex(1);
    LinkLabel *link = linkLabel(label);
    QVERIFY(link);
    AddressCatcher catcher;
    // Tab until the label has the focus, as a person would get there.
    for (int i = 0; i < 20 && QApplication::focusWidget() != link; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop gives up after 20 presses, well above the six controls of the longest tab order, so
    // a label that Tab cannot reach fails here instead of looping for ever.
    QCOMPARE(QApplication::focusWidget(), link);

    QSignalSpy clicks(link, &LinkLabel::clicked);
    QTest::keyClick(link, key, modifiers);
    // No waiting here: a key clicks at once, unlike the press action, which is put off until the
    // event loop runs.
    QCOMPARE(clicks.count(), 1);
}

void TestAccessibility::heldKeyClicksOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const HeldKey &key : clickingKeys)
        QTest::newRow(key.name) << key.key << key.modifiers;
}

// Holding a key down must not click again and again, whether the key acts when it goes down or
// when it comes up.
void TestAccessibility::heldKeyClicksOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    LinkLabel *highlight = focusedHighlight();
    QVERIFY(highlight);
    QSignalSpy clicks(highlight, &LinkLabel::clicked);

    // A held key, as X11 delivers it: the first press, then a release and a
    // press marked as auto-repeat for every repeat, then the real release.
    sendKey(highlight, QEvent::KeyPress, key, modifiers, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        sendKey(highlight, QEvent::KeyRelease, key, modifiers, true);
        sendKey(highlight, QEvent::KeyPress, key, modifiers, true);
    }
    // Return and Enter click on the first press, so their count is 1 before the release and the
    // three repeats add nothing. Space clicks on the real release only, so its count is still 0
    // and none of the releases marked as repeats may raise it.
    QCOMPARE(clicks.count(), key == Qt::Key_Space ? 0 : 1);
    sendKey(highlight, QEvent::KeyRelease, key, modifiers, false);
    QCOMPARE(clicks.count(), 1);
}

// Space works like a mouse button: the border shows while it is held, and the click comes with the
// release.
void TestAccessibility::spaceShowsThePressUntilReleased()
{
    QVERIFY(open(Window::Readme));
    auto *viewer = qobject_cast<frmTextEd *>(m_window.data());
    viewer->lblCopy->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(viewer->lblCopy, &LinkLabel::clicked);

    QTest::keyPress(viewer->lblCopy, Qt::Key_Space);
    QVERIFY(viewer->lblCopy->borderShown());
    QCOMPARE(clicks.count(), 0);
    QTest::keyRelease(viewer->lblCopy, Qt::Key_Space);
    QVERIFY(!viewer->lblCopy->borderShown());
    QCOMPARE(clicks.count(), 1);
    // The status text shows that the viewer's own handler ran, and not only that the signal was
    // sent.
    QCOMPARE(viewer->statusText(),
             QStringLiteral("Huevix 98 - Successfully copied text to clipboard"));

    // The focus moving on while Space is down is no click.
    QTest::keyPress(viewer->lblCopy, Qt::Key_Space);
    viewer->lblHigh->setFocus(Qt::TabFocusReason);
    QVERIFY(!viewer->lblCopy->borderShown());
    // The release is sent to lblCopy although the focus has left it, to show that no press is
    // still pending there; the count stays at 1.
    QTest::keyRelease(viewer->lblCopy, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
}

// Return and Space click when pressed alone, so the last two rows show that Ctrl and Shift prevent
// it. The keypad modifier, in clickingKeys, is one that must not.
void TestAccessibility::otherKeysDoNotClick_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("A") << Qt::Key_A << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Shift+Space") << Qt::Key_Space << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestAccessibility::otherKeysDoNotClick()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    LinkLabel *highlight = focusedHighlight();
    QVERIFY(highlight);
    QSignalSpy clicks(highlight, &LinkLabel::clicked);
    // Sends both the press and the release, so a click at either moment would be counted.
    QTest::keyClick(highlight, key, modifiers);
    QCOMPARE(clicks.count(), 0);
}

void TestAccessibility::mouseClickLeavesTheFocus()
{
    // The selection a label works on stays in the focused view.
    QVERIFY(open(Window::Readme));
    auto *viewer = qobject_cast<frmTextEd *>(m_window.data());
    // The selection below is made in the view, which has to have the focus before the click for
    // the later check to mean anything.
    QTRY_COMPARE(QApplication::focusWidget(), viewer->rtMain);
    QTextCursor cursor(viewer->rtMain->document());
    // A new cursor stands at the start of the document, so moving to the end of the word while
    // keeping the anchor selects "Huevix" and leaves out the space after it.
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    viewer->rtMain->setTextCursor(cursor);
    QTest::mouseClick(viewer->lblCopy, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), viewer->rtMain);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Huevix"));
}

// Compares pictures of the label: focus must change how it is drawn, and losing the focus must
// bring back the first picture exactly.
void TestAccessibility::focusRectangleOnlyWithFocus()
{
    QVERIFY(open(Window::Readme));
    auto *viewer = qobject_cast<frmTextEd *>(m_window.data());
    LinkLabel *copy = viewer->lblCopy;
    // Taken while the label does not have the focus, as the picture the other two are compared
    // with.
    const QImage before = copy->grab().toImage();
    copy->setFocus(Qt::TabFocusReason);
    QVERIFY(copy->hasFocus());
    const QImage focused = copy->grab().toImage();
    QVERIFY(focused != before);
    viewer->rtMain->setFocus(Qt::TabFocusReason);
    QCOMPARE(copy->grab().toImage(), before);
}

// The macro makes the temporary home, the application and the test object in that order, and sets
// the C locale so that number texts do not depend on the machine's language.
HUEVIX_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
