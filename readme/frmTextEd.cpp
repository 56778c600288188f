#include "readme/frmTextEd.h"

#include "app/installation.h"
#include "shell/desktopentry.h"
#include "shell/shell.h"
#include "toolkit/legacyfont.h"
#include "toolkit/linklabel.h"
#include "toolkit/messagebox.h"
#include "toolkit/openfiledialog.h"
#include "toolkit/richtextview.h"
#include "toolkit/twips.h"
#include "toolkit/windowrole.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace {

constexpr double clientWidth = 5775;
constexpr double clientHeight = 4650;
constexpr double statusHeight = 255;
constexpr double startLeft = 3405;
constexpr double startTop = 2460;

const QString readmeName = QStringLiteral("readme.txt");

// Only the names before the patterns are shown (see openFileDialog::Request):
// the old wording, with the patterns Linux needs, "*" matching names without a dot.
const QString allFilesFilter = QStringLiteral("All Files (*.*) (*)");
const QString textFilesFilter = QStringLiteral("Text Files (*.txt) (*.txt)");

LinkLabel *makeLink(QWidget *parent, const QString &name, const QString &text, const QRect &place,
                    const QString &toolTip, bool pressedBorder)
{
    auto *label = new LinkLabel(text, parent);
    label->setObjectName(name);
    label->setFont(sansSerif(8.25, true, true));
    label->setToolTip(toolTip);
    label->setPressedBorder(pressedBorder);
    // Sized to its text, as the old label was: the laid-out box measured its
    // text in the old fonts, so it grows when the text here needs more room,
    // border included, and the border never moves the text.
    label->setBorderShown(true);
    const QSize needed = label->sizeHint();
    label->setBorderShown(false);
    label->setGeometry(QRect(place.topLeft(), place.size().expandedTo(needed)));
    return label;
}

} // namespace

frmTextEd::frmTextEd()
{
    // Before the title: what the window is to a screen reader is settled by then.
    windowRole::presentPlainWidgetsAsWindows();
    setObjectName(QStringLiteral("frmTextEd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Huevix 98 - Readme"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/huevix.png")));
    // A fixed dialog frame without minimise, maximise or control box. A tool
    // window has no task-bar button and is not closed with the main window;
    // windowLifetime ends the program, since Qt does not count tool windows.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(sansSerif(8.25));

    buildControls();
    Form_Load();
}

void frmTextEd::buildControls()
{
    auto at = [this](double left, double top, double width, double height) {
        return twips::rect(left, top, width, height, this);
    };

    lblSelect = makeLink(this, QStringLiteral("lblSelect"), QStringLiteral("Select File..."),
                         at(180, 0, 1110, 195), QString(), false);
    lblCopy =
        makeLink(this, QStringLiteral("lblCopy"), QStringLiteral("Copy"), at(2070, 0, 465, 195),
                 QStringLiteral("Copies the selected text to clipboard."), true);
    lblHigh =
        makeLink(this, QStringLiteral("lblHigh"), QStringLiteral("Highlight"),
                 at(2820, 0, 795, 195), QStringLiteral("Highlights the selected text."), true);
    lblExit = makeLink(this, QStringLiteral("lblExit"), QStringLiteral("Close"),
                       at(5175, 0, 495, 195), QStringLiteral("Closes this window."), true);

    rtMain = new RichTextView(this);
    rtMain->setObjectName(QStringLiteral("rtMain"));
    rtMain->setGeometry(at(75, 300, 5625, 4065));
    rtMain->setFont(sansSerif(8.25));

    const QSize client = twips::size(clientWidth, clientHeight, this);
    const int statusPixels = twips::toPixelsY(statusHeight, this);
    Status = new QStatusBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setSizeGripEnabled(false);
    Status->setGeometry(0, client.height() - statusPixels, client.width(), statusPixels);
    Status->setFont(verdana(8.25));
    m_statusLabel = new QLabel(QStringLiteral("Huevix 98 Readme"), Status);
    m_statusLabel->setObjectName(QStringLiteral("StatusText"));
    Status->addWidget(m_statusLabel, 1);

    setFixedSize(client);
    setFocusProxy(rtMain);

    // The view has the focus first; the labels keep their creation order
    // after it, so Tab goes from the text through the labels left to right.
    rtMain->setFocus();
    lblSelect->setAccessibleDescription(QStringLiteral("Opens another text or RTF file."));
    rtMain->setAccessibleName(QStringLiteral("File text"));
    Status->setAccessibleName(QStringLiteral("Status"));

    connect(lblSelect, &LinkLabel::clicked, this, &frmTextEd::lblSelect_Click);
    connect(lblCopy, &LinkLabel::clicked, this, &frmTextEd::lblCopy_Click);
    connect(lblHigh, &LinkLabel::clicked, this, &frmTextEd::lblHigh_Click);
    connect(lblExit, &LinkLabel::clicked, this, &frmTextEd::lblExit_Click);
}

void frmTextEd::Form_Load()
{
    move(twips::point(startLeft, startTop, this));
    const QString readme = installation::current().readme;
    // Without its readme the window still opens, empty, and says why.
    if (rtMain->loadFile(readme))
        setStatusText(readme + QStringLiteral(" (") + QString::number(rtMain->fileLength()) +
                      QStringLiteral(" bytes)"));
    else
        setStatusText(readmeName + QStringLiteral(" not found in ") +
                      desktopEntry::folderOf(readme));
}

QString frmTextEd::statusText() const
{
    return m_statusLabel->text();
}

void frmTextEd::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

void frmTextEd::lblSelect_Click()
{
    lblSelect->setBorderShown(true);
    openChosenFile();
    lblSelect->setBorderShown(false);
}

void frmTextEd::openChosenFile()
{
    const QString path = openFileDialog::getOpenFileName(this, {QStringLiteral("CMDialog1"),
                                                                {allFilesFilter, textFilesFilter},
                                                                textFilesFilter,
                                                                m_chosenFile});
    // Cancel changes nothing.
    if (path.isEmpty())
        return;
    m_chosenFile = path;
    // From here on a failure says nothing and keeps what the view shows.
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    if (info.size() > maxFileLength) {
        messageBox::show(this,
                         QStringLiteral("Cannot open file more that 64KB in size. Please Choose "
                                        "another file."),
                         QStringLiteral("Open Error"));
        return;
    }
    if (!rtMain->loadFile(path, maxFileLength))
        return;
    setStatusText(rtMain->fileName() + QStringLiteral("(") + QString::number(rtMain->fileLength()) +
                  QStringLiteral(" bytes)"));
}

void frmTextEd::lblHigh_Click()
{
    const std::optional<bool> bold = rtMain->selBold();
    if (bold.has_value() && !*bold) {
        rtMain->setSelColor(QColor(255, 0, 0));
        rtMain->setSelBold(true);
        rtMain->setSelUnderline(true);
    } else {
        rtMain->setSelColor(QColor(0, 0, 0));
        rtMain->setSelBold(false);
        rtMain->setSelUnderline(false);
    }
    setStatusText(QStringLiteral("Huevix 98 - Successfully highlighted text"));
}

void frmTextEd::lblCopy_Click()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(rtMain->selText());
    setStatusText(QStringLiteral("Huevix 98 - Successfully copied text to clipboard"));
}

void frmTextEd::lblExit_Click()
{
    setStatusText(QStringLiteral("Closing..."));
    close();
}
