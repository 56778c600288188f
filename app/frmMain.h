#pragma once

#include "clipboard/clipboardreader.h"
#include "colour/codereader.h"
#include "colour/colour.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QStatusBar;
class ScreenPicker;
class frmAbout;
class frmContrast;
class frmTextEd;

// The main window: the three component rows, the sample, the status line and
// the menus that reach the rest of the program. The controls hold the colour;
// there is no model behind them.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // False when the window could not load its state; it must not be shown then.
    bool loaded() const { return m_loaded; }
    // How far the window manager's report of the window's place is off, once
    // it has placed the window and that could be told (see saveState).
    std::optional<QPoint> placementOffset() const { return m_placementOffset; }

    QString statusLine() const;
    // The client area under the menu bar that the window is held at.
    QSize clientSize() const;

    void refreshComponent(Component component);
    void applyComponentText(Component component);

    // config.ini in the current folder: read at load, written at close and
    // Exit, checked from the Help menu.
    bool loadState();
    void saveState();
    void checkStateFile();
    // Saves what the window shows, as Exit and closing do: a text still being
    // typed is first put back to its slider's value.
    void saveCurrentState();

    // The code the Edit menu copies for that format.
    QString colourCode(CodeFormat format) const;
    // Puts the three components into their fields as typing them would, so
    // that the sliders, swatches, sample and status line follow.
    void setColour(int red, int green, int blue);
    // The colour the command line gave, over the one config.ini held.
    void startWithColour(const ReadCode &code);

    // Whether Edit > Pick from Screen is picking now.
    bool picking() const { return m_picker != nullptr; }
    // Ends a pick in progress as a cancel: the colour held before comes back.
    void cancelPick();

    QLabel *lblSamp;
    QLineEdit *txtRed;
    QSlider *sldRed;
    QLabel *lblRed;
    QLineEdit *txtGreen;
    QSlider *sldGreen;
    QLabel *lblGreen;
    QLineEdit *txtBlue;
    QSlider *sldBlue;
    QLabel *lblBlue;
    QStatusBar *Status;

    QMenu *mnuFile;
    QAction *mnuOption;
    QAction *mnuExit;
    QMenu *mnuEdit;
    QAction *mnuCopy;
    QAction *mnuCRGB;
    QAction *mnuHex;
    QAction *mnuHTML;
    QMenu *mnuCopyAs;
    QAction *mnuPaste;
    QAction *mnuPick;
    QAction *mnuContrast;
    QMenu *mnuHelp;
    QAction *mnuRead;
    QMenu *mnuWeb;
    QAction *mnuHP;
    QAction *mnuMV;
    QAction *mnuDV;
    QAction *mnuConfigINI;
    QAction *mnuAbout;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void sldRed_Scroll();
    void sldRed_Change();
    void sldGreen_Scroll();
    void sldGreen_Change();
    void sldBlue_Scroll();
    void sldBlue_Change();
    void txtRed_Change();
    void txtGreen_Change();
    void txtBlue_Change();
    void txtRed_LostFocus();
    void txtGreen_LostFocus();
    void txtBlue_LostFocus();

    void mnuOption_Click();
    void mnuExit_Click();
    void mnuCopy_Click();
    void mnuCRGB_Click();
    void mnuHex_Click();
    void mnuHTML_Click();
    void mnuPaste_Click();
    void mnuPick_Click();
    void mnuContrast_Click();
    void mnuRead_Click();
    void mnuHP_Click();
    void mnuMV_Click();
    void mnuDV_Click();
    void mnuConfigINI_Click();
    void mnuAbout_Click();

private:
    struct Row
    {
        QLineEdit *field;
        QSlider *slider;
        QLabel *swatch;
    };

    void buildControls();
    void buildMenus();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    Row row(Component component) const;
    void setStatusLine(const QString &text);
    void restoreInvalidText(Component component);
    void restoreInvalidTexts();
    // The text of a field for the clipboard codes; one that is not a number yet
    // (the user is still typing) stands for its slider's value.
    QString codeText(Component component) const;
    void copyCode(const QString &code);
    // A colour that came in: the fields take it, the status line tells how
    // it was read.
    void takeColour(const ReadCode &code, const QString &how);
    void pasteClipboardContent(const ClipboardContent &content);
    // Drops of colours, onto the window or a field: whether this one is taken.
    bool acceptColourDrag(QDropEvent *event);
    bool takeColourDrop(QDropEvent *event);
    // The colour a drag carries, read once as it enters the window or a field:
    // on X11 every read asks the dragging program again, which a slow one
    // may not answer in time when the button is let go.
    std::optional<ReadCode> draggedColour(const QDropEvent *event);
    void lblSamp_MouseDown(const QPoint &at);
    void lblSamp_MouseMove(const QPoint &at, Qt::MouseButtons buttons);
    void setComponentText(Component component, const QString &text);
    void placeOnScreen(QPoint position);
    void showPickedColour(const QColor &colour);
    void restoreColourBeforePick();
    void endPick();

    QLabel *m_statusLabel = nullptr;
    ClipboardReader *m_clipboardReader = nullptr;
    QSize m_clientSize;
    bool m_loaded = false;
    // The state goes back to the file it came from.
    QString m_statePath;
    // The place as loaded, in twips: saved back unchanged where the platform
    // cannot report the window's place.
    double m_loadedLeft = 0;
    double m_loadedTop = 0;
    // Where the window was asked to open, in pixels, and how far the window
    // manager's report of its place is off from that (see
    // platform::placementOffset): learnt as the shown window is placed, and
    // added to the place read back when it is saved.
    std::optional<QPoint> m_askedPlace;
    QPoint m_askedClientPlace;
    std::optional<QPoint> m_placementOffset;
    // Where a press on the sample began, which may become a drag of its colour.
    std::optional<QPoint> m_sampleDragStart;
    // What draggedColour read as the drag entered; none outside a drag.
    std::optional<std::optional<ReadCode>> m_dragged;
    // What the window showed when the pick began, put back as it was when
    // the pick is cancelled or fails: the texts (007 stays 007), the sliders
    // (a text that is no number does not move its slider) and the status line.
    struct ColourShown
    {
        std::array<QString, 3> texts;
        std::array<int, 3> values;
        QString status;
    };
    ScreenPicker *m_picker = nullptr;
    std::optional<ColourShown> m_beforePick;
    QPointer<frmTextEd> m_readme;
    QPointer<frmAbout> m_about;
    QPointer<frmContrast> m_contrast;
};
