#include "app/platform.h"

#include <QString>

#include <cstdlib>

namespace platform {

QByteArray preferred(const QProcessEnvironment &environment, const QStringList &arguments)
{
    auto isSet = [&](const char *name) {
        return !environment.value(QString::fromLatin1(name)).isEmpty();
    };
    const bool waylandSession =
        isSet("WAYLAND_DISPLAY") ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!waylandSession || !isSet("DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return {};
    // Qt reads "-platform NAME" and, as for all its options, "--platform NAME";
    // the option without a name after it is ignored by Qt and so here too.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return {};
    }
    return QByteArrayLiteral("xcb");
}

void choose(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QByteArray name = preferred(QProcessEnvironment::systemEnvironment(), arguments);
    if (!name.isEmpty())
        qputenv("QT_QPA_PLATFORM", name);
}

bool reportsWindowPlace(QStringView platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

std::optional<QPoint> placementOffset(QPoint asked, QPoint reported, const QMargins &frame)
{
    const QPoint offset = asked - reported;
    if (std::abs(offset.x()) > frame.left() || std::abs(offset.y()) > frame.top())
        return std::nullopt;
    return offset;
}

} // namespace platform
