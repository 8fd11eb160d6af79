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
    if (m_connectFailure)
        return false;
    static const long lost[] = {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                isc_att_shutdown, isc_shutdown, isc_net_connect_err};
    for (long code : lost) {
        if (hasGdsCode(code))
            return true;
    }
    return false;
}

Error Error::connectFailure(const Error &cause)
{
    QString reason;
    if (cause.hasGdsCode(isc_login))
        reason = QStringLiteral("sunucu, kullanıcı adını ya da parolayı kabul etmedi (ISC_USER / ISC_PASSWORD).");
    else if (cause.hasGdsCode(isc_io_error))
        reason = QStringLiteral("veritabanı dosyası açılamadı: dosya yok, yol yanlış ya da dosyaya erişim izni yok.");
    else if (cause.hasGdsCode(isc_bad_db_format) || cause.hasGdsCode(isc_wrong_ods))
        reason = QStringLiteral("dosya bir Firebird veritabanı değil ya da bu sürümle açılamıyor.");
    else if (cause.hasGdsCode(isc_network_error) || cause.hasGdsCode(isc_net_connect_err)
             || cause.hasGdsCode(isc_net_connect_listen_err))
        reason = QStringLiteral("veritabanı sunucusuna ulaşılamadı: sunucu çalışmıyor ya da adres yanlış.");
    else if (cause.hasGdsCode(isc_unavailable))
        reason = QStringLiteral("Firebird sunucusu ya da gömülü veritabanı motoru bulunamadı.");
    else
        reason = QStringLiteral("bağlantı kurulamadı.");
    Error error(QStringLiteral("Veritabanına bağlanılamadı: %1\n\n%2").arg(reason, cause.message()), cause.sqlCode(),
                cause.gdsCode(), cause.sqlState());
    error.setGdsCodes(cause.gdsCodes());
    error.m_connectFailure = true;
    return error;
}

}
