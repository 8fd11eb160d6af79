/*
 * Reads and writes an account's e-mail address and payment term in CARI_EK, one row per CARI_ID,
 * and checks an address's shape before it is saved. Each reader first asks the connection whether
 * its table exists and returns empty or 0 when it does not; each writer throws an fb::Error built
 * by upgradeNeeded instead. Writes use UPDATE OR INSERT matching CARI_ID, so the first save makes
 * the row and later ones change only their own column. Nothing here commits.
 */
#include "accountmail.h"

#include "statements.h"

#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QRegularExpression>

namespace data {

bool hasAccountEmails(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("CARI_EK"));
}

QString accountEmail(fb::Connection &connection, int accountId)
{
    if (!hasAccountEmails(connection))
        return {};
    fb::Statement read(&connection, QStringLiteral("SELECT EPOSTA FROM CARI_EK WHERE CARI_ID = :CARI_ID"));
    read.setParameter(QStringLiteral("CARI_ID"), accountId);
    read.open();
    // No row, or a NULL address, reads as an empty string.
    return read.fetch() ? read.value(0).toString().trimmed() : QString();
}

void setAccountEmail(fb::Connection &connection, int accountId, const QString &email)
{
    if (!hasAccountEmails(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("carilerin e-posta adresleri"), connection.databaseName()));
    // The trimmed text is both checked and stored; an empty one passes emailProblem and becomes
    // NULL below, which clears the address.
    const QString address = email.trimmed();
    if (const QString problem = emailProblem(address); !problem.isEmpty())
        throw fb::Error(problem);
    // The row stays: it holds the account's other details too.
    fb::Statement write(&connection, QStringLiteral("UPDATE OR INSERT INTO CARI_EK (CARI_ID, EPOSTA) VALUES (:CARI_ID, :EPOSTA) "
                                                    "MATCHING (CARI_ID)"));
    write.setParameter(QStringLiteral("CARI_ID"), accountId);
    // NULL rather than an empty string, so accountEmail reads the same empty value for a cleared
    // address as for a missing row.
    write.setParameter(QStringLiteral("EPOSTA"), address.isEmpty() ? QVariant() : QVariant(address));
    write.execute();
}

bool hasPaymentTerms(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("CARI_HAREKET_EK"));
}

int accountTerm(fb::Connection &connection, int accountId)
{
    if (!hasPaymentTerms(connection))
        return 0;
    fb::Statement read(&connection, QStringLiteral("SELECT COALESCE(VADE_GUN, 0) FROM CARI_EK WHERE CARI_ID = :CARI_ID"));
    read.setParameter(QStringLiteral("CARI_ID"), accountId);
    read.open();
    // A missing row or a NULL term (through COALESCE) reads 0.
    return read.fetch() ? read.value(0).toInt() : 0;
}

void setAccountTerm(fb::Connection &connection, int accountId, int days)
{
    if (!hasPaymentTerms(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("vade günleri"), connection.databaseName()));
    fb::Statement write(&connection, QStringLiteral("UPDATE OR INSERT INTO CARI_EK (CARI_ID, VADE_GUN) VALUES (:CARI_ID, :VADE_GUN) "
                                                    "MATCHING (CARI_ID)"));
    write.setParameter(QStringLiteral("CARI_ID"), accountId);
    // Zero or negative days store NULL, which accountTerm reads back as 0, due at once.
    write.setParameter(QStringLiteral("VADE_GUN"), days > 0 ? QVariant(days) : QVariant());
    write.execute();
}

QString emailProblem(const QString &email)
{
    const QString address = email.trimmed();
    if (address.isEmpty())
        return {};
    // The limit applies to the trimmed text: with kEmailSize 100, 101 characters are refused
    // before the pattern is tried.
    if (address.size() > kEmailSize)
        return QStringLiteral("E-posta adresi en çok %1 karakter olabilir.").arg(kEmailSize);
    // One address, as a mail program takes it on its command line: nothing that could be read as
    // an option or as a second address. Letters beyond ASCII are refused: the code page keeps
    // only some of them and most mail servers none.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._%+'&=-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    if (address.startsWith(u'-') || !shape.match(address).hasMatch())
        return QStringLiteral("\"%1\" bir e-posta adresi değil (örnek: muhasebe@firma.com.tr).").arg(address);
    return {};
}

}
