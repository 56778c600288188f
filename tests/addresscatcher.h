#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Collects the addresses the program hands to the desktop, in place of the
// browser or mail program: install it with QDesktopServices::setUrlHandler.
class AddressCatcher : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened += url.toString(); }
};
