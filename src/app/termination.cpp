/*
 * Ends the program cleanly on SIGTERM or SIGINT. The signals are blocked from the start and read
 * later through a signalfd watched by the event loop. closeEverything cancels every dataset under
 * dm and clears UnsavedChanges, then closes modal dialogs one per event-loop turn before calling
 * EndProgram.
 */
#include "termination.h"

#include "u_L_AnaMenu.h"

#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <db/dataset.h>
#include <ui/errorreport.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

void closeNextWindow()
{
    // The top-most modal window first; its loop returns, then the one under it.
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dialog->done(QDialog::Rejected);
        // The next dialog is closed on a later turn, so the exec loop of the one just closed can
        // return first.
        QTimer::singleShot(0, closeNextWindow);
        return;
    }
    EndProgram();
}

}

void blockTerminationSignals()
{
    const sigset_t set = terminationSignals();
    // Only the calling thread's mask changes; threads created afterwards inherit it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchTerminationSignals(QObject *owner)
{
    const sigset_t set = terminationSignals();
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [fd] {
        signalfd_siginfo info {};
        // Reads until nothing is left, so a burst of signals leads to a single closeEverything.
        while (read(fd, &info, sizeof info) == sizeof info) {
        }
        closeEverything();
    });
    // The descriptor is closed together with its notifier.
    QObject::connect(notifier, &QObject::destroyed, [fd] { close(fd); });
}

void closeEverything()
{
    // Nobody is there to answer a question: what was being typed is dropped, what was saved stays.
    if (dm) {
        for (db::Dataset *dataset : dm->findChildren<db::Dataset *>())
            ui::guarded(nullptr, [dataset] { dataset->cancel(); });
    }
    // With the flag cleared, a window's close check lets it go without a question.
    UnsavedChanges = 0;
    closeNextWindow();
}
