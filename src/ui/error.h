#pragma once

#include <QString>

#include <stdexcept>

namespace ui {

// A failure of the program's own work outside the book: a file that cannot be read or written,
// a list that is not open. Its message is the sentence the user reads.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

}
