#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testing {

// An environment variable put back as it was when the test changed it.
class EnvironmentKept
{
public:
    explicit EnvironmentKept(const char *name)
        : m_name(name)
        , m_set(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
    }
    ~EnvironmentKept()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    EnvironmentKept(const EnvironmentKept &) = delete;
    EnvironmentKept &operator=(const EnvironmentKept &) = delete;

private:
    const char *m_name;
    bool m_set;
    QByteArray m_value;
};

}
