#pragma once

#include <QWidget>

class frmAbout : public QWidget
{
    Q_OBJECT
public:
    frmAbout();

private:

};
