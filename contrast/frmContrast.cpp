#include "contrast/frmContrast.h"

#include "app/frmMain.h"
#include "colour/codereader.h"
#include "pick/picker.h"
#include "toolkit/legacyfont.h"
#include "toolkit/messagebox.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/windowrole.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr double clientWidth = 5400;
constexpr double clientHeight = 5430;
constexpr double statusHeight = 255;
// Beside the main window at its usual place.
constexpr double startLeft = 10200;
constexpr double startTop = 2295;
// What the status line shows of a text that is no colour code.
constexpr qsizetype refusedPreviewLength = 40;

struct CheckCaption
{
    ContrastCheck check;
    const char *name;
    const char *caption;
};

// WCAG 2.x: 1.4.3 (AA), 1.4.6 (AAA) and 1.4.11 (graphics and controls).
constexpr CheckCaption checkCaptions[] = {
    {ContrastCheck::AaNormal, "lblAA", "AA normal text (4.5:1)"},
    {ContrastCheck::AaLarge, "lblAALarge", "AA large text (3:1)"},
    {ContrastCheck::AaaNormal, "lblAAA", "AAA normal text (7:1)"},
    {ContrastCheck::AaaLarge, "lblAAALarge", "AAA large text (4.5:1)"},
    {ContrastCheck::Graphics, "lblGraphics", "Graphics and controls (3:1)"},
};

template <typename Control> Control *named(Control *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                  const QFont &font)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    label->setFont(font);
    return label;
}

QLabel *makeSwatch(QWidget *parent, const QString &name, const QRect &place)
{
    auto *swatch = named(new QLabel(parent), name);
    swatch->setGeometry(place);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    return swatch;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        const QRect &place)
{
    auto *button = named(new QPushButton(caption, parent), name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// A figure's label says it whole to a screen reader too, and is set only
// when it changes: setting a name raises an accessibility event each time.
void showFigure(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->setAccessibleName(text);
}

QString htmlCodeOf(ColourValue colour)
{
    return colourCode(CodeFormat::Html, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

ColourValue colourOf(const QColor &colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

} // namespace

frmContrast::frmContrast(frmMain *mainWindow) : QWidget(mainWindow), m_main(mainWindow)
{
    // A window, and one to a screen reader, before the title is set: what the
    // window is to a screen reader is settled by then.
    windowRole::presentPlainWidgetsAsWindows();
    // A tool window of the main window: it stays above it, has no task-bar
    // button of its own and goes when the main window goes.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("frmContrast"));
    setWindowTitle(QStringLiteral("Huevix 98 - Contrast"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/huevix.png")));
    setFont(sansSerif(8.25));

    buildControls();

    for (QSlider *slider : {m_main->sldRed, m_main->sldGreen, m_main->sldBlue}) {
        connect(slider, &QSlider::valueChanged, this, &frmContrast::mainColour_Change);
        connect(slider, &QSlider::sliderMoved, this, &frmContrast::mainColour_Change);
    }
    connect(txtBack, &QLineEdit::textChanged, this, &frmContrast::txtBack_Change);
    connect(cmdPick, &QPushButton::clicked, this, &frmContrast::cmdPick_Click);
    connect(cmdSwap, &QPushButton::clicked, this, &frmContrast::cmdSwap_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmContrast::cmdClose_Click);

    txtBack->setText(htmlCodeOf(m_background));
    setStatusText(QStringLiteral("Type, paste or pick a background"));
    mainColour_Change();
}

void frmContrast::buildControls()
{
    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };
    const QFont font = sansSerif(8.25);

    lblTextCaption = makeLabel(this, QStringLiteral("lblTextCaption"), QStringLiteral("Text:"),
                               at(120, 180, 1080, 255), font);
    lblText = makeSwatch(this, QStringLiteral("lblText"), at(1200, 120, 375, 315));
    lblTextCode =
        makeLabel(this, QStringLiteral("lblTextCode"), QString(), at(1680, 180, 1800, 255), font);

    lblBackCaption = makeLabel(this, QStringLiteral("lblBackCaption"),
                               QStringLiteral("&Background:"), at(120, 600, 1080, 255), font);
    lblBack = makeSwatch(this, QStringLiteral("lblBack"), at(1200, 540, 375, 315));
    txtBack = named(new QLineEdit(this), QStringLiteral("txtBack"));
    txtBack->setGeometry(at(1680, 540, 1800, 315));
    lblBackCaption->setBuddy(txtBack);
    cmdPick = makeButton(this, QStringLiteral("cmdPick"), QStringLiteral("&Pick"),
                         at(3600, 510, 795, 375));
    cmdSwap = makeButton(this, QStringLiteral("cmdSwap"), QStringLiteral("S&wap"),
                         at(4485, 510, 795, 375));

    // The sample: the text colour on the background at WCAG's sizes, normal
    // text and the two kinds of large text.
    lblSample = makeSwatch(this, QStringLiteral("lblSample"), at(120, 1020, 5160, 1560));
    auto sampleLine = [this](const QString &name, const QString &text, double top, double height,
                             const QFont &sampleFont) {
        QLabel *line =
            makeLabel(lblSample, name, text, twips::rect(120, top, 4920, height, this), sampleFont);
        // The colours come from the sample box's palette.
        line->setAutoFillBackground(false);
        return line;
    };
    lblNormal = sampleLine(QStringLiteral("lblNormal"), QStringLiteral("Normal text, 12 pt"), 90,
                           360, sansSerif(12));
    lblLarge = sampleLine(QStringLiteral("lblLarge"), QStringLiteral("Large text, 18 pt"), 510, 540,
                          sansSerif(18));
    lblLargeBold =
        sampleLine(QStringLiteral("lblLargeBold"), QStringLiteral("Large text, 14 pt bold"), 1080,
                   420, sansSerif(14, true));

    lblRatio = makeLabel(this, QStringLiteral("lblRatio"), QString(), at(120, 2700, 5160, 255),
                         sansSerif(8.25, true));
    std::array<QLabel **, 5> checkLabels{&lblAA, &lblAALarge, &lblAAA, &lblAAALarge, &lblGraphics};
    for (int i = 0; i < 5; ++i) {
        *checkLabels[i] = makeLabel(this, QString::fromLatin1(checkCaptions[i].name), QString(),
                                    at(240, 3030 + 270 * i, 5040, 255), font);
    }
    lblApca = makeLabel(this, QStringLiteral("lblApca"), QString(), at(120, 4440, 5160, 255), font);

    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"),
                          at(4485, 4800, 795, 375));

    const QSize client = twips::size(clientWidth, clientHeight, this);
    const int statusPixels = twips::toPixelsY(statusHeight, this);
    Status = named(new QStatusBar(this), QStringLiteral("Status"));
    Status->setSizeGripEnabled(false);
    Status->setGeometry(0, client.height() - statusPixels, client.width(), statusPixels);
    m_statusLabel = named(new QLabel(Status), QStringLiteral("StatusText"));
    // Typed and pasted texts are shown in it: never as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    Status->addWidget(m_statusLabel, 1);
    setFixedSize(client);

    lblText->setAccessibleName(QStringLiteral("Text colour"));
    lblBack->setAccessibleName(QStringLiteral("Background colour"));
    txtBack->setAccessibleName(QStringLiteral("Background colour code"));
    txtBack->setAccessibleDescription(
        QStringLiteral("Any code Paste Code reads, such as #FFFFFF or rgb(255, 255, 255)"));
    cmdPick->setAccessibleDescription(QStringLiteral("Picks the background from the screen"));
    cmdSwap->setAccessibleDescription(
        QStringLiteral("Makes the text the background and the background the text"));
    lblSample->setAccessibleName(QStringLiteral("Sample"));
    lblSample->setAccessibleDescription(QStringLiteral("The text colour on the background"));
    Status->setAccessibleName(QStringLiteral("Status"));

    // The field first, then the buttons as they stand.
    setTabOrder(txtBack, cmdPick);
    setTabOrder(cmdPick, cmdSwap);
    setTabOrder(cmdSwap, cmdClose);
    txtBack->setFocus();
}

QString frmContrast::statusText() const
{
    return m_statusLabel->text();
}

void frmContrast::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

void frmContrast::refresh()
{
    // A hidden window catches up when it is shown again.
    if (!isVisible())
        return;
    const bool textChanged = m_shownText != m_text;
    const bool backgroundChanged = m_shownBackground != m_background;
    if (!textChanged && !backgroundChanged)
        return;
    if (textChanged) {
        setBackgroundColour(lblText, toQColor(m_text));
        const QString code = htmlCodeOf(m_text);
        lblTextCode->setText(code);
        lblText->setAccessibleDescription(code);
    }
    if (backgroundChanged) {
        setBackgroundColour(lblBack, toQColor(m_background));
        lblBack->setAccessibleDescription(htmlCodeOf(m_background));
    }
    QPalette sample = lblSample->palette();
    sample.setColor(QPalette::Window, toQColor(m_background));
    sample.setColor(QPalette::WindowText, toQColor(m_text));
    lblSample->setPalette(sample);
    m_shownText = m_text;
    m_shownBackground = m_background;

    const Contrast contrast = contrastOf(m_text, m_background);
    showFigure(lblRatio,
               QStringLiteral("Contrast ratio (WCAG 2): ") + contrastRatioText(contrast.ratio));
    std::array<QLabel *, 5> checkLabels{lblAA, lblAALarge, lblAAA, lblAAALarge, lblGraphics};
    for (int i = 0; i < 5; ++i) {
        const CheckCaption &check = checkCaptions[i];
        showFigure(checkLabels[i], QLatin1String(check.caption) + (contrast.passes(check.check)
                                                                       ? QStringLiteral(": Pass")
                                                                       : QStringLiteral(": Fail")));
    }
    showFigure(lblApca, QStringLiteral("APCA Lc ") + lcText(contrast.lc) +
                            QStringLiteral(" (a draft measure of WCAG 3)"));
}

void frmContrast::mainColour_Change()
{
    if (!m_main)
        return;
    // While a thumb is dragged its position is ahead of its value, as in
    // the main window's own sample.
    m_text = RGB(m_main->sldRed->sliderPosition(), m_main->sldGreen->sliderPosition(),
                 m_main->sldBlue->sliderPosition());
    refresh();
}

void frmContrast::txtBack_Change()
{
    const QString text = txtBack->text();
    const std::optional<ReadCode> code = readColourCode(text);
    if (!code) {
        // The background stays what it was until the field holds a colour.
        setStatusText(text.trimmed().isEmpty()
                          ? QStringLiteral("Type a colour code for the background")
                          : QStringLiteral("Not a colour code: ") +
                                oneLinePreview(text, refusedPreviewLength));
        return;
    }
    m_background = RGB(code->red, code->green, code->blue);
    QString status = QStringLiteral("Background: ") + code->described();
    if (code->outsideSrgb)
        status += QStringLiteral(" \u2014 outside sRGB, nearest shown");
    // As for Paste Code: nothing is known beneath a background.
    if (code->alpha < 1)
        status += QStringLiteral(" \u2014 its alpha is left out");
    setStatusText(status);
    refresh();
}

void frmContrast::setBackgroundCode(ColourValue colour)
{
    txtBack->setText(htmlCodeOf(colour));
}

void frmContrast::cmdSwap_Click()
{
    if (!m_main)
        return;
    const ColourValue oldText = m_text;
    const ColourValue oldBackground = m_background;
    setBackgroundCode(oldText);
    // The main window's sliders bring the text back here.
    m_main->setColour(oldBackground & 0xFF, (oldBackground >> 8) & 0xFF,
                      (oldBackground >> 16) & 0xFF);
    setStatusText(QStringLiteral("Swapped: ") + htmlCodeOf(m_text) + QStringLiteral(" on ") +
                  htmlCodeOf(m_background));
}

void frmContrast::cmdPick_Click()
{
    // One pick at a time, here or in the main window.
    if (m_picker || (m_main && m_main->picking()))
        return;
    m_codeBeforePick = txtBack->text();
    m_statusBeforePick = statusText();
    m_picker = screenPicker::make(this).release();
    connect(m_picker, &ScreenPicker::hovered, this, &frmContrast::showPickedColour);
    connect(m_picker, &ScreenPicker::picked, this, [this](const QColor &colour) {
        showPickedColour(colour);
        endPick(false);
        setStatusText(QStringLiteral("Picked: ") + htmlCodeOf(colourOf(colour)));
    });
    connect(m_picker, &ScreenPicker::cancelled, this, [this] { endPick(true); });
    connect(m_picker, &ScreenPicker::failed, this, [this](const QString &message) {
        endPick(true);
        messageBox::show(this, message, QStringLiteral("Pick"));
    });
    m_picker->start();
}

void frmContrast::showPickedColour(const QColor &colour)
{
    setBackgroundCode(colourOf(colour));
}

void frmContrast::endPick(bool restore)
{
    if (restore) {
        txtBack->setText(m_codeBeforePick);
        setStatusText(m_statusBeforePick);
    }
    // The picker may still be inside the signal that ended the pick.
    if (m_picker)
        m_picker->deleteLater();
    m_picker = nullptr;
}

void frmContrast::cmdClose_Click()
{
    close();
}

void frmContrast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeBesideMainWindow();
    }
    refresh();
}

void frmContrast::placeBesideMainWindow()
{
    // Its place beside the main window's usual one, held on the main
    // window's screen: on a screen 1024 pixels wide it would reach past the
    // right edge.
    QPoint place = twips::point(startLeft, startTop, this);
    QScreen *screen = m_main ? m_main->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size().expandedTo(size());
    place.setX(std::clamp(place.x(), area.left(),
                          std::max(area.left(), area.right() - frame.width() + 1)));
    place.setY(std::clamp(place.y(), area.top(),
                          std::max(area.top(), area.bottom() - frame.height() + 1)));
    move(place);
}

void frmContrast::closeEvent(QCloseEvent *event)
{
    // A pick in progress ends as a cancel: its grab goes with the window.
    if (m_picker) {
        m_picker->cancel();
        if (m_picker)
            endPick(true);
    }
    event->accept();
}

void frmContrast::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
