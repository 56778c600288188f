#pragma once

#include "app/installation.h"

#include <QDialog>
#include <QPointer>

class LinkLabel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The options window: puts the program into, or takes it out of, the
// applications menu and the desktop. It keeps the main window disabled while it
// is open and enables it again however it is closed.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptions(QWidget *mainWindow);

    QPushButton *cmdApply;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QTabWidget *SSTab1;

    QLabel *picSM;
    QCheckBox *chkAddSM;
    QLabel *picDesk;
    QCheckBox *chkAddDesk;
    QLabel *lblUnist;
    QPushButton *cmdUnist;

    QLabel *Image1;
    QLabel *lblHuevix;
    QLabel *lbl98;
    QLabel *lblVer;
    QLabel *lblDV;
    QLabel *lblDesc;
    LinkLabel *lblHP;
    LinkLabel *lblmail;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void lblHP_Click();

private:
    QWidget *addTab(const QString &name, const QString &caption);
    void buildShellTab(QWidget *tab);
    void buildAboutTab(QWidget *tab);
    void placeTabContents();
    void Form_Load();
    void applyShortcuts();

    QPointer<QWidget> m_mainWindow;
    // What the shortcuts start, found once when the window opens.
    installation::Places m_places;
    // The installation's own menu entry shows the program in the menu.
    bool m_menuByInstallation = false;
    QList<QWidget *> m_tabContents;
};
