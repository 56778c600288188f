#pragma once

#include <QWidget>

class frmTextEd : public QWidget
{
    Q_OBJECT
public:
    frmTextEd();

private:

};
