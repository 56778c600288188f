#pragma once

// Shared pieces of the headless tests: a run folder with its config.ini as the
// current folder, and a recorder that answers the program's message boxes.

#include "toolkit/messagebox.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

class RunFolder
{
public:
    explicit RunFolder(const QByteArray &config = "255\r\n255\r\n255\r\n7020\r\n2295\r\n")
        : m_previous(QDir::currentPath())
    {
        if (!config.isNull())
            write(QStringLiteral("config.ini"), config);
        QDir::setCurrent(m_dir.path());
    }
    ~RunFolder() { QDir::setCurrent(m_previous); }
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        // A fixture that could not be written would make every check after it
        // meaningless, so the test stops here instead.
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            qFatal("could not write %s", qPrintable(f.fileName()));
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

struct ShownMessage
{
    QString text;
    QString title;
};

// Records every message box instead of showing it, for as long as it lives.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous =
            messageBox::setHandler([this](QWidget *, const QString &text, const QString &title) {
                messages.append({text, title});
            });
    }
    ~MessageRecorder() { messageBox::setHandler(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<ShownMessage> messages;

private:
    messageBox::Handler m_previous;
};
