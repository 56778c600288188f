/*
 * Translates X keysyms and button numbers into pick actions by plain lookup, without state; input
 * not listed yields a default Action, whose kind is None.
 */
#include "pick/pickinput.h"

#include <X11/keysym.h>

namespace pickInput {

Action forKey(std::uint32_t keysym, bool shift)
{
    // Matters to the arrows alone. Y grows downwards, so Up with Shift gives the step {0, -10}.
    const int distance = shift ? 10 : 1;
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
    case XK_KP_Space:
        return {Kind::Take, {}};
    case XK_Escape:
        return {Kind::Cancel, {}};
    case XK_Left:
    case XK_KP_Left:
        return {Kind::Move, {-distance, 0}};
    case XK_Right:
    case XK_KP_Right:
        return {Kind::Move, {distance, 0}};
    case XK_Up:
    case XK_KP_Up:
        return {Kind::Move, {0, -distance}};
    case XK_Down:
    case XK_KP_Down:
        return {Kind::Move, {0, distance}};
    default:
        break;
    }
    return {};
}

Action forButton(std::uint8_t button)
{
    // The middle button (2) and the wheel (4 and 5) fall through to None.
    switch (button) {
    case 1:
        return {Kind::Take, {}};
    case 3:
        return {Kind::Cancel, {}};
    default:
        break;
    }
    return {};
}

} // namespace pickInput
