/*
 * Sends every modal window through one function so tests can act on it. Handlers queued by tests
 * wait in first-in, first-out order, and execModal takes the front one, if any, for the window it
 * is opening.
 */
#include "modal.h"

#include "errorreport.h"

#include <QDialog>
#include <QTimer>

#include <deque>

namespace ui {
namespace {
std::deque<std::function<void(QDialog *)>> g_handlers;
}

int execModal(QDialog *dialog)
{
    if (!g_handlers.empty()) {
        auto handler = std::move(g_handlers.front());
        g_handlers.pop_front();
        // A zero-delay timer fires only once exec has started the dialog's event loop. With the
        // dialog as context, the call is dropped if the dialog is deleted first.
        QTimer::singleShot(0, dialog, [dialog, handler] {
            handler(dialog);
            // A handler that stopped early (a failed check) must not leave the loop waiting.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
    }
    const NotBusy notBusy;
    return dialog->exec();
}

void queueModalHandler(std::function<void(QDialog *)> handler)
{
    g_handlers.push_back(std::move(handler));
}

void clearModalHandlers()
{
    g_handlers.clear();
}

int pendingModalHandlers()
{
    return int(g_handlers.size());
}

}
