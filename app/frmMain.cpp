#include "app/frmMain.h"

#include "about/frmAbout.h"
#include "app/installation.h"
#include "app/platform.h"
#include "app/settings.h"
#include "app/statefile.h"
#include "contrast/frmContrast.h"
#include "options/frmOptions.h"
#include "pick/picker.h"
#include "readme/frmTextEd.h"
#include "shell/shell.h"
#include "toolkit/legacyfont.h"
#include "toolkit/line.h"
#include "toolkit/messagebox.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/windowlifetime.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The client area under the menu bar, in twips, and the status bar's height.
constexpr double clientWidth = 2985;
constexpr double clientHeight = 3930;
constexpr double statusHeight = 255;
constexpr double startLeft = 7020;
constexpr double startTop = 2295;
// What the status line shows of a text that is no colour code.
constexpr qsizetype refusedPreviewLength = 40;
// Said after a code whose colour sRGB cannot show.
const QString outsideSrgbNote = QStringLiteral(" \u2014 outside sRGB, nearest shown");

// Edit > Copy As, in the order of the formats' table. A screen reader hears
// the caption, and the mnemonic as the item's key.
const std::pair<CodeFormat, QString> copyAsCaptions[] = {
    {CodeFormat::Css, QStringLiteral("&CSS Code")},
    {CodeFormat::Hsl, QStringLiteral("H&SL Code")},
    {CodeFormat::Hwb, QStringLiteral("H&WB Code")},
    {CodeFormat::Oklch, QStringLiteral("&OKLCH Code")},
    {CodeFormat::Oklab, QStringLiteral("O&KLab Code")},
    {CodeFormat::Lab, QStringLiteral("&Lab Code")},
    {CodeFormat::Lch, QStringLiteral("LC&H Code")},
};

// Why Paste Code found no text to read.
QString notPasted(ClipboardContent::Held held)
{
    switch (held) {
    case ClipboardContent::Held::Nothing:
        return QStringLiteral("Not pasted: the clipboard is empty");
    case ClipboardContent::Held::Image:
        return QStringLiteral("Not pasted: the clipboard holds an image, no text");
    case ClipboardContent::Held::NoText:
        return QStringLiteral("Not pasted: the clipboard holds no text");
    case ClipboardContent::Held::NoAnswer:
        return QStringLiteral("Not pasted: the clipboard's owner did not answer");
    case ClipboardContent::Held::Text:
        break;
    }
    return {};
}

QLabel *makeBox(QWidget *parent, const QString &name, const QRect &place, const QColor &colour)
{
    auto *box = new QLabel(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setAutoFillBackground(true);
    setBackgroundColour(box, colour);
    return box;
}

// The sample box has no text of its own: what it shows is spelled out for
// assistive technology as the status line spells it.
void colourSample(QLabel *sample, int red, int green, int blue, const QString &spelledOut)
{
    setBackgroundColour(sample, toQColor(RGB(red, green, blue)));
    sample->setAccessibleDescription(spelledOut);
}

// The widest of the ten digits at that font, three times: what "255" needs.
qreal threeDigits(const QFont &font, const QWidget *field)
{
    const QFontMetricsF metrics(font, field);
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    return 3 * digit;
}

// The pixel size a font of that many points gets, rounded as Qt rounds it.
int pixelsOf(qreal points, qreal dpi)
{
    return qRound(std::floor(points * dpi / 72 * 100 + 0.5) / 100);
}

// The fields were laid out for "MS Sans Serif", whose digits are 6 pixels
// wide at 96 DPI. The sans-serif that stands in for it has wider ones, and
// three of them would not fit: a right-aligned line edit then scrolls, and the
// first digit loses its left edge (at 1.5 times first). The field takes the
// largest size, up to the window's, in steps of a quarter point, at which three
// of its widest digits fit.
//
// Every pixel size measured costs a font of its own from fontconfig, the
// largest part of the start-up's own work. Where the digits' advances are not
// whole pixels, they are the font's design widths scaled to the pixel size
// (hinting light or none), so a size whose digits are wider than the room by
// that scale is passed without being measured; near the edge it is measured.
QFont fieldFont(const QLineEdit *field)
{
    // QLineEdit keeps 2 pixels between its frame and the text on either side,
    // and room for the cursor after the text.
    constexpr int lineEditMargin = 2;
    const QStyle *style = field->style();
    const qreal room =
        field->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) -
        2 * lineEditMargin - style->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field);
    QFont font = field->font();
    const qreal startWidth = threeDigits(font, field);
    const qreal dpi = field->logicalDpiY();
    const int startPixels = QFontInfo(font).pixelSize();
    const bool scales = startWidth / 3 != std::floor(startWidth / 3) &&
                        pixelsOf(font.pointSizeF(), dpi) == startPixels && startPixels > 0;
    // Far more than the rounding of three advances to 1/64 pixel.
    constexpr qreal tolerance = 0.25;
    qreal width = startWidth;
    while (font.pointSizeF() > 4 && width > room) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        if (scales &&
            startWidth * pixelsOf(font.pointSizeF(), dpi) / startPixels > room + tolerance)
            continue;
        width = threeDigits(font, field);
    }
    return font;
}

// The three fields are alike, so the first one's font serves them all.
QLineEdit *makeField(QWidget *parent, const QString &name, const QRect &place,
                     std::optional<QFont> &font)
{
    auto *field = new QLineEdit(QStringLiteral("255"), parent);
    field->setObjectName(name);
    field->setGeometry(place);
    field->setAlignment(Qt::AlignRight);
    // The field is only 25 pixels wide: keep all of it for the digits.
    field->setTextMargins(0, 0, 0, 0);
    if (!font)
        font = fieldFont(field);
    field->setFont(*font);
    return field;
}

QSlider *makeSlider(QWidget *parent, const QString &name, const QRect &place)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setGeometry(place);
    slider->setRange(0, 255);
    slider->setValue(255);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickInterval(20);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(settings::productName);
    setWindowIcon(QIcon(QStringLiteral(":/icons/huevix.png")));
    // Minimise but no maximise: the window keeps one size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(sansSerif(8.25));

    buildControls();
    buildMenus();
    m_clipboardReader = new ClipboardReader(this);
    connect(m_clipboardReader, &ClipboardReader::finished, this, &frmMain::pasteClipboardContent);
    Form_Load();
}

frmMain::~frmMain()
{
    windowLifetime::detachControls(this);
}

void frmMain::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    m_clientSize = twips::size(clientWidth, clientHeight, this);
    const int statusPixels = twips::toPixelsY(statusHeight, this);
    client->setFixedSize(m_clientSize.width(), m_clientSize.height() - statusPixels);
    setCentralWidget(client);

    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };

    lblSamp = makeBox(client, QStringLiteral("lblSamp"), at(180, 180, 2650, 1330),
                      palette().color(QPalette::Base));

    std::optional<QFont> fittedFont;

    txtRed = makeField(client, QStringLiteral("txtRed"), at(240, 1800, 375, 285), fittedFont);
    txtRed->setMaxLength(3);
    sldRed = makeSlider(client, QStringLiteral("sldRed"), at(720, 1800, 1695, 495));
    lblRed =
        makeBox(client, QStringLiteral("lblRed"), at(2520, 1920, 255, 255), toQColor(0x0000FF));

    txtGreen = makeField(client, QStringLiteral("txtGreen"), at(240, 2400, 375, 285), fittedFont);
    sldGreen = makeSlider(client, QStringLiteral("sldGreen"), at(720, 2400, 1695, 495));
    lblGreen =
        makeBox(client, QStringLiteral("lblGreen"), at(2520, 2520, 255, 255), toQColor(0x00FF00));

    txtBlue = makeField(client, QStringLiteral("txtBlue"), at(240, 3000, 375, 285), fittedFont);
    sldBlue = makeSlider(client, QStringLiteral("sldBlue"), at(720, 3000, 1695, 495));
    lblBlue =
        makeBox(client, QStringLiteral("lblBlue"), at(2520, 3120, 255, 255), toQColor(0xFF0000));

    // Separator under the menu bar, a sunken frame around the sample and a
    // raised one around the component rows.
    addEtchedLine(client, QStringLiteral("Line1"), QStringLiteral("Line2"), 0, 20, 3360, 20);
    new Line(client, QStringLiteral("Line3"), 120, 120, 2880, 120, lineGrey);
    new Line(client, QStringLiteral("Line4"), 120, 120, 120, 1560, lineGrey);
    new Line(client, QStringLiteral("Line5"), 120, 1560, 2880, 1560, lineWhite);
    new Line(client, QStringLiteral("Line6"), 2880, 120, 2880, 1560, lineWhite);
    new Line(client, QStringLiteral("Line7"), 120, 1680, 2880, 1680, lineWhite);
    new Line(client, QStringLiteral("Line8"), 120, 1680, 120, 3600, lineWhite);
    new Line(client, QStringLiteral("Line9"), 120, 3600, 2880, 3600, lineGrey);
    new Line(client, QStringLiteral("Line10"), 2880, 1680, 2880, 3600, lineGrey);

    Status = new QStatusBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setSizeGripEnabled(false);
    Status->setFixedHeight(statusPixels);
    Status->setFont(sansSerif(8.25));
    m_statusLabel = new QLabel(settings::initialStatusText, Status);
    m_statusLabel->setObjectName(QStringLiteral("StatusText"));
    // Pasted and dropped texts are shown in it: never as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    Status->addWidget(m_statusLabel, 1);
    setStatusBar(Status);

    // Sliders, fields and boxes look alike to a screen reader but for their names.
    const std::pair<Component, QString> components[] = {{Component::Red, QStringLiteral("Red")},
                                                        {Component::Green, QStringLiteral("Green")},
                                                        {Component::Blue, QStringLiteral("Blue")}};
    for (const auto &[component, name] : components) {
        const Row r = row(component);
        r.slider->setAccessibleName(name);
        r.field->setAccessibleName(name + QStringLiteral(" value"));
        r.swatch->setAccessibleName(name + QStringLiteral(" component"));
        r.swatch->setAccessibleDescription(QStringLiteral("Shows the ") + name.toLower() +
                                           QStringLiteral(" component alone"));
    }
    lblSamp->setAccessibleName(QStringLiteral("Mixed colour"));
    Status->setAccessibleName(QStringLiteral("Status"));

    setTabOrder(sldRed, sldGreen);
    setTabOrder(sldGreen, sldBlue);
    setTabOrder(sldBlue, txtRed);
    setTabOrder(txtRed, txtGreen);
    setTabOrder(txtGreen, txtBlue);

    connect(sldRed, &QSlider::sliderMoved, this, &frmMain::sldRed_Scroll);
    connect(sldRed, &QSlider::valueChanged, this, &frmMain::sldRed_Change);
    connect(sldGreen, &QSlider::sliderMoved, this, &frmMain::sldGreen_Scroll);
    connect(sldGreen, &QSlider::valueChanged, this, &frmMain::sldGreen_Change);
    connect(sldBlue, &QSlider::sliderMoved, this, &frmMain::sldBlue_Scroll);
    connect(sldBlue, &QSlider::valueChanged, this, &frmMain::sldBlue_Change);
    connect(txtRed, &QLineEdit::textChanged, this, &frmMain::txtRed_Change);
    connect(txtGreen, &QLineEdit::textChanged, this, &frmMain::txtGreen_Change);
    connect(txtBlue, &QLineEdit::textChanged, this, &frmMain::txtBlue_Change);
    connect(txtRed, &QLineEdit::editingFinished, this, &frmMain::txtRed_LostFocus);
    connect(txtGreen, &QLineEdit::editingFinished, this, &frmMain::txtGreen_LostFocus);
    connect(txtBlue, &QLineEdit::editingFinished, this, &frmMain::txtBlue_LostFocus);
    for (QLineEdit *field : {txtRed, txtGreen, txtBlue})
        field->installEventFilter(this);
    lblSamp->installEventFilter(this);
    // Colours dropped anywhere on the window; the fields, which take text
    // drops of their own, hand colours on to it.
    setAcceptDrops(true);
}

void frmMain::buildMenus()
{
    auto item = [this](QMenu *menu, const QString &name, const QString &caption,
                       const QKeySequence &shortcut, void (frmMain::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto menu = [](QMenu *parentMenu, const QString &name, const QString &caption) {
        QMenu *m = parentMenu->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    auto separator = [](QMenu *m, const QString &name) { m->addSeparator()->setObjectName(name); };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuOption = item(mnuFile, QStringLiteral("mnuOption"), QStringLiteral("Show Options"),
                     QKeySequence(Qt::CTRL | Qt::Key_O), &frmMain::mnuOption_Click);
    separator(mnuFile, QStringLiteral("Ln3"));
    mnuExit = item(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"),
                   QKeySequence(Qt::CTRL | Qt::Key_Q), &frmMain::mnuExit_Click);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuCopy = item(mnuEdit, QStringLiteral("mnuCopy"), QStringLiteral("C&opy"),
                   QKeySequence(Qt::CTRL | Qt::Key_C), &frmMain::mnuCopy_Click);
    mnuCRGB = item(mnuEdit, QStringLiteral("mnuCRGB"), QStringLiteral("&Copy RGB Code"),
                   QKeySequence(Qt::CTRL | Qt::Key_G), &frmMain::mnuCRGB_Click);
    mnuHex = item(mnuEdit, QStringLiteral("mnuHex"), QStringLiteral("Copy &Hex Code"),
                  QKeySequence(Qt::CTRL | Qt::Key_H), &frmMain::mnuHex_Click);
    mnuHTML = item(mnuEdit, QStringLiteral("mnuHTML"), QStringLiteral("Copy &HTMLCode"),
                   QKeySequence(Qt::CTRL | Qt::Key_T), &frmMain::mnuHTML_Click);
    separator(mnuEdit, QStringLiteral("Ln4"));
    // Today's CSS forms beside the three codes of old, which keep their keys.
    mnuCopyAs = menu(mnuEdit, QStringLiteral("mnuCopyAs"), QStringLiteral("Copy &As"));
    for (const auto &[format, caption] : copyAsCaptions) {
        const QString name = codeFormatName(format);
        QAction *action = mnuCopyAs->addAction(caption);
        action->setObjectName(QStringLiteral("mnuCopyAs") + name.left(1).toUpper() + name.mid(1));
        connect(action, &QAction::triggered, this,
                [this, format = format] { copyCode(colourCode(format)); });
    }
    // Ctrl+V stays the fields' own paste.
    mnuPaste = item(mnuEdit, QStringLiteral("mnuPaste"), QStringLiteral("&Paste Code"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &frmMain::mnuPaste_Click);
    mnuPick = item(mnuEdit, QStringLiteral("mnuPick"), QStringLiteral("Pick from &Screen"),
                   QKeySequence(Qt::CTRL | Qt::Key_P), &frmMain::mnuPick_Click);
    mnuContrast = item(mnuEdit, QStringLiteral("mnuContrast"), QStringLiteral("Co&ntrast..."), {},
                       &frmMain::mnuContrast_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuRead = item(mnuHelp, QStringLiteral("mnuRead"), QStringLiteral("Readme"),
                   QKeySequence(Qt::Key_F1), &frmMain::mnuRead_Click);
    mnuWeb = menu(mnuHelp, QStringLiteral("mnuWeb"), QStringLiteral("On the Web"));
    mnuHP = item(mnuWeb, QStringLiteral("mnuHP"), QStringLiteral("Huevix Homepage"), {},
                 &frmMain::mnuHP_Click);
    mnuMV = item(mnuWeb, QStringLiteral("mnuMV"), QStringLiteral("Marvane Homepage"), {},
                 &frmMain::mnuMV_Click);
    mnuDV = item(mnuWeb, QStringLiteral("mnuDV"), QStringLiteral("Dorvis' Homepage"), {},
                 &frmMain::mnuDV_Click);
    separator(mnuHelp, QStringLiteral("Ln1"));
    mnuConfigINI = item(mnuHelp, QStringLiteral("mnuConfigINI"),
                        QStringLiteral("Check Config.INI..."), {}, &frmMain::mnuConfigINI_Click);
    separator(mnuHelp, QStringLiteral("Ln2"));
    mnuAbout = item(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("About Huevix 98..."), {},
                    &frmMain::mnuAbout_Click);

    // The menu bar sits above the client area, which keeps its design size.
    setFixedSize(m_clientSize.width(), m_clientSize.height() + menuBar()->sizeHint().height());
}

void frmMain::Form_Load()
{
    move(twips::point(startLeft, startTop, this));
    m_loaded = loadState();
}

bool frmMain::loadState()
{
    const installation::Places places = installation::current();
    m_statePath = places.stateFile;
    // An installed program makes the user's state from the shipped default at
    // its first start; one that already has a state keeps it.
    if (places.installed)
        shell::installCopy(places.shippedState, m_statePath);
    const std::optional<SavedState> state = readStateFile(m_statePath);
    if (!state) {
        messageBox::show(this, installation::loadFailedText(places),
                         QStringLiteral("CONFIG.INI Error"));
        return false;
    }
    setComponentText(Component::Red, state->red);
    setComponentText(Component::Green, state->green);
    setComponentText(Component::Blue, state->blue);
    m_loadedLeft = state->left;
    m_loadedTop = state->top;
    placeOnScreen(QPoint(twips::toPixelsX(state->left, this), twips::toPixelsY(state->top, this)));
    auto whole = [](const QLineEdit *field) {
        return wholeComponent(readComponentNumber(field->text()).value_or(0));
    };
    const int red = whole(txtRed);
    const int green = whole(txtGreen);
    const int blue = whole(txtBlue);
    colourSample(lblSamp, red, green, blue, statusText(red, green, blue));
    return true;
}

void frmMain::setComponentText(Component component, const QString &text)
{
    QLineEdit *field = row(component).field;
    // A saved text longer than the field takes would be cut ("1000" to "100");
    // its number is what was saved, so that goes in instead.
    if (text.size() > field->maxLength()) {
        const double number = readComponentNumber(text).value_or(0);
        field->setText(number > 255 ? QStringLiteral("255")
                                    : QString::number(wholeComponent(number)));
        return;
    }
    field->setText(text);
}

void frmMain::placeOnScreen(QPoint position)
{
    // A position saved on a screen that is gone would open the window where
    // nobody sees it; it then goes onto the nearest screen instead.
    const QRect wanted(position, size());
    const QSize enough(std::min(wanted.width(), 40), std::min(wanted.height(), 20));
    QScreen *nearest = nullptr;
    qint64 nearestDistance = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect seen = area.intersected(wanted);
        if (seen.width() >= enough.width() && seen.height() >= enough.height()) {
            move(position);
            return;
        }
        const QPoint offset = area.center() - wanted.center();
        const qint64 distance = qint64(offset.x()) * offset.x() + qint64(offset.y()) * offset.y();
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    if (!nearest) {
        move(position);
        return;
    }
    const QRect area = nearest->availableGeometry();
    move(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - width() + 1)),
         std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
}

void frmMain::showEvent(QShowEvent *event)
{
    // Sent before the window system shows the window: its place is still the
    // one asked for, and the client area where Qt put it.
    if (!m_askedPlace) {
        m_askedPlace = pos();
        m_askedClientPlace = geometry().topLeft();
    }
    QMainWindow::showEvent(event);
}

void frmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's placing of the window is the first move of its
    // client area: nobody could have moved it before. Until then the frame
    // can be reported around a client area that is still where Qt put it;
    // and weston shows the window at the screen's corner first and only then
    // where asked, a place placementOffset turns down.
    if (m_placementOffset || !m_askedPlace || geometry().topLeft() == m_askedClientPlace)
        return;
    if (const QWindow *window = windowHandle())
        m_placementOffset =
            platform::placementOffset(*m_askedPlace, pos(), window->frameMargins());
}

void frmMain::saveState()
{
    // On Wayland the compositor places the window and Qt reports a made-up
    // place for it; saving that would move the window at every start.
    const bool placeKnown = platform::reportsWindowPlace(QGuiApplication::platformName());
    const QPoint place = pos() + m_placementOffset.value_or(QPoint());
    const double left = placeKnown ? twips::fromPixelsX(place.x(), this) : m_loadedLeft;
    const double top = placeKnown ? twips::fromPixelsY(place.y(), this) : m_loadedTop;
    // Failures are silent: the program goes on closing.
    writeStateFile(m_statePath, {txtRed->text(), txtGreen->text(), txtBlue->text(), left, top});
}

void frmMain::saveCurrentState()
{
    restoreInvalidTexts();
    saveState();
}

void frmMain::checkStateFile()
{
    const installation::Places places = installation::current();
    const bool found = shell::fileExists(places.stateFile);
    messageBox::show(this, installation::checkText(places, found),
                     found ? QStringLiteral("Config.INI Availability")
                           : QStringLiteral("CONFIG.INI Availability"));
}

QSize frmMain::clientSize() const
{
    return m_clientSize;
}

QString frmMain::statusLine() const
{
    return m_statusLabel->text();
}

void frmMain::setStatusLine(const QString &text)
{
    m_statusLabel->setText(text);
}

frmMain::Row frmMain::row(Component component) const
{
    switch (component) {
    case Component::Red:
        return {txtRed, sldRed, lblRed};
    case Component::Green:
        return {txtGreen, sldGreen, lblGreen};
    case Component::Blue:
        break;
    }
    return {txtBlue, sldBlue, lblBlue};
}

void frmMain::refreshComponent(Component component)
{
    // While the thumb is dragged the slider reports the move before it takes
    // the new value, so its position is the value to show.
    const int red = sldRed->sliderPosition();
    const int green = sldGreen->sliderPosition();
    const int blue = sldBlue->sliderPosition();
    const QString spelledOut = statusText(red, green, blue);
    colourSample(lblSamp, red, green, blue, spelledOut);
    setStatusLine(spelledOut);
    const Row r = row(component);
    const int value = r.slider->sliderPosition();
    ColourValue alone = 0;
    switch (component) {
    case Component::Red:
        alone = RGB(value, 0, 0);
        break;
    case Component::Green:
        alone = RGB(0, value, 0);
        break;
    case Component::Blue:
        alone = RGB(0, 0, value);
        break;
    }
    setBackgroundColour(r.swatch, toQColor(alone));
    r.field->setText(QString::number(value));
}

void frmMain::applyComponentText(Component component)
{
    const Row r = row(component);
    std::optional<double> number = readComponentNumber(r.field->text());
    // Text that is not a number yet leaves the slider alone; it is put right
    // when editing ends.
    if (!number)
        return;
    if (*number > 255) {
        // Runs this again, nested, on "255".
        r.field->setText(QStringLiteral("255"));
        number = readComponentNumber(r.field->text());
        if (!number)
            return;
    }
    r.slider->setValue(wholeComponent(*number));
}

void frmMain::restoreInvalidText(Component component)
{
    const Row r = row(component);
    if (!readComponentNumber(r.field->text()))
        r.field->setText(QString::number(r.slider->value()));
}

void frmMain::restoreInvalidTexts()
{
    for (Component c : {Component::Red, Component::Green, Component::Blue})
        restoreInvalidText(c);
}

void frmMain::sldRed_Scroll()
{
    refreshComponent(Component::Red);
}

void frmMain::sldRed_Change()
{
    refreshComponent(Component::Red);
}

void frmMain::sldGreen_Scroll()
{
    refreshComponent(Component::Green);
}

void frmMain::sldGreen_Change()
{
    refreshComponent(Component::Green);
}

void frmMain::sldBlue_Scroll()
{
    refreshComponent(Component::Blue);
}

void frmMain::sldBlue_Change()
{
    refreshComponent(Component::Blue);
}

void frmMain::txtRed_Change()
{
    applyComponentText(Component::Red);
}

void frmMain::txtGreen_Change()
{
    applyComponentText(Component::Green);
}

void frmMain::txtBlue_Change()
{
    applyComponentText(Component::Blue);
}

void frmMain::txtRed_LostFocus()
{
    restoreInvalidText(Component::Red);
}

void frmMain::txtGreen_LostFocus()
{
    restoreInvalidText(Component::Green);
}

void frmMain::txtBlue_LostFocus()
{
    restoreInvalidText(Component::Blue);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblSamp) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                lblSamp_MouseDown(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            lblSamp_MouseMove(mouse->position().toPoint(), mouse->buttons());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_sampleDragStart.reset();
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // A colour dropped onto a field sets all three, as anywhere else on the
    // window; other text goes into the field as the field itself puts it.
    if (qobject_cast<QLineEdit *>(watched)) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (acceptColourDrag(static_cast<QDropEvent *>(event)))
                return true;
            break;
        case QEvent::Drop:
            if (takeColourDrop(static_cast<QDropEvent *>(event)))
                return true;
            break;
        case QEvent::DragLeave:
            m_dragged.reset();
            break;
        default:
            break;
        }
    }
    // A line edit claims Ctrl+C even with nothing selected and then does
    // nothing; without a selection the menu's Copy must run instead.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (field && !field->hasSelectedText() && key->matches(QKeySequence::Copy)) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString frmMain::codeText(Component component) const
{
    const Row r = row(component);
    if (readComponentNumber(r.field->text()))
        return r.field->text();
    return QString::number(r.slider->value());
}

QString frmMain::colourCode(CodeFormat format) const
{
    return ::colourCode(format, codeText(Component::Red), codeText(Component::Green),
                        codeText(Component::Blue));
}

void frmMain::copyCode(const QString &code)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(code);
    setStatusLine(QStringLiteral("Copied: ") + clipboard->text());
}

void frmMain::setColour(int red, int green, int blue)
{
    setComponentText(Component::Red, QString::number(red));
    setComponentText(Component::Green, QString::number(green));
    setComponentText(Component::Blue, QString::number(blue));
}

void frmMain::takeColour(const ReadCode &code, const QString &how)
{
    setColour(code.red, code.green, code.blue);
    setStatusLine(how + code.described() + (code.outsideSrgb ? outsideSrgbNote : QString()));
}

void frmMain::startWithColour(const ReadCode &code)
{
    setColour(code.red, code.green, code.blue);
    // The status line spells the colour out, as at every start; only a
    // colour shown other than the code asks says which code it was.
    if (code.outsideSrgb)
        setStatusLine(QStringLiteral("Started with: ") + code.described() + outsideSrgbNote);
}

void frmMain::mnuPaste_Click()
{
    // A second paste while the first still waits for the clipboard's owner
    // would only ask it again.
    m_clipboardReader->read();
}

void frmMain::pasteClipboardContent(const ClipboardContent &content)
{
    if (content.held != ClipboardContent::Held::Text) {
        setStatusLine(notPasted(content.held));
        return;
    }
    if (const std::optional<ReadCode> code = readColourCode(content.text)) {
        takeColour(*code, QStringLiteral("Pasted: "));
        return;
    }
    if (content.text.isEmpty())
        setStatusLine(QStringLiteral("Not pasted: the clipboard's text is empty"));
    else if (content.text.trimmed().isEmpty())
        setStatusLine(QStringLiteral("Not pasted: the clipboard's text is only blanks"));
    else
        setStatusLine(QStringLiteral("Not a colour code: ") +
                      oneLinePreview(content.text, refusedPreviewLength));
}

std::optional<ReadCode> frmMain::draggedColour(const QDropEvent *event)
{
    if (event->type() == QEvent::DragEnter || !m_dragged)
        m_dragged = readColourData(*event->mimeData());
    return *m_dragged;
}

bool frmMain::acceptColourDrag(QDropEvent *event)
{
    const std::optional<ReadCode> code = draggedColour(event);
    if (!(event->possibleActions() & Qt::CopyAction) || !code)
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

bool frmMain::takeColourDrop(QDropEvent *event)
{
    const std::optional<ReadCode> code = draggedColour(event);
    m_dragged.reset();
    if (!(event->possibleActions() & Qt::CopyAction) || !code)
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    takeColour(*code, QStringLiteral("Dropped: "));
    return true;
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptColourDrag(event))
        event->ignore();
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptColourDrag(event))
        event->ignore();
}

void frmMain::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragged.reset();
    QMainWindow::dragLeaveEvent(event);
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (!takeColourDrop(event))
        event->ignore();
}

void frmMain::lblSamp_MouseDown(const QPoint &at)
{
    m_sampleDragStart = at;
}

void frmMain::lblSamp_MouseMove(const QPoint &at, Qt::MouseButtons buttons)
{
    if (!m_sampleDragStart || !(buttons & Qt::LeftButton) ||
        (at - *m_sampleDragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    m_sampleDragStart.reset();
    // The colour goes out as other programs take colours, and as its HTML
    // code for those that take only text.
    const QColor colour = toQColor(RGB(sldRed->value(), sldGreen->value(), sldBlue->value()));
    auto *data = new QMimeData;
    data->setColorData(colour);
    data->setText(colourCode(CodeFormat::Html));
    auto *drag = new QDrag(lblSamp);
    drag->setMimeData(data);
    QPixmap swatch(twips::toPixelsX(360, this), twips::toPixelsY(360, this));
    swatch.fill(colour);
    drag->setPixmap(swatch);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void frmMain::mnuCopy_Click()
{
    QString selected;
    if (auto *field = qobject_cast<QLineEdit *>(focusWidget()))
        selected = field->selectedText();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(selected);
}

void frmMain::mnuCRGB_Click()
{
    copyCode(colourCode(CodeFormat::Rgb));
}

void frmMain::mnuHex_Click()
{
    copyCode(colourCode(CodeFormat::Hex));
}

void frmMain::mnuHTML_Click()
{
    copyCode(colourCode(CodeFormat::Html));
}

void frmMain::mnuPick_Click()
{
    // One pick at a time, here or in the contrast window.
    if (m_picker || (m_contrast && m_contrast->picking()))
        return;
    ColourShown shown;
    for (Component c : {Component::Red, Component::Green, Component::Blue}) {
        const Row r = row(c);
        shown.texts[static_cast<int>(c)] = r.field->text();
        shown.values[static_cast<int>(c)] = r.slider->value();
    }
    shown.status = statusLine();
    m_beforePick = shown;
    m_picker = screenPicker::make(this).release();
    connect(m_picker, &ScreenPicker::hovered, this, &frmMain::showPickedColour);
    connect(m_picker, &ScreenPicker::picked, this, [this](const QColor &colour) {
        showPickedColour(colour);
        endPick();
    });
    connect(m_picker, &ScreenPicker::cancelled, this, [this] {
        restoreColourBeforePick();
        endPick();
    });
    connect(m_picker, &ScreenPicker::failed, this, [this](const QString &message) {
        restoreColourBeforePick();
        endPick();
        messageBox::show(this, message, QStringLiteral("Pick from Screen"));
    });
    m_picker->start();
}

void frmMain::showPickedColour(const QColor &colour)
{
    setColour(colour.red(), colour.green(), colour.blue());
}

void frmMain::restoreColourBeforePick()
{
    if (!m_beforePick)
        return;
    const ColourShown &shown = *m_beforePick;
    const Component components[] = {Component::Red, Component::Green, Component::Blue};
    // The sliders first, which also rewrites their fields with plain numbers;
    // then the texts as they were, which now move no slider.
    for (Component c : components)
        row(c).slider->setValue(shown.values[static_cast<int>(c)]);
    for (Component c : components)
        row(c).field->setText(shown.texts[static_cast<int>(c)]);
    setStatusLine(shown.status);
}

void frmMain::endPick()
{
    m_beforePick.reset();
    // The picker may still be inside the signal that ended the pick.
    if (m_picker)
        m_picker->deleteLater();
    m_picker = nullptr;
}

void frmMain::cancelPick()
{
    if (m_picker)
        m_picker->cancel();
    // A picker that had nothing left to cancel still leaves the colour as it was.
    if (m_picker) {
        restoreColourBeforePick();
        endPick();
    }
}

void frmMain::mnuContrast_Click()
{
    // Made once and only hidden when closed, so its background stays.
    if (!m_contrast)
        m_contrast = new frmContrast(this);
    windowLifetime::bringUp(m_contrast);
}

void frmMain::mnuOption_Click()
{
    auto *options = new frmOptions(this);
    windowLifetime::keepsProgramRunning(options);
    options->show();
    setEnabled(false);
}

void frmMain::mnuExit_Click()
{
    saveCurrentState();
    // Ends the event loop without closing any window, so no close handling runs.
    QCoreApplication::exit(0);
}

void frmMain::mnuRead_Click()
{
    if (!m_readme) {
        m_readme = new frmTextEd();
        windowLifetime::keepsProgramRunning(m_readme);
    }
    windowLifetime::bringUp(m_readme);
}

void frmMain::mnuHP_Click()
{
    shell::openAddress(this, settings::makerAddress);
}

void frmMain::mnuMV_Click()
{
    shell::openAddress(this, settings::makerAddress);
}

void frmMain::mnuDV_Click()
{
    shell::openAddress(this, settings::authorHomePage);
}

void frmMain::mnuConfigINI_Click()
{
    checkStateFile();
}

void frmMain::mnuAbout_Click()
{
    if (!m_about) {
        m_about = new frmAbout();
        windowLifetime::keepsProgramRunning(m_about);
    }
    windowLifetime::bringUp(m_about);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize()
{
    // A minimised window cannot take a size; it gets it back when restored.
    if (isMinimized())
        return;
    const QSize fixed = minimumSize();
    if (size() != fixed)
        resize(fixed);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // While the options window is open the main window takes no input, the
    // close box included.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    // Closing while picking saves the colour held before the pick.
    cancelPick();
    // The contrast window shows this window's colour: it goes with it.
    if (m_contrast)
        m_contrast->close();
    saveCurrentState();
}
