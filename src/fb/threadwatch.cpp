/*
 * Lists the process's threads from /proc/self/task, whose entry names are thread ids, and polls
 * that list every 5 ms until none of a given set remains or the time runs out.
 */
#include "threadwatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace fb {

QSet<int> processThreads()
{
    QSet<int> ids;
    for (const QString &entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(entry.toInt());
    return ids;
}

bool waitForThreadsToEnd(const QSet<int> &threads, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (processThreads().intersects(threads)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

}
