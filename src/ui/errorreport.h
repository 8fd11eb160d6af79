#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace ui {

// The text the standard error report shows for an error: its own message, with a plain Turkish
// sentence before it for a row locked by another user and for a lost connection.
QString errorText(const std::exception &error);
void reportError(QWidget *parent, const std::exception &error);

// Runs a handler; whatever it throws is reported and the program carries on.
template <typename F>
void guarded(QWidget *parent, F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception &error) {
        reportError(parent, error);
    }
}

// A slot that runs a member handler under the standard error report.
template <typename W>
auto handler(W *window, void (W::*method)())
{
    return [window, method] { guarded(window, [&] { (window->*method)(); }); };
}

}
