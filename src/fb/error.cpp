#include "error.h"

#include <ibase.h>

namespace fb {

Error::Error(const QString &message, int sqlCode, long gdsCode, const QString &sqlState)
    : m_message(message)
    , m_utf8(message.toUtf8())
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
    , m_sqlState(sqlState)
{
    if (gdsCode)
        m_gdsCodes.append(gdsCode);
}

const char *Error::what() const noexcept
{
    return m_utf8.constData();
}

bool Error::hasGdsCode(long code) const
{
    return m_gdsCodes.contains(code);
}

bool Error::isLockConflict() const
{
    return hasGdsCode(isc_deadlock) || hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict)
           || m_sqlCode == -913;
}

bool Error::isConnectionLost() const
{
    static const long lost[] = {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                isc_att_shutdown, isc_shutdown, isc_net_connect_err};
    for (long code : lost) {
        if (hasGdsCode(code))
            return true;
    }
    return false;
}

}
