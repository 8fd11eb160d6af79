#pragma once

#include <QString>

#include <stdexcept>

namespace report {

// A failure of the report engine: a damaged template, a file that cannot be written.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

}
