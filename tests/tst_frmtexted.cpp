/*
 * Tests the frmTextEd readme viewer by driving it as a user would, with mouse clicks on its
 * labels, and then checking its text, formats, status line, clipboard and borders. Each test runs
 * in its own temporary folder, made the current one, because the viewer loads readme.txt from
 * there while it is being constructed; a test must therefore write that file before it creates the
 * window. Message boxes and the open-file dialog are replaced by handlers that record each call
 * and take the dialog's answer from a queue. Only one test takes the handler away and works the
 * real dialog, and the last test opens the viewer through the main window.
 */
#include "app/frmMain.h"
#include "readme/frmTextEd.h"
#include "toolkit/legacyfont.h"
#include "toolkit/linklabel.h"
#include "toolkit/messagebox.h"
#include "toolkit/openfiledialog.h"
#include "toolkit/richtextview.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Filled by position in the message box handler, so the order of the fields must stay text, then
// title.
struct Message
{
    QString text;
    QString title;
};

// What one request for a file looked like at the moment it was made. Also filled by position, in
// the order owner, request, borderShown.
struct DialogCall
{
    QWidget *owner = nullptr;
    openFileDialog::Request request;
    // Taken while the dialog would be open, because the border on lblSelect is gone again by the
    // time the click returns to the test.
    bool borderShown = false;
};

// A failed check marks the test as failed but returns only from this helper, so the calling test
// carries on to its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QTextCharFormat formatAt(const RichTextView *view, int position)
{
    // A cursor reports the format of the character before it.
    QTextCursor cursor(view->document());
    // To read character 6 the cursor goes to 7. The position must therefore be that of an existing
    // character, not the end of the text.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Selects the characters from "from" up to but not including "to": 6 and 11 take characters 6 to
// 10. The cursor is a separate object, so nothing changes in the view until setTextCursor() hands
// it over.
void select(RichTextView *view, int from, int to)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

bool isBold(const QTextCharFormat &format)
{
    // A threshold rather than equality, so weights heavier than Bold count as bold too.
    return format.fontWeight() >= QFont::Bold;
}

// Builds its own list of the open viewers, so cleanup() can delete them while going through it.
// Viewers are found as top-level windows, whoever created them.
QList<frmTextEd *> viewers()
{
    QList<frmTextEd *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<frmTextEd *>(w))
            list << viewer;
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. init() and cleanup() surround
// every test, and for a test with a _data slot they surround every row, so rows share no files,
// answers or records.
class tst_frmTextEd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void looksAsDesigned();
    void labelsLookAsDesigned_data();
    void labelsLookAsDesigned();
    void statusAfterOpen();
    void showsRtfReadme();
    void plainReadmeIsNotMarkup();
    void missingReadme_data();
    void missingReadme();
    void selectFileAsksTheDialog();
    void selectFileLoadsTheChosenFile();
    void sizeLimit_data();
    void sizeLimit();
    void cancelChangesNothing();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void realDialogKeepsTheCurrentFolder();
    void highlightTwice();
    void highlightPartlyBold();
    void highlightWithoutSelection();
    void copySelection();
    void copyWithoutSelection();
    void pressedBorders_data();
    void pressedBorders();
    void selectLabelHasNoPressedBorder();
    void closeLabel();
    void readOnlyButSelectable();
    void mainWindowShowsOneViewer();

private:
    // Absolute path of a name in the current test's folder. Usable only between init() and
    // cleanup(), while m_folder is set.
    QString path(const QString &name) const { return QDir(m_folder->path()).filePath(name); }

    // Held by pointer so that each test gets a new folder; resetting it removes the old one with
    // its contents.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_startFolder;
    QList<Message> m_messages;
    QList<DialogCall> m_dialogCalls;
    // Paths the replaced dialog hands out, first in, first out. Once the queue is empty the dialog
    // returns an empty string, which stands for Cancel.
    QStringList m_answers;
    QTemporaryDir m_home;
};

void tst_frmTextEd::initTestCase()
{
    // The real open-file dialog keeps its state under ~/.config.
    QVERIFY(m_home.isValid());
    // Redirected once, before the tests run, so that realDialogKeepsTheCurrentFolder() neither
    // reads nor changes the settings of the person running it.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    m_startFolder = QDir::currentPath();
}

void tst_frmTextEd::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Must come before a test creates its window, since both the readme lookup and the status text
    // depend on the current folder.
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_messages.clear();
    m_dialogCalls.clear();
    m_answers.clear();
    messageBox::setHandler([this](QWidget *, const QString &text, const QString &title) {
        m_messages.append({text, title});
    });
    openFileDialog::setHandler([this](QWidget *owner, const openFileDialog::Request &request) {
        auto *viewer = qobject_cast<frmTextEd *>(owner);
        // The cast gives null for an owner that is not a viewer; the check then records false
        // instead of dereferencing it.
        m_dialogCalls.append({owner, request, viewer && viewer->lblSelect->borderShown()});
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    });
}

void tst_frmTextEd::cleanup()
{
    // Viewers made on the stack are gone by now. This takes those left on the heap, such as the
    // second one in mainWindowShowsOneViewer() or one whose test stopped early, so they are not
    // counted by a later test.
    for (frmTextEd *viewer : viewers())
        delete viewer;
    messageBox::setHandler({});
    openFileDialog::setHandler({});
    // Leave the folder before removing it, so the process is not left with a deleted current
    // folder.
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
}

void tst_frmTextEd::looksAsDesigned()
{
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    frmTextEd window;
    QCOMPARE(window.objectName(), u"frmTextEd"_s);
    QCOMPARE(window.windowTitle(), u"Huevix 98 - Readme"_s);
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    const Qt::WindowFlags flags = window.windowFlags();
    // Qt::Tool is made up of bits that other window types use as well, so the whole type field is
    // compared instead of testing for a single flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(window.parent() == nullptr);

    // Design sizes are in twips, 1/1440 inch. At 96 dots per inch a pixel is 15 twips, which makes
    // this 385 by 310 pixels. The expected values go through the conversion for this window, so
    // the test is not tied to one resolution.
    const QSize client = twips::size(5775, 4650, &window);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window.minimumSize(), client);
    QCOMPARE(window.maximumSize(), client);
    QCOMPARE(window.pos(), twips::point(3405, 2460, &window));

    QCOMPARE(window.rtMain->objectName(), u"rtMain"_s);
    QCOMPARE(window.rtMain->geometry(), twips::rect(75, 300, 5625, 4065, &window));
    QVERIFY(window.rtMain->isReadOnly());

    QCOMPARE(window.Status->objectName(), u"Status"_s);
    const int statusHeight = twips::toPixelsY(255, &window);
    // The bar spans the full width and is measured up from the bottom edge: at 96 dots per inch it
    // is 17 pixels high and starts at 310 - 17 = 293.
    QCOMPARE(window.Status->geometry(),
             QRect(0, client.height() - statusHeight, client.width(), statusHeight));
    QCOMPARE(window.Status->font().family(), u"Verdana"_s);
    QCOMPARE(window.Status->font().pointSizeF(), 8.25);
    QVERIFY(!window.Status->isSizeGripEnabled());
}

void tst_frmTextEd::labelsLookAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // In twips, although it is held in a QRect; the test converts it before comparing.
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("lblSelect") << u"lblSelect"_s << u"Select File..."_s
                               << QRect(180, 0, 1110, 195) << QString();
    QTest::newRow("lblCopy") << u"lblCopy"_s << u"Copy"_s << QRect(2070, 0, 465, 195)
                             << u"Copies the selected text to clipboard."_s;
    QTest::newRow("lblHigh") << u"lblHigh"_s << u"Highlight"_s << QRect(2820, 0, 795, 195)
                             << u"Highlights the selected text."_s;
    QTest::newRow("lblExit") << u"lblExit"_s << u"Close"_s << QRect(5175, 0, 495, 195)
                             << u"Closes this window."_s;
}

void tst_frmTextEd::labelsLookAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(QString, toolTip);
    frmTextEd window;
    // Looked up by object name, so a renamed label fails here even if it looks right.
    auto *label = window.findChild<LinkLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), toolTip);
    QCOMPARE(label->font().family(), u"MS Sans Serif"_s);
    QCOMPARE(label->font().pointSizeF(), 8.25);
    QVERIFY(label->font().bold());
    QVERIFY(label->font().underline());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xC0));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QVERIFY(!label->borderShown());
    // In its place, at least as large as its laid-out box and large enough
    // for its text with the border.
    const QRect designed =
        twips::rect(place.x(), place.y(), place.width(), place.height(), &window);
    QCOMPARE(label->pos(), designed.topLeft());
    QVERIFY(label->width() >= designed.width());
    QVERIFY(label->height() >= designed.height());
    // Switched on before sizeHint() is asked, so the label is measured in its pressed state, the
    // larger demand on its box.
    label->setBorderShown(true);
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(label->height() >= label->sizeHint().height());
}

void tst_frmTextEd::statusAfterOpen()
{
    // 17 bytes a line, 50 times, gives the 850 bytes expected below. The last newline counts and
    // must also survive in the displayed text.
    const QByteArray readme = QByteArray("Huevix 98 readme\n").repeated(50);
    writeFile(path(QStringLiteral("readme.txt")), readme);
    frmTextEd window;
    QCOMPARE(window.statusText(), QDir::currentPath() + u"/readme.txt ("_s +
                                      QString::number(readme.size()) + u" bytes)"_s);
    QCOMPARE(window.statusText(), m_folder->path() + u"/readme.txt (850 bytes)"_s);
    QCOMPARE(window.rtMain->toPlainText(), QString::fromLatin1(readme));
    QCOMPARE(window.rtMain->fileName(), path(QStringLiteral("readme.txt")));
    QCOMPARE(window.rtMain->textCursor().position(), 0);
}

// RTF is recognised by its content, since the file is still called readme.txt. The escape \'e9 is
// one byte in the file and must come out as one character. Character 0 is the "p" of "plain" and
// character 6 the "b" of "bold".
void tst_frmTextEd::showsRtfReadme()
{
    writeFile(path(QStringLiteral("readme.txt")), R"({\rtf1\ansi plain {\b bold} caf\'e9})");
    frmTextEd window;
    QCOMPARE(window.rtMain->toPlainText(), u"plain bold café"_s);
    QVERIFY(!isBold(formatAt(window.rtMain, 0)));
    QVERIFY(isBold(formatAt(window.rtMain, 6)));
}

void tst_frmTextEd::plainReadmeIsNotMarkup()
{
    writeFile(path(QStringLiteral("readme.txt")), "<b>not bold</b> &amp;");
    frmTextEd window;
    QCOMPARE(window.rtMain->toPlainText(), u"<b>not bold</b> &amp;"_s);
    // Character 4 is the "o" of "not", which would be bold if the tags were taken as HTML.
    QVERIFY(!isBold(formatAt(window.rtMain, 4)));
}

void tst_frmTextEd::missingReadme_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("missing") << false;
    QTest::newRow("a folder named readme.txt") << true;
}

// At start-up a missing readme is reported in the status line only, with no message box. A folder
// of that name exists but cannot be shown, so it has to give the same result.
void tst_frmTextEd::missingReadme()
{
    QFETCH(bool, folderInItsPlace);
    if (folderInItsPlace)
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("readme.txt")));
    frmTextEd window;
    QVERIFY(window.rtMain->document()->isEmpty());
    QCOMPARE(window.statusText(), u"readme.txt not found in "_s + QDir::currentPath());
    QVERIFY(m_messages.isEmpty());
}

void tst_frmTextEd::selectFileAsksTheDialog()
{
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    writeFile(path(QStringLiteral("notes.txt")), "notes");
    frmTextEd window;
    // One answer for two clicks: the first click chooses notes.txt, the second finds the queue
    // empty and is cancelled.
    m_answers << path(QStringLiteral("notes.txt"));
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QCOMPARE(m_dialogCalls.size(), 2);
    // Taken after both clicks, because a further append could move the list's elements and leave
    // the reference dangling.
    const DialogCall &first = m_dialogCalls.at(0);
    QCOMPARE(first.owner, &window);
    QCOMPARE(first.request.name, u"CMDialog1"_s);
    // Qt takes the patterns from the last parentheses, so "(*.*)" is only part of the label and
    // "(*)" does the matching.
    QCOMPARE(first.request.nameFilters,
             QStringList({u"All Files (*.*) (*)"_s, u"Text Files (*.txt) (*.txt)"_s}));
    QCOMPARE(first.request.selectedNameFilter, u"Text Files (*.txt) (*.txt)"_s);
    QCOMPARE(first.request.startPath, QString());
    QVERIFY(first.borderShown);
    // The dialog opens on the last file chosen.
    QCOMPARE(m_dialogCalls.at(1).request.startPath, path(QStringLiteral("notes.txt")));
    QVERIFY(!window.lblSelect->borderShown());
}

void tst_frmTextEd::selectFileLoadsTheChosenFile()
{
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("docs")));
    const QByteArray notes = QByteArray("n").repeated(211);
    writeFile(path(QStringLiteral("docs/notes.txt")), notes);
    frmTextEd window;
    m_answers << path(QStringLiteral("docs/notes.txt"));
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    // After a file is chosen, the status has no space before the parenthesis, unlike the one
    // written for the readme at start-up.
    QCOMPARE(window.statusText(), path(QStringLiteral("docs/notes.txt")) + u"(211 bytes)"_s);
    QCOMPARE(window.rtMain->toPlainText(), QString::fromLatin1(notes));
    QCOMPARE(window.rtMain->fileName(), path(QStringLiteral("docs/notes.txt")));
    QVERIFY(!window.lblSelect->borderShown());
    QVERIFY(m_messages.isEmpty());
    // Choosing a file in docs must not make docs the current folder, as the readme is looked up
    // relative to it.
    QCOMPARE(QDir::currentPath(), m_folder->path());
}

// The limit is 64,000 bytes and is inclusive. The 65,536 row makes sure that 64 times 1024 is not
// taken as the limit in spite of the "64KB" in the message.
void tst_frmTextEd::sizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("loads");
    QTest::newRow("64,000 bytes") << 64000 << true;
    QTest::newRow("64,001 bytes") << 64001 << false;
    QTest::newRow("65,536 bytes") << 65536 << false;
}

void tst_frmTextEd::sizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, loads);
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    writeFile(path(QStringLiteral("big.txt")), QByteArray(size, 'x'));
    frmTextEd window;
    const QString before = window.statusText();
    m_answers << path(QStringLiteral("big.txt"));
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QVERIFY(!window.lblSelect->borderShown());
    if (loads) {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(window.rtMain->toPlainText().size(), size);
        QCOMPARE(window.statusText(), path(QStringLiteral("big.txt")) + u"(64000 bytes)"_s);
        return;
    }
    // A refused file must leave text, status and file name as they were, so the size has to be
    // checked before anything is replaced.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             u"Cannot open file more that 64KB in size. Please Choose another file."_s);
    QCOMPARE(m_messages.first().title, u"Open Error"_s);
    QCOMPARE(window.rtMain->toPlainText(), u"readme"_s);
    QCOMPARE(window.statusText(), before);
    QCOMPARE(window.rtMain->fileName(), path(QStringLiteral("readme.txt")));
}

void tst_frmTextEd::cancelChangesNothing()
{
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    writeFile(path(QStringLiteral("notes.txt")), "plain notes");
    frmTextEd window;
    // No answer is queued, so this click is a cancel.
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QCOMPARE(window.rtMain->toPlainText(), u"readme"_s);
    QCOMPARE(window.statusText(), m_folder->path() + u"/readme.txt (6 bytes)"_s);

    // Not even after a file was chosen: its highlighting stays.
    m_answers << path(QStringLiteral("notes.txt"));
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    select(window.rtMain, 0, 5);
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    // Read after highlighting, so it holds the highlight message. A reload on cancel would
    // overwrite it and also drop the bold checked below.
    const QString status = window.statusText();
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QCOMPARE(m_dialogCalls.size(), 3);
    QCOMPARE(window.statusText(), status);
    QVERIFY(isBold(formatAt(window.rtMain, 0)));
    QVERIFY(!window.lblSelect->borderShown());
    QVERIFY(m_messages.isEmpty());
}

void tst_frmTextEd::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("pipe") << u"pipe"_s;
}

// For "missing" neither branch below runs, so the chosen path does not exist. In all three cases
// the viewer keeps the readme and shows no message box.
void tst_frmTextEd::unreadableFileChangesNothing()
{
    QFETCH(QString, kind);
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    const QString chosen = path(QStringLiteral("chosen"));
    if (kind == u"folder")
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("chosen")));
    // Opening a pipe for reading normally waits until something opens it for writing, which
    // nothing does here. A viewer that simply opened it would hang the test. Mode 0600 lets the
    // owner read it, so permissions are not what stops the load.
    if (kind == u"pipe")
        QCOMPARE(mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    frmTextEd window;
    const QString before = window.statusText();
    m_answers << chosen;
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    QCOMPARE(window.rtMain->toPlainText(), u"readme"_s);
    QCOMPARE(window.statusText(), before);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!window.lblSelect->borderShown());
}

void tst_frmTextEd::realDialogKeepsTheCurrentFolder()
{
    // Removes the handler that init() set, so the click opens the real dialog.
    openFileDialog::setHandler({});
    writeFile(path(QStringLiteral("readme.txt")), "readme");
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("elsewhere")));
    // A name without a dot: "All Files" must match it on Linux.
    const QString chosen = path(QStringLiteral("elsewhere/NOTES"));
    writeFile(chosen, "no dot");
    frmTextEd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList filters;
    QString selectedFilter;
    QStringList shown;
    QString objectName;
    bool matchesWithoutDot = false;
    QTimer poll;
    // Runs inside the dialog's own event loop, while the click further down is still waiting. It
    // stores what it sees in the locals above, and the checks follow after the click, because a
    // failed check in here would leave only the lambda.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so a later tick cannot handle it a second time.
        poll.stop();
        objectName = dialog->objectName();
        filters = dialog->nameFilters();
        // What the dialog shows as chosen. selectedNameFilter() cannot tell it
        // the same way on every Qt: with the details hidden, Qt 6.4 returns the
        // shown name and later Qt the whole filter.
        if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            selectedFilter = combo->currentText();
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
        }
        // The patterns are what the last parentheses hold, as Qt reads them.
        const QRegularExpressionMatch patterns =
            QRegularExpression(QStringLiteral("\\(([^()]*)\\)$")).match(filters.value(0));
        matchesWithoutDot =
            QDir::match(patterns.captured(1).split(QLatin1Char(' ')), QStringLiteral("NOTES"));
        // Typed into the file name field, as a person would.
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(fileName);
        fileName->setText(chosen);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    poll.start(20);
    // A dialog that does not take the answer fails the test instead of hanging it.
    QTimer::singleShot(10000, &window, [] {
        // Also covers the case where the file name field is not found: polling has stopped by
        // then, and nothing else would close the dialog.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Both timers must be running by now, because the click does not return until the dialog has
    // closed.
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);

    QCOMPARE(objectName, u"CMDialog1"_s);
    QCOMPARE(filters, QStringList({u"All Files (*.*) (*)"_s, u"Text Files (*.txt) (*.txt)"_s}));
    // The visible entry lacks the last parentheses, which hold the patterns.
    QCOMPARE(selectedFilter, u"Text Files (*.txt)"_s);
    QCOMPARE(shown, QStringList({u"All Files (*.*)"_s, u"Text Files (*.txt)"_s}));
    QVERIFY(matchesWithoutDot);
    QCOMPARE(window.rtMain->toPlainText(), u"no dot"_s);
    QCOMPARE(window.statusText(), chosen + u"(6 bytes)"_s);
    QCOMPARE(QDir::currentPath(), m_folder->path());
}

void tst_frmTextEd::highlightTwice()
{
    writeFile(path(QStringLiteral("readme.txt")), "plain words here");
    frmTextEd window;
    // Characters 6 to 10, the word "words".
    select(window.rtMain, 6, 11);
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully highlighted text"_s);
    for (int i = 6; i < 11; ++i) {
        const QTextCharFormat format = formatAt(window.rtMain, i);
        QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
        QVERIFY(isBold(format));
        QVERIFY(format.fontUnderline());
    }
    // The spaces on either side, at 5 and 11, show that the format does not spill over the ends of
    // the selection.
    QVERIFY(!isBold(formatAt(window.rtMain, 5)));
    QVERIFY(!isBold(formatAt(window.rtMain, 11)));

    // Works on the same text without selecting again, so the first click must have kept the
    // selection. Highlighting acts as a switch: the second click takes bold and underline off and
    // turns the text black.
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully highlighted text"_s);
    for (int i = 6; i < 11; ++i) {
        const QTextCharFormat format = formatAt(window.rtMain, i);
        QCOMPARE(format.foreground().color(), QColor(0, 0, 0));
        QVERIFY(!isBold(format));
        QVERIFY(!format.fontUnderline());
    }
}

// A selection that is only partly bold has no single bold value, so selBold() is empty.
// Highlighting treats that like text already highlighted and clears all 13 characters, instead of
// making the rest bold.
void tst_frmTextEd::highlightPartlyBold()
{
    writeFile(path(QStringLiteral("readme.txt")), R"({\rtf1 one {\b\ul two} three})");
    frmTextEd window;
    QCOMPARE(window.rtMain->toPlainText(), u"one two three"_s);
    select(window.rtMain, 0, 13);
    QVERIFY(!window.rtMain->selBold().has_value());
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    for (int i = 0; i < 13; ++i) {
        const QTextCharFormat format = formatAt(window.rtMain, i);
        QCOMPARE(format.foreground().color(), QColor(0, 0, 0));
        QVERIFY(!isBold(format));
        QVERIFY(!format.fontUnderline());
    }
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully highlighted text"_s);
}

void tst_frmTextEd::highlightWithoutSelection()
{
    writeFile(path(QStringLiteral("readme.txt")), "plain words");
    frmTextEd window;
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully highlighted text"_s);
    // Looks for the property itself, because a foreground that was never set also reports black as
    // its colour.
    for (int i = 0; i < 11; ++i)
        QVERIFY(!formatAt(window.rtMain, i).hasProperty(QTextFormat::ForegroundBrush));
}

void tst_frmTextEd::copySelection()
{
    writeFile(path(QStringLiteral("readme.txt")), "first line\nsecond\nthird");
    frmTextEd window;
    QApplication::clipboard()->setText(u"before"_s);
    // Characters 6 to 13: "line", the line break at 10, then "sec".
    select(window.rtMain, 6, 14);
    QTest::mouseClick(window.lblCopy, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), u"line\nsec"_s);
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully copied text to clipboard"_s);

    // Qt keeps line and paragraph breaks in a selection as special separator characters; both
    // \line and \par must reach the clipboard as plain newlines. The non-breaking space from \~
    // has to stay one, not turn into an ordinary space.
    writeFile(path(QStringLiteral("rich.rtf")), R"({\rtf1 a\line b\par c\~d})");
    m_answers << path(QStringLiteral("rich.rtf"));
    QTest::mouseClick(window.lblSelect, Qt::LeftButton);
    window.rtMain->selectAll();
    QTest::mouseClick(window.lblCopy, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), u"a\nb\nc\u00A0d"_s);
}

void tst_frmTextEd::copyWithoutSelection()
{
    writeFile(path(QStringLiteral("readme.txt")), "some text");
    frmTextEd window;
    // A known value, so the empty clipboard afterwards shows that copying with nothing selected
    // replaces the contents instead of leaving them alone.
    QApplication::clipboard()->setText(u"before"_s);
    QTest::mouseClick(window.lblCopy, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QCOMPARE(window.statusText(), u"Huevix 98 - Successfully copied text to clipboard"_s);
}

void tst_frmTextEd::pressedBorders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::MouseButton>("button");
    // Three labels with two buttons give six rows. lblSelect is left out because pressing it shows
    // no border; it has a test of its own.
    for (const char *name : {"lblCopy", "lblHigh", "lblExit"}) {
        QTest::addRow("%s left", name) << QString::fromLatin1(name) << Qt::LeftButton;
        QTest::addRow("%s right", name) << QString::fromLatin1(name) << Qt::RightButton;
    }
}

void tst_frmTextEd::pressedBorders()
{
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, button);
    frmTextEd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *label = window.findChild<LinkLabel *>(name);
    QVERIFY(label);
    const QRect before = label->geometry();
    QTest::mousePress(label, button);
    QVERIFY(label->borderShown());
    // The border must fit in the space the label already has, so the label neither moves nor grows
    // when pressed.
    QCOMPARE(label->geometry(), before);
    // Released away from the label: the border goes, and nothing is clicked.
    QTest::mouseRelease(label, button, {}, QPoint(-5, -5));
    QVERIFY(!label->borderShown());
    // Matters most for lblExit, where a click would have closed the window.
    QVERIFY(window.isVisible());
}

// The border on lblSelect belongs to the time the dialog is open, not to the mouse button. Letting
// go outside the label must not open the dialog either.
void tst_frmTextEd::selectLabelHasNoPressedBorder()
{
    frmTextEd window;
    QTest::mousePress(window.lblSelect, Qt::LeftButton);
    QVERIFY(!window.lblSelect->borderShown());
    QTest::mouseRelease(window.lblSelect, Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(!window.lblSelect->borderShown());
    QVERIFY(m_dialogCalls.isEmpty());
}

void tst_frmTextEd::closeLabel()
{
    // On the heap because the window deletes itself when closed; the QPointer turns null when that
    // has happened.
    QPointer<frmTextEd> window = new frmTextEd();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QString statusAtClose;
    // Reads the status text while the close event is being delivered, the last moment it can be
    // relied on before the window goes away. It overrides a virtual function and has no signals or
    // slots, so it needs no Q_OBJECT, which a local class could not have.
    class CloseSpy : public QObject
    {
    public:
        CloseSpy(frmTextEd *w, QString &status) : m_window(w), m_status(status) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                m_status = m_window->statusText();
            // Lets the event through, so the window really closes.
            return false;
        }

    private:
        frmTextEd *m_window;
        QString &m_status;
    } spy(window, statusAtClose);
    window->installEventFilter(&spy);
    QTest::mouseClick(window->lblExit, Qt::LeftButton);
    QCOMPARE(statusAtClose, u"Closing..."_s);
    // Deletion on close happens later, from the event loop, so the check is retried instead of
    // made once.
    QTRY_VERIFY(window.isNull());
}

void tst_frmTextEd::readOnlyButSelectable()
{
    writeFile(path(QStringLiteral("readme.txt")), "fixed text");
    frmTextEd window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.rtMain->setFocus();
    // Typing, Delete and Backspace would each alter the text if the view accepted edits.
    QTest::keyClicks(window.rtMain, u"typed"_s);
    QTest::keyClick(window.rtMain, Qt::Key_Delete);
    QTest::keyClick(window.rtMain, Qt::Key_Backspace);
    QCOMPARE(window.rtMain->toPlainText(), u"fixed text"_s);
    // Back to the start of the line, so that five steps right with Shift held select "fixed".
    QTest::keyClick(window.rtMain, Qt::Key_Home);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window.rtMain, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(window.rtMain->selText(), u"fixed"_s);
    QTest::mouseClick(window.lblHigh, Qt::LeftButton);
    QVERIFY(isBold(formatAt(window.rtMain, 0)));
    QCOMPARE(window.rtMain->selText(), u"fixed"_s);
}

// Triggering mnuRead twice must still leave a single viewer. Once that viewer is closed, the next
// trigger has to build a new one that reads the file again, which is why the readme is rewritten
// in between.
void tst_frmTextEd::mainWindowShowsOneViewer()
{
    writeFile(path(QStringLiteral("config.ini")), "255\n255\n255\n7020\n2295\n");
    writeFile(path(QStringLiteral("readme.txt")), "first readme");
    frmMain main;
    main.show();
    main.mnuRead->trigger();
    main.mnuRead->trigger();
    QCOMPARE(viewers().size(), 1);
    QPointer<frmTextEd> first = viewers().first();
    QVERIFY(first->isVisible());
    QCOMPARE(first->rtMain->toPlainText(), u"first readme"_s);

    // Closing the main window leaves the viewer open.
    main.close();
    QVERIFY(first->isVisible());
    main.show();

    writeFile(path(QStringLiteral("readme.txt")), "second readme");
    QTest::mouseClick(first->lblExit, Qt::LeftButton);
    // Wait until the old viewer is really gone; otherwise it could still be counted, or its old
    // text read, in the checks below.
    QTRY_VERIFY(first.isNull());
    main.mnuRead->trigger();
    QCOMPARE(viewers().size(), 1);
    QCOMPARE(viewers().first()->rtMain->toPlainText(), u"second readme"_s);
}

// Supplies main() with the QApplication that widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(tst_frmTextEd)
#include "tst_frmtexted.moc"
