#include "options/frmOptions.h"

#include "app/settings.h"
#include "colour/colour.h"
#include "options/shortcuts.h"
#include "shell/shell.h"
#include "toolkit/legacyfont.h"
#include "toolkit/line.h"
#include "toolkit/linklabel.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr double clientWidth = 3960;
constexpr double clientHeight = 4500;
constexpr double startLeft = 4380;
constexpr double startTop = 2235;

template <typename Control> Control *named(Control *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

QLabel *makePicture(QWidget *parent, const QString &name, const QString &resource)
{
    auto *picture = named(new QLabel(parent), name);
    picture->setPixmap(QPixmap(resource));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return picture;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setFont(font);
    return label;
}

// The stand-in fonts are wider than the ones the window was drawn with: a text
// that would be cut off makes its control grow instead, a wrapped text
// downwards, any other to the right.
void growToText(QWidget *control)
{
    QSize size = control->size();
    if (control->hasHeightForWidth())
        size.setHeight(std::max(size.height(), control->heightForWidth(size.width())));
    else
        size.setWidth(std::max(size.width(), control->sizeHint().width()));
    control->resize(size);
}

// A link's text is centred, so a link that has to grow keeps its centre.
void growLinkToText(LinkLabel *link)
{
    QRect place = link->geometry();
    const int width = std::max(place.width(), link->sizeHint().width());
    place.setLeft(place.center().x() - width / 2);
    place.setWidth(width);
    link->setGeometry(place);
}

void installIcons(const QList<shortcuts::IconFile> &icons)
{
    for (const shortcuts::IconFile &icon : icons)
        shell::installCopy(icon.resource, icon.path);
}

void removeIcons(const QList<shortcuts::IconFile> &icons)
{
    for (const shortcuts::IconFile &icon : icons)
        shell::removeCopy(icon.resource, icon.path);
}

} // namespace

frmOptions::frmOptions(QWidget *mainWindow) : QDialog(nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options for Huevix 98"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/huevix.png")));
    // A sizable frame without close, minimise or maximise buttons: OK and
    // Cancel are the ways out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(sansSerif(8.25));
    resize(twips::size(clientWidth, clientHeight, this));
    move(twips::point(startLeft, startTop, this));

    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };

    SSTab1 = named(new QTabWidget(this), QStringLiteral("SSTab1"));
    SSTab1->setGeometry(at(120, 120, 3735, 3855));
    buildShellTab(addTab(QStringLiteral("tabShell"), QStringLiteral("Shell")));
    buildAboutTab(addTab(QStringLiteral("tabAbout"), QStringLiteral("About")));
    SSTab1->setCurrentIndex(0);

    cmdApply = named(new QPushButton(QStringLiteral("A&pply"), this), QStringLiteral("cmdApply"));
    cmdApply->setGeometry(at(720, 4080, 975, 375));
    cmdApply->setDefault(true);
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdOK->setGeometry(at(1800, 4080, 975, 375));
    cmdCancel =
        named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(at(2880, 4080, 975, 375));

    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(lblHP, &LinkLabel::clicked, this, &frmOptions::lblHP_Click);

    chkAddSM->setFocus();
    Form_Load();
}

QWidget *frmOptions::addTab(const QString &name, const QString &caption)
{
    auto *page = named(new QWidget, name);
    SSTab1->addTab(page, caption);
    // The controls are placed in the tab control's own coordinates, tab strip
    // included. They sit on a transparent layer that
    // is moved back by the page's offset once the tab control has laid out.
    auto *contents = named(new QWidget(page), name + QStringLiteral("Contents"));
    contents->setGeometry(SSTab1->rect());
    m_tabContents.append(contents);
    return contents;
}

void frmOptions::buildShellTab(QWidget *tab)
{
    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };

    picSM = makePicture(tab, QStringLiteral("picSM"), QStringLiteral(":/icons/startmenu.png"));
    picSM->setGeometry(at(240, 600, 480, 480));
    chkAddSM = named(new QCheckBox(QStringLiteral("Add Shortcuts to Start Menu"), tab),
                     QStringLiteral("chkAddSM"));
    chkAddSM->setGeometry(at(840, 840, 2415, 255));
    growToText(chkAddSM);
    picDesk = makePicture(tab, QStringLiteral("picDesk"), QStringLiteral(":/icons/desktop.png"));
    picDesk->setGeometry(at(240, 1560, 480, 480));
    chkAddDesk = named(new QCheckBox(QStringLiteral("Add Shortcut to Desktop"), tab),
                       QStringLiteral("chkAddDesk"));
    chkAddDesk->setGeometry(at(840, 1800, 2175, 255));
    growToText(chkAddDesk);

    addEtchedLine(tab, QStringLiteral("Line1"), QStringLiteral("Line2"), 120, 1440, 3480, 1440);
    addEtchedLine(tab, QStringLiteral("Line3"), QStringLiteral("Line4"), 120, 2520, 3480, 2520);

    lblUnist = named(new QLabel(QStringLiteral("Click on the button below to uninstall Huevix 98 "
                                               "v1.0.221 completely from you hard disk (This "
                                               "feature is unavailable at this time)."),
                                tab),
                     QStringLiteral("lblUnist"));
    lblUnist->setWordWrap(true);
    lblUnist->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblUnist->setGeometry(at(120, 2640, 3375, 615));
    growToText(lblUnist);
    cmdUnist = named(new QPushButton(QStringLiteral("Uninstall Huevix 98"), tab),
                     QStringLiteral("cmdUnist"));
    cmdUnist->setGeometry(at(1800, 3360, 1695, 375));
    growToText(cmdUnist);
    cmdUnist->setAutoDefault(false);
    cmdUnist->setEnabled(false);
}

void frmOptions::buildAboutTab(QWidget *tab)
{
    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };
    // Labels placed without a size take the size of their text, as with AutoSize.
    auto place = [this](QLabel *label, double left, double top) {
        label->adjustSize();
        label->move(twips::point(left, top, this));
    };

    Image1 = makePicture(tab, QStringLiteral("Image1"), QStringLiteral(":/icons/huevix.png"));
    Image1->setGeometry(at(240, 720, 480, 480));

    lblHuevix =
        makeLabel(tab, QStringLiteral("lblHuevix"), QStringLiteral("Huevix"), verdana(20.25, true));
    place(lblHuevix, 840, 720);
    lbl98 = makeLabel(tab, QStringLiteral("lbl98"), QStringLiteral("98"), verdana(20.25, true));
    setTextColour(lbl98, toQColor(0x0040C0));
    place(lbl98, 2520, 960);
    lblVer = makeLabel(tab, QStringLiteral("lblVer"), settings::versionText, verdana(8.25));
    place(lblVer, 1200, 1200);

    lblDV = makeLabel(tab, QStringLiteral("lblDV"), settings::authorCredit, sansSerif(9.75, true));
    lblDV->setAlignment(Qt::AlignCenter);
    lblDV->setGeometry(at(630, 1560, 2385, 240));

    lblDesc =
        makeLabel(tab, QStringLiteral("lblDesc"), settings::programDescription, sansSerif(8.25));
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDesc->setFrameShape(QFrame::Box);
    lblDesc->setFrameShadow(QFrame::Plain);
    lblDesc->setLineWidth(1);
    lblDesc->setGeometry(at(600, 1920, 2415, 735));
    growToText(lblDesc);

    lblHP = named(new LinkLabel(settings::authorHomePage, tab), QStringLiteral("lblHP"));
    lblHP->setGeometry(at(600, 2760, 2415, 255));
    growLinkToText(lblHP);
    lblHP->setKind(LinkLabel::Kind::Link);
    // Looks like a link but does nothing here; the about window's mail link is
    // the one that opens mail.
    lblmail = named(new LinkLabel(settings::authorMail, tab), QStringLiteral("lblmail"));
    lblmail->setGeometry(at(1125, 3000, 1365, 195));
    growLinkToText(lblmail);
    lblmail->setKind(LinkLabel::Kind::Text);
}

void frmOptions::showEvent(QShowEvent *event)
{
    // The children are shown first, so the tab control has placed its pages.
    QDialog::showEvent(event);
    placeTabContents();
}

void frmOptions::placeTabContents()
{
    for (QWidget *contents : std::as_const(m_tabContents)) {
        const QWidget *page = contents->parentWidget();
        contents->move(-page->mapTo(SSTab1, QPoint(0, 0)));
    }
}

void frmOptions::Form_Load()
{
    // An installed program is in the menu through the installation's own
    // entry; a submenu of the options window would show it a second time. The
    // box then stands for that entry, and Apply leaves the menu alone.
    m_places = installation::current();
    m_menuByInstallation = shortcuts::installedMenuEntryShown(m_places.installed);
    // Only the program entries count; a readme entry alone leaves the box clear.
    chkAddSM->setChecked(m_menuByInstallation || shell::fileExists(shortcuts::startMenuProgram()));
    chkAddSM->setEnabled(!m_menuByInstallation);
    if (m_menuByInstallation)
        chkAddSM->setToolTip(shortcuts::installedMenuNote);
    chkAddDesk->setChecked(shell::fileExists(shortcuts::desktopProgram()));
}

void frmOptions::applyShortcuts()
{
    const shell::ShortcutKind programKind =
        m_places.installed ? shell::ShortcutKind::InstalledProgram : shell::ShortcutKind::Program;
    const bool menuTouched = !m_menuByInstallation;
    // Whether a menu entry of the options window is there once Apply is done.
    const bool startMenu =
        menuTouched ? chkAddSM->isChecked() : shell::fileExists(shortcuts::startMenuProgram());
    const bool desktop = chkAddDesk->isChecked();

    // The icons go first, so that a menu never shows an entry before its icon.
    if (startMenu || desktop)
        installIcons(shortcuts::programIcons());
    if (menuTouched && startMenu)
        installIcons(shortcuts::startMenuIcons());

    if (menuTouched && startMenu) {
        shell::createFolder(shortcuts::startMenuFolder());
        shell::createShortcut(shortcuts::startMenuFolder(), shortcuts::programName,
                              m_places.program, programKind, shortcuts::programIcon);
        shell::createShortcut(shortcuts::startMenuFolder(), shortcuts::readmeName, m_places.readme,
                              shell::ShortcutKind::Document, shortcuts::readmeIcon);
        shell::writeFile(shortcuts::menuDirectoryFile(), shortcuts::menuDirectoryText().toUtf8());
        shell::writeFile(shortcuts::menuMergeFile(), shortcuts::menuMergeText().toUtf8());
    } else if (menuTouched) {
        shell::deleteFile(shortcuts::menuMergeFile());
        shell::deleteFile(shortcuts::menuDirectoryFile());
        shell::deleteFile(shortcuts::startMenuProgram());
        shell::deleteFile(shortcuts::startMenuReadme());
        shell::removeFolder(shortcuts::startMenuFolder());
    }

    if (desktop)
        shell::createShortcut(shortcuts::desktopFolder(), shortcuts::programName, m_places.program,
                              programKind, shortcuts::programIcon);
    else
        shell::deleteFile(shortcuts::desktopProgram());

    if (menuTouched && !startMenu)
        removeIcons(shortcuts::startMenuIcons());
    if (!startMenu && !desktop)
        removeIcons(shortcuts::programIcons());
}

void frmOptions::cmdApply_Click()
{
    applyShortcuts();
}

void frmOptions::cmdOK_Click()
{
    applyShortcuts();
    accept();
}

void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::lblHP_Click()
{
    shell::openAddress(this, settings::authorHomePage);
}

void frmOptions::done(int result)
{
    // OK, Cancel and a close by the window manager all end here.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    QDialog::done(result);
}

void frmOptions::keyPressEvent(QKeyEvent *event)
{
    // Cancel has no Escape binding here; only Enter (Apply) is bound. Blocking
    // the key rather than reject() keeps the window manager's close working.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
