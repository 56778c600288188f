#pragma once

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Points HOME and every XDG variable at a fresh temporary folder, so that no
// test reads or writes the real home folder. It has to exist before the
// QApplication: Qt and the helper programs the tests run read these at start.
class TestHome
{
public:
    TestHome()
    {
        const QStringList names = QProcessEnvironment::systemEnvironment().keys();
        for (const QString &name : names) {
            if (name.startsWith(QLatin1String("XDG_")))
                qunsetenv(name.toLocal8Bit().constData());
        }
        set("HOME", path());
        set("XDG_CONFIG_HOME", path() + QStringLiteral("/.config"));
        set("XDG_DATA_HOME", path() + QStringLiteral("/.local/share"));
        set("XDG_STATE_HOME", path() + QStringLiteral("/.local/state"));
        set("XDG_CACHE_HOME", path() + QStringLiteral("/.cache"));
        set("XDG_DATA_DIRS", path() + QStringLiteral("/system/share"));
        set("XDG_CONFIG_DIRS", path() + QStringLiteral("/system/etc"));
        // The runtime folder must belong to the user alone; the temporary
        // folder already does.
        set("XDG_RUNTIME_DIR", path());
    }

    QString path() const { return m_dir.path(); }

private:
    void set(const char *name, const QString &value) { qputenv(name, QFile::encodeName(value)); }

    QTemporaryDir m_dir;
};

#define HUEVIX_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestHome home;                                                                             \
        if (home.path().isEmpty())                                                                 \
            qFatal("no temporary home folder");                                                    \
        QApplication app(argc, argv);                                                              \
        QLocale::setDefault(QLocale::c());                                                         \
        TestObject test(home.path());                                                              \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
