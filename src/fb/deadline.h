#pragma once

namespace fb {

class Connection;

// Stops what this thread runs on the connection once `ms` have passed: the engine call under way
// then fails as cancelled. For work that should move elsewhere when it turns out to be long,
// without any cost when it is short. One at a time per program.
class Deadline
{
public:
    Deadline(Connection *connection, int ms);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    // Disarms it; true when it had stopped the work (a stop that came too late to matter is
    // withdrawn, so the next call on the connection runs).
    bool end();

private:
    Connection *m_connection;
    bool m_ended = false;
    bool m_fired = false;
};

}
