#pragma once

#include "colour/colour.h"
#include "colour/contrast.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class ScreenPicker;
class frmMain;

// The contrast window: the main window's colour as a text colour on a
// background of the window's own, with WCAG 2's ratio and checks and APCA's
// Lc. The text follows the main window live. A tool window beside the main
// window; it is hidden when closed, so the background stays while the program
// runs, and it closes with the main window, whose colour it shows.
class frmContrast : public QWidget
{
    Q_OBJECT
public:
    explicit frmContrast(frmMain *mainWindow);

    QString statusText() const;

    // Whether its Pick is picking now.
    bool picking() const { return m_picker != nullptr; }

    QLabel *lblTextCaption;
    QLabel *lblText;
    QLabel *lblTextCode;
    QLabel *lblBackCaption;
    QLabel *lblBack;
    QLineEdit *txtBack;
    QPushButton *cmdPick;
    QPushButton *cmdSwap;
    QLabel *lblSample;
    QLabel *lblNormal;
    QLabel *lblLarge;
    QLabel *lblLargeBold;
    QLabel *lblRatio;
    QLabel *lblAA;
    QLabel *lblAALarge;
    QLabel *lblAAA;
    QLabel *lblAAALarge;
    QLabel *lblGraphics;
    QLabel *lblApca;
    QPushButton *cmdClose;
    QStatusBar *Status;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void mainColour_Change();
    void txtBack_Change();
    void cmdPick_Click();
    void cmdSwap_Click();
    void cmdClose_Click();

private:
    void buildControls();
    // Shows the pair and its figures; only what changed is set again, so that a
    // slider step costs little.
    void refresh();
    void setBackgroundCode(ColourValue colour);
    void setStatusText(const QString &text);
    void showPickedColour(const QColor &colour);
    void endPick(bool restore);
    void placeBesideMainWindow();

    QPointer<frmMain> m_main;
    ColourValue m_text = 0;
    ColourValue m_background = RGB(255, 255, 255);
    // What the window shows now, to leave alone what is unchanged.
    std::optional<ColourValue> m_shownText;
    std::optional<ColourValue> m_shownBackground;
    QLabel *m_statusLabel = nullptr;
    bool m_placed = false;
    ScreenPicker *m_picker = nullptr;
    // The background's code before a pick, put back when it is cancelled.
    QString m_codeBeforePick;
    QString m_statusBeforePick;
};
