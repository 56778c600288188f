#pragma once

#include <QWidget>

class LinkLabel;
class QLabel;

// The about window: name, version and credit with links to the author's home
// page and mail address. It lives beside the main window, without modality,
// and its "Close About" label is the only way out it offers.
class frmAbout : public QWidget
{
    Q_OBJECT
public:
    frmAbout();

    QLabel *picLogo;
    QLabel *lblCap;
    QLabel *lbl98;
    QLabel *lblVer;
    QLabel *lblDV;
    LinkLabel *lblHP;
    LinkLabel *lblMail;
    LinkLabel *lblExit;

private slots:
    void lblHP_Click();
    void lblMail_Click();
    void lblExit_Click();
};
