/*
 * Carries one failure through the data layers. It keeps the message as a QString and as UTF-8 for
 * what(), along with the SQL and GDS codes and the list of every GDS code the status held. The
 * predicates test that list. connectFailure turns a failed attach into a Turkish sentence, chosen
 * by the first matching code, and keeps the engine's text as the details.
 */
#include "error.h"

#include <ibase.h>

#include <cerrno>

namespace fb {

Error::Error(const QString &message, int sqlCode, long gdsCode, const QString &sqlState)
    : m_message(message)
    , m_utf8(message.toUtf8())
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
    , m_sqlState(sqlState)
{
    // A nonzero code seeds the list, so isFromServer() turns true. setGdsCodes() can later replace
    // the list with all of the status's codes.
    if (gdsCode)
        m_gdsCodes.append(gdsCode);
}

const char *Error::what() const noexcept
{
    // The UTF-8 copy made in the constructor keeps this pointer valid for as long as the Error
    // lives.
    return m_utf8.constData();
}

bool Error::hasGdsCode(long code) const
{
    return m_gdsCodes.contains(code);
}

bool Error::isLockConflict() const
{
    // Any of the three lock codes anywhere in the list counts, and so does SQL code -913 on its
    // own.
    return hasGdsCode(isc_deadlock) || hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict)
           || m_sqlCode == -913;
}

bool Error::isConnectionLost() const
{
    // A connect failure is never reported as a lost connection, even when it carries
    // isc_network_error or isc_net_connect_err.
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
    // The checks run in order and the first match wins. A status holding both isc_login and
    // isc_io_error reads as a refused login. isc_io_error is split by the OS error: EACCES or
    // EPERM gives the permission sentence, ENOENT or ENOTDIR the missing-path one, and any other
    // number the combined one.
    if (cause.hasGdsCode(isc_login))
        reason = QStringLiteral("sunucu, kullanıcı adını ya da parolayı kabul etmedi (ISC_USER / ISC_PASSWORD).");
    else if (cause.hasGdsCode(isc_already_opened))
        reason = QStringLiteral("kitap bu bilgisayarda başka bir program tarafından açık (gömülü bir kitabı aynı anda tek "
                                "program açabilir; birlikte çalışmak için kitap bir Firebird sunucusunda olmalı).");
    else if (cause.hasGdsCode(isc_bad_db_format) || cause.hasGdsCode(isc_wrong_ods) || cause.hasGdsCode(isc_random)
             || cause.osError() == EISDIR)
        reason = QStringLiteral("dosya bir Firebird veritabanı değil ya da bu sürümle açılamıyor.");
    else if (cause.hasGdsCode(isc_io_error) && (cause.osError() == EACCES || cause.osError() == EPERM))
        reason = QStringLiteral("veritabanı dosyası açılamadı: dosyaya erişim izni yok.");
    else if (cause.hasGdsCode(isc_io_error) && (cause.osError() == ENOENT || cause.osError() == ENOTDIR))
        reason = QStringLiteral("veritabanı dosyası açılamadı: dosya yok ya da yol yanlış.");
    else if (cause.hasGdsCode(isc_io_error))
        reason = QStringLiteral("veritabanı dosyası açılamadı: dosya yok, yol yanlış ya da dosyaya erişim izni yok.");
    else if (cause.hasGdsCode(isc_network_error) || cause.hasGdsCode(isc_net_connect_err)
             || cause.hasGdsCode(isc_net_connect_listen_err) || cause.hasGdsCode(isc_connect_reject))
        reason = QStringLiteral("veritabanı sunucusuna ulaşılamadı: sunucu çalışmıyor ya da adres yanlış.");
    else if (cause.hasGdsCode(isc_conf_access_denied))
        reason = QStringLiteral("sunucu bu yoldaki veritabanlarına izin vermiyor (firebird.conf içindeki DatabaseAccess); "
                                "sunucunun veri klasörünü kullanın (Debian'da /var/lib/firebird/3.0/data).");
    else if (cause.hasGdsCode(isc_no_priv) || cause.hasGdsCode(isc_adm_task_denied))
        reason = QStringLiteral("bu sunucu hesabının bunu yapmaya hakkı yok; sunucu yöneticisinin hesabıyla deneyin "
                                "(ISC_USER / ISC_PASSWORD).");
    else if (cause.hasGdsCode(isc_unavailable))
        reason = QStringLiteral("Firebird sunucusu ya da gömülü veritabanı motoru bulunamadı.");
    else if (!cause.isFromServer())
        reason = cause.message();
    else
        reason = QStringLiteral("bağlantı kurulamadı.");
    // Codes and SQL state are carried over, so the predicates still answer for the wrapped error.
    Error error(QStringLiteral("Veritabanına bağlanılamadı: %1").arg(reason), cause.sqlCode(), cause.gdsCode(), cause.sqlState());
    error.setGdsCodes(cause.gdsCodes());
    // For a server error, the engine's message becomes the details. For one of ours, the earlier
    // details carry over, because the message itself is already the reason.
    error.m_details = cause.isFromServer() ? cause.message() : cause.details();
    error.m_reason = reason;
    error.m_osError = cause.osError();
    error.m_connectFailure = true;
    return error;
}

}
