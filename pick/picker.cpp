/*
 * Decides which ScreenPicker the program gets. make asks the factory set through setFactory first;
 * without one it reads the environment and the Qt platform name, lets kindFor choose, and builds
 * the matching picker. Where neither way applies the caller still gets an object, one that reports
 * failure when started, so make's own choice never returns null.
 */
#include "pick/picker.h"

#include "pick/portalpicker.h"
#include "pick/x11picker.h"

#include <QGuiApplication>

#include <utility>

namespace screenPicker {
namespace {

// Where no way of picking exists; says so at once.
class UnavailablePicker : public ScreenPicker
{
    Q_OBJECT
public:
    UnavailablePicker(const QString &platformName, QObject *parent)
        : ScreenPicker(parent), m_platformName(platformName)
    {
    }

    void start() override
    {
        // Emitted from within start() itself, so the receiver has to be connected before calling
        // it.
        emit failed(QStringLiteral("Picking a colour from the screen needs an X11 display or a "
                                   "Wayland session; the platform \"%1\" offers neither.")
                        .arg(m_platformName));
    }
    void cancel() override {}

private:
    QString m_platformName;
};

Factory &currentFactory()
{
    // Built at first use and returned by reference, so that setFactory can swap it in place.
    static Factory factory;
    return factory;
}

} // namespace

Kind kindFor(const QProcessEnvironment &environment, QStringView platformName)
{
    // Tested before xcb, so an X11 platform with WAYLAND_DISPLAY set gets the portal. An empty
    // variable counts as unset.
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        platformName.startsWith(QLatin1String("wayland")))
        return Kind::Portal;
    if (platformName == QLatin1String("xcb"))
        return Kind::X11;
    return Kind::Unavailable;
}

std::unique_ptr<ScreenPicker> make(QObject *parent)
{
    if (const Factory &factory = currentFactory())
        return factory(parent);
    const QString platformName = QGuiApplication::platformName();
    switch (kindFor(QProcessEnvironment::systemEnvironment(), platformName)) {
    case Kind::Portal:
        return std::make_unique<PortalPicker>(parent);
    case Kind::X11:
        return std::make_unique<X11Picker>(parent);
    case Kind::Unavailable:
        break;
    }
    return std::make_unique<UnavailablePicker>(platformName, parent);
}

Factory setFactory(Factory factory)
{
    return std::exchange(currentFactory(), std::move(factory));
}

} // namespace screenPicker

#include "picker.moc"
