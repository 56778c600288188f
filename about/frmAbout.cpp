#include "about/frmAbout.h"

#include "app/settings.h"
#include "colour/colour.h"
#include "shell/shell.h"
#include "toolkit/legacyfont.h"
#include "toolkit/line.h"
#include "toolkit/linklabel.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/windowrole.h"

#include <QLabel>

namespace {

constexpr double clientWidth = 3420;
constexpr double clientHeight = 2940;
constexpr double startLeft = 4620;
constexpr double startTop = 2910;

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font,
                  const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(place);
    return label;
}

LinkLabel *makeLink(QWidget *parent, const QString &name, const QString &text)
{
    auto *link = new LinkLabel(text, parent);
    link->setObjectName(name);
    return link;
}

// Link labels are sized to their text. The fonts here are not the ones the
// window was drawn with, so the label keeps the centre of its place rather than
// its left edge, and leaves room for the pressed border around the text.
void fitToText(LinkLabel *link, const QRect &place)
{
    QRect fitted(QPoint(0, 0), link->sizeHint() + QSize(2, 2));
    fitted.moveCenter(place.center());
    link->setGeometry(fitted);
}

} // namespace

frmAbout::frmAbout()
{
    // Before the title: what the window is to a screen reader is settled by then.
    windowRole::presentPlainWidgetsAsWindows();
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Huevix 98"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/huevix.png")));
    // A tool window has no task-bar button; without the system menu hint it has
    // no close, minimise or maximise buttons either.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(sansSerif(8.25));
    resize(twips::size(clientWidth, clientHeight, this));
    move(twips::point(startLeft, startTop, this));

    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setPixmap(QPixmap(QStringLiteral(":/icons/huevix.png")));
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->setFrameShape(QFrame::Box);
    picLogo->setFrameShadow(QFrame::Plain);
    picLogo->setLineWidth(1);
    picLogo->setGeometry(at(120, 240, 540, 540));

    lblCap = makeLabel(this, QStringLiteral("lblCap"), QStringLiteral("Huevix"),
                       verdana(21.75, true), at(840, 240, 1965, 525));
    // Drawn over the end of lblCap, so it must let it show through.
    lbl98 = makeLabel(this, QStringLiteral("lbl98"), QStringLiteral("98"), verdana(20.25, true),
                      at(2640, 480, 570, 480));
    setTextColour(lbl98, toQColor(0x0000C0));
    lblVer = makeLabel(this, QStringLiteral("lblVer"), settings::versionText, verdana(8.25),
                       at(1200, 720, 1350, 195));
    lblDV = makeLabel(this, QStringLiteral("lblDV"), settings::authorCredit, sansSerif(8.25),
                      at(630, 1200, 2055, 195));
    lblDV->setAlignment(Qt::AlignCenter);

    lblHP = makeLink(this, QStringLiteral("lblHP"), settings::authorHomePage);
    fitToText(lblHP, at(510, 1560, 2355, 195));
    lblMail = makeLink(this, QStringLiteral("lblMail"), settings::authorMail);
    fitToText(lblMail, at(960, 1800, 1350, 195));

    addEtchedLine(this, QStringLiteral("Line1"), QStringLiteral("Line2"), 0, 2280, 3480, 2280);

    lblExit = makeLink(this, QStringLiteral("lblExit"), QStringLiteral("Close About"));
    lblExit->setFont(sansSerif(9.75, true, true));
    setTextColour(lblExit, toQColor(0x0000C0));
    lblExit->setPressedBorder(true);
    fitToText(lblExit, at(1935, 2520, 1305, 240));

    lblHP->setKind(LinkLabel::Kind::Link);
    lblMail->setKind(LinkLabel::Kind::Link);
    // Enter closes the window at once, as in most about boxes; Tab still goes
    // through the links in reading order.
    lblExit->setFocus();

    connect(lblHP, &LinkLabel::clicked, this, &frmAbout::lblHP_Click);
    connect(lblMail, &LinkLabel::clicked, this, &frmAbout::lblMail_Click);
    connect(lblExit, &LinkLabel::clicked, this, &frmAbout::lblExit_Click);
}

void frmAbout::lblHP_Click()
{
    shell::openAddress(this, settings::authorHomePage);
}

void frmAbout::lblMail_Click()
{
    shell::openAddress(this, QStringLiteral("mailto:") + settings::authorMail);
}

void frmAbout::lblExit_Click()
{
    close();
}
