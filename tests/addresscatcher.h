#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Collects the web and mail addresses the program hands to the desktop, in
// place of the browser or mail program, for as long as it lives: a test that
// fails halfway leaves no handler behind that points at a catcher gone.
class AddressCatcher : public QObject
{
    Q_OBJECT
public:
    AddressCatcher()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~AddressCatcher() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList opened;
public slots:
    void open(const QUrl &url) { opened += url.toString(); }

private:
    static QStringList schemes() { return {QStringLiteral("https"), QStringLiteral("mailto")}; }
};
