#pragma once

#include <ui/error.h>

namespace report {

// A failure of the report engine: a damaged template, a file that cannot be written.
class Error : public ui::Error
{
public:
    using ui::Error::Error;
};

}
