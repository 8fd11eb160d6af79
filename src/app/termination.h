#pragma once

class QObject;

// SIGTERM and SIGINT (a desktop logout, kill, Ctrl+C) end the program as the user's own closing
// would. Once loaded, the Firebird client installs handlers of its own for both, so the signals
// are blocked in every thread instead and read from a signalfd inside the event loop.

// First thing in main, before any thread starts: threads inherit the blocked signals.
void blockTerminationSignals();
// Once the event loop exists: a signal then cancels every pending edit, closes every open window
// without a question (the main window last) and so ends the program; the open transaction is
// committed as on a normal exit.
void watchTerminationSignals(QObject *owner);
// What a signal does, for tests and for watchTerminationSignals.
void closeEverything();
