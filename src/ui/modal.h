#pragma once

#include <functional>

class QDialog;

namespace ui {

// Shows a window modally and returns its result. Every modal window of the program goes
// through here, so that a test can act on the window while it is open.
int execModal(QDialog *dialog);

// Tests queue what to do with the next modal windows, one handler per window in order.
// The handler runs inside the window's modal loop and normally closes it.
void queueModalHandler(std::function<void(QDialog *)> handler);
void clearModalHandlers();
int pendingModalHandlers();

}
