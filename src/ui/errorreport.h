#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace ui {

// The text the standard error report shows for an error: its own message, or a plain Turkish
// sentence for a row locked by another user and for a lost connection.
QString errorText(const std::exception &error);
// The engine's own lines behind that text, shown folded under it; empty when there are none.
QString errorDetails(const std::exception &error);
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

// The wait cursor while a user's command runs, so a slow or frozen server shows; windows and
// messages the command opens lift it while they are shown (NotBusy).
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

class NotBusy
{
public:
    NotBusy();
    ~NotBusy();
    NotBusy(const NotBusy &) = delete;
    NotBusy &operator=(const NotBusy &) = delete;

private:
    int m_lifted = 0;
};

// A slot that runs a member handler (a user's command) under the standard error report.
template <typename W>
auto handler(W *window, void (W::*method)())
{
    return [window, method] {
        const BusyCursor busy;
        guarded(window, [&] { (window->*method)(); });
    };
}

// After a lost connection the program cannot go on (its transaction is gone); what to do then,
// once the report has been read. The program ends itself; tests look.
void setConnectionLostAction(std::function<void()> action);

}
