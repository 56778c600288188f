#pragma once

#include <QPoint>

#include <cstdint>

// What a key or a mouse button does while picking on X11.
namespace pickInput {

enum class Kind { None, Take, Cancel, Move };

struct Action
{
    Kind kind = Kind::None;
    // For Move: device pixels.
    QPoint step;

    bool operator==(const Action &) const = default;
};

// A key by its X keysym, with Shift held or not: Enter, keypad Enter and
// Space take the pixel, Esc cancels, the arrows (the keypad's too) move the
// pointer by one pixel, with Shift by ten.
Action forKey(std::uint32_t keysym, bool shift);

// A released mouse button: the left takes the pixel, the right cancels.
Action forButton(std::uint8_t button);

} // namespace pickInput
