#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's message boxes: a text, a title and one OK button, no icon.
// Tests answer them through a replacement handler instead of a person.
namespace messageBox {

using Handler = std::function<void(QWidget *owner, const QString &text, const QString &title)>;

void show(QWidget *owner, const QString &text, const QString &title);

// Replaces the modal box; an empty handler restores it. Returns the previous one.
Handler setHandler(Handler handler);

} // namespace messageBox
