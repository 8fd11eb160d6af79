#include "deadline.h"

#include "connection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fb {

namespace {

constexpr std::chrono::milliseconds kRetry(2);
constexpr std::chrono::milliseconds kStep(20);
constexpr std::chrono::seconds kLinger(2);

// One watching thread for the program, asleep unless a deadline is set.
class Watch
{
public:
    static Watch &instance()
    {
        static Watch watch;
        return watch;
    }

    void arm(Connection *connection, std::chrono::steady_clock::time_point at)
    {
        const std::lock_guard lock(m_mutex);
        m_connection = connection;
        m_at = at;
        m_fired = false;
        m_lingerUntil = at + kLinger;
        // While deadlines come often the thread wakes in short steps of its own: waking it
        // here on every one would cost more than the work it watches.
        if (at < m_sleepingUntil)
            m_changed.notify_one();
    }

    bool disarm()
    {
        const std::lock_guard lock(m_mutex);
        m_connection = nullptr;
        return m_fired;
    }

    ~Watch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
            m_changed.notify_one();
        }
        m_thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;

    Watch()
        : m_thread([this] { run(); })
    {
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            if (m_connection && now >= m_at) {
                // Under the lock: disarm() cannot return before the stop is known. Between two
                // engine calls there is nothing to stop: the next call is stopped instead.
                m_fired = true;
                if (m_connection->cancelOperation())
                    m_connection = nullptr;
                else
                    m_at = now + kRetry;
                continue;
            }
            if (m_connection)
                m_sleepingUntil = std::min(m_at, now + kStep);
            else if (now < m_lingerUntil)
                m_sleepingUntil = now + kStep;
            else
                m_sleepingUntil = Clock::time_point::max();
            if (m_sleepingUntil == Clock::time_point::max())
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, m_sleepingUntil);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Connection *m_connection = nullptr;
    Clock::time_point m_at;
    Clock::time_point m_sleepingUntil = Clock::time_point::max();
    Clock::time_point m_lingerUntil;
    bool m_fired = false;
    bool m_stop = false;
    std::thread m_thread;
};

}

Deadline::Deadline(Connection *connection, int ms)
    : m_connection(connection)
{
    Watch::instance().arm(connection, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

Deadline::~Deadline()
{
    end();
}

bool Deadline::end()
{
    if (m_ended)
        return m_fired;
    m_ended = true;
    m_fired = Watch::instance().disarm();
    if (m_fired)
        m_connection->clearCancel();
    return m_fired;
}

}
