// Input into a KWin session as a person gives it, through KWin's own fake
// input protocol (org_kde_kwin_fake_input): KWin takes it as from a device of
// its own, so keys reach the window with the focus, X (XWayland) and Wayland
// windows alike, and clicks reach KWin's own pickers.
//
//   fakeinput move X Y       puts the pointer at X, Y (in the output's pixels)
//   fakeinput click          presses and releases the left button
//   fakeinput key KEY...     presses each key: xdotool's names, a few of them
//                            (a to z, 0 to 9, Escape, Return, Tab, Left, ...),
//                            with modifiers as ctrl+t or ctrl+shift+v
//   fakeinput hold           stays connected until it is ended, as a mouse
//                            that stays plugged in; prints "held" once KWin
//                            has added it
//
// Each call is an input device of its own, which KWin adds as it connects
// and removes as it ends. A session with no other pointer (KWin's virtual
// one) then gains and loses the seat's pointer with each call, and a client
// that reads both changes at once (XWayland) drops the pointer before it
// takes the motion: a held device keeps the seat's pointer there all along,
// as a person's mouse does.
//
// KWin offers the protocol only to clients it trusts, or to every client when
// started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the tests start it.
// Ends with status 1 and a message when the session does not offer it, 2 on a
// wrong argument.

#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t released = 0;
constexpr std::uint32_t pressed = 1;
// Version 4 has absolute motion and keys.
constexpr std::uint32_t neededVersion = 4;
// Between key presses, as xdotool's --delay: a program reads its keys as
// they come, and a burst in one frame is no person's typing.
constexpr auto keyDelay = std::chrono::milliseconds(20);

struct Session
{
    wl_display *display = nullptr;
    org_kde_kwin_fake_input *input = nullptr;
    std::uint32_t version = 0;
};

std::optional<std::uint32_t> keyCode(std::string_view name)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    static const std::uint32_t letterCodes[] = {
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    static const std::uint32_t digitCodes[] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4,
                                               KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    if (name.size() == 1 && letters.find(name[0]) != std::string::npos)
        return letterCodes[letters.find(name[0])];
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return digitCodes[name[0] - '0'];
    static const struct
    {
        std::string_view name;
        std::uint32_t code;
    } named[] = {{"ctrl", KEY_LEFTCTRL},
                 {"shift", KEY_LEFTSHIFT},
                 {"alt", KEY_LEFTALT},
                 {"super", KEY_LEFTMETA},
                 {"Escape", KEY_ESC},
                 {"Return", KEY_ENTER},
                 {"Tab", KEY_TAB},
                 {"space", KEY_SPACE},
                 {"BackSpace", KEY_BACKSPACE},
                 {"Left", KEY_LEFT},
                 {"Right", KEY_RIGHT},
                 {"Up", KEY_UP},
                 {"Down", KEY_DOWN},
                 {"F4", KEY_F4}};
    for (const auto &key : named)
        if (key.name == name)
            return key.code;
    return std::nullopt;
}

// The codes of a key with its modifiers, "ctrl+shift+v": the modifiers first.
std::optional<std::vector<std::uint32_t>> chord(std::string_view spec)
{
    std::vector<std::uint32_t> codes;
    for (;;) {
        const auto plus = spec.find('+', 1);
        const auto code = keyCode(spec.substr(0, plus));
        if (!code)
            return std::nullopt;
        codes.push_back(*code);
        if (plus == std::string_view::npos)
            return codes;
        spec.remove_prefix(plus + 1);
    }
}

bool connect(Session &session)
{
    session.display = wl_display_connect(nullptr);
    if (!session.display) {
        std::fprintf(stderr, "fakeinput: cannot connect to the Wayland display\n");
        return false;
    }
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *registry, std::uint32_t name, const char *interface,
           std::uint32_t version) {
            auto &found = *static_cast<Session *>(data);
            if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 ||
                version < neededVersion)
                return;
            found.version = version;
            found.input = static_cast<org_kde_kwin_fake_input *>(wl_registry_bind(
                registry, name, &org_kde_kwin_fake_input_interface, neededVersion));
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(session.display);
    wl_registry_add_listener(registry, &listener, &session);
    const bool answered = wl_display_roundtrip(session.display) >= 0;
    wl_registry_destroy(registry);
    if (!answered || !session.input) {
        std::fprintf(stderr, "fakeinput: the session offers no org_kde_kwin_fake_input %u\n",
                     neededVersion);
        return false;
    }
    org_kde_kwin_fake_input_authenticate(session.input, "Huevix 98 tests", "end-to-end tests");
    return true;
}

// Sends what was asked and waits until KWin has taken it.
bool flush(Session &session)
{
    if (wl_display_roundtrip(session.display) < 0) {
        std::fprintf(stderr, "fakeinput: the Wayland connection failed\n");
        return false;
    }
    return true;
}

bool pressKeys(Session &session, const std::vector<std::uint32_t> &codes)
{
    for (const auto code : codes)
        org_kde_kwin_fake_input_keyboard_key(session.input, code, pressed);
    if (!flush(session))
        return false;
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        org_kde_kwin_fake_input_keyboard_key(session.input, *code, released);
    if (!flush(session))
        return false;
    std::this_thread::sleep_for(keyDelay);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: fakeinput move X Y | click | key KEY... | hold\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return usage();
    const std::string_view command = argv[1];
    std::vector<std::vector<std::uint32_t>> keys;
    int x = 0, y = 0;
    if (command == "move" && argc == 4) {
        char *end1 = nullptr, *end2 = nullptr;
        x = static_cast<int>(std::strtol(argv[2], &end1, 10));
        y = static_cast<int>(std::strtol(argv[3], &end2, 10));
        if (*end1 || *end2 || !*argv[2] || !*argv[3])
            return usage();
    } else if (command == "key" && argc > 2) {
        for (int i = 2; i < argc; ++i) {
            auto codes = chord(argv[i]);
            if (!codes) {
                std::fprintf(stderr, "fakeinput: unknown key \"%s\"\n", argv[i]);
                return 2;
            }
            keys.push_back(*codes);
        }
    } else if ((command != "click" && command != "hold") || argc != 2) {
        return usage();
    }

    Session session;
    if (!connect(session))
        return 1;
    bool ok = true;
    if (command == "move") {
        org_kde_kwin_fake_input_pointer_motion_absolute(session.input, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        ok = flush(session);
    } else if (command == "click") {
        org_kde_kwin_fake_input_button(session.input, BTN_LEFT, pressed);
        ok = flush(session);
        org_kde_kwin_fake_input_button(session.input, BTN_LEFT, released);
        ok = ok && flush(session);
    } else if (command == "hold") {
        ok = flush(session);
        if (ok) {
            std::printf("held\n");
            std::fflush(stdout);
        }
        while (ok && wl_display_dispatch(session.display) >= 0) {
        }
    } else {
        for (const auto &codes : keys)
            ok = ok && pressKeys(session, codes);
    }
    org_kde_kwin_fake_input_destroy(session.input);
    wl_display_disconnect(session.display);
    return ok ? 0 : 1;
}
