#pragma once

#include <QSet>

namespace fb {

// The threads of this process by id, to see which ones a call started and to wait for them.
QSet<int> processThreads();
// Waits until none of threads runs any more, at most timeoutMs; true when they all ended.
bool waitForThreadsToEnd(const QSet<int> &threads, int timeoutMs);

}
