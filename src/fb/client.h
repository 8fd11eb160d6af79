#pragma once

#include <firebird/Interface.h>

#include <QString>

namespace fb {

// Status wrapper that turns a Firebird failure into fb::Error.
class Status : public Firebird::BaseStatusWrapper<Status>
{
public:
    Status();
    ~Status();
    static void checkException(Status *status);

private:
    Firebird::IStatus *m_raw;
};

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();
// Ends the client and, in embedded mode, the engine's threads; at the very end of the program,
// after every connection is closed.
void shutdownClient();

// The server account; Firebird's own ISC_USER and ISC_PASSWORD override the defaults.
QString serverUser();
QString serverPassword();

}
