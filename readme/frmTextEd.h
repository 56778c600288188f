#pragma once

#include <QString>
#include <QWidget>

class LinkLabel;
class QLabel;
class QStatusBar;
class RichTextView;

// The readme viewer: readme.txt from the current folder, or another small text
// or RTF file, with the selection highlighted and copied. A tool window beside
// the main window; it deletes itself when closed and is made afresh next time.
class frmTextEd : public QWidget
{
    Q_OBJECT
public:
    frmTextEd();

    // The largest file Select File... opens (64,000, not 65,536).
    static constexpr qint64 maxFileLength = 64000;

    QString statusText() const;

    LinkLabel *lblSelect;
    LinkLabel *lblCopy;
    LinkLabel *lblHigh;
    LinkLabel *lblExit;
    RichTextView *rtMain;
    QStatusBar *Status;

private slots:
    void lblSelect_Click();
    void lblCopy_Click();
    void lblHigh_Click();
    void lblExit_Click();

private:
    void buildControls();
    void Form_Load();
    void openChosenFile();
    void setStatusText(const QString &text);

    QLabel *m_statusLabel = nullptr;
    // The open-file dialog's file name: the last file chosen, where it opens next.
    QString m_chosenFile;
};
