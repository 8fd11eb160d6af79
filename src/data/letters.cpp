/*
 * Supplies balances and reconciliation-letter data: an account's or every account's balance at the
 * end of a date, the variables a letter template reads, and the reply recorded for an account and
 * date in MUTABAKAT_CEVAP. Balances count everything dated before the next day's start; isClosed
 * treats anything rounding to zero cents as settled, and the same rounding picks the side in
 * letterVariables and lettersOfDate. lettersOfDate returns SQL text that needs :TARIH and, from
 * the balance query it embeds, :BITIS.
 */
#include "letters.h"

#include "statements.h"

#include <db/turkishsearch.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <cmath>

namespace data {

double balanceAt(fb::Connection &connection, int accountId, const QDate &date)
{
    connection.ensureTransaction();
    // Everything before the next day's start: a voucher at 23:59:59 counts, one at midnight not.
    fb::Statement sum(&connection, broughtForward());
    sum.setParameter(QStringLiteral("CARI_ID"), accountId);
    sum.setParameter(QStringLiteral("BASLANGIC"), date.addDays(1).startOfDay());
    sum.open();
    // No row reads 0.
    return sum.fetch() ? sum.value(0).toDouble() : 0.0;
}

namespace {

// CARI_ID and BAKIYE of every account with vouchers before :BITIS.
QString balancesBefore()
{
    // COALESCE turns a side with no amounts into 0; accounts without vouchers before BITIS give no
    // row, so balancesAt has no entry for them.
    return QStringLiteral("SELECT CARI_ID, COALESCE(SUM(BORC), 0) - COALESCE(SUM(ALACAK), 0) AS BAKIYE FROM CARI_HAREKET "
                          "WHERE AKTIFLIK = %1 AND TARIH < :BITIS GROUP BY CARI_ID").arg(kActive);
}

}

QHash<int, double> balancesAt(fb::Connection &connection, const QDate &date)
{
    connection.ensureTransaction();
    fb::Statement sums(&connection, balancesBefore());
    sums.setParameter(QStringLiteral("BITIS"), date.addDays(1).startOfDay());
    sums.open();
    QHash<int, double> balances;
    while (sums.fetch())
        balances.insert(sums.value(0).toInt(), sums.value(1).toDouble());
    return balances;
}

bool isClosed(double balance)
{
    // Cents are rounded half away from zero: 0.004 gives 0 and is closed, while 0.005 and -0.005
    // give 1 and -1 and are not.
    return std::round(balance * 100.0) == 0.0;
}

QVariantMap letterVariables(const QDate &date, double balance)
{
    // Bakiye carries the rounded amount without its sign; Taraf gives the direction and is empty
    // for a closed balance.
    const double rounded = std::round(balance * 100.0) / 100.0;
    return {{QStringLiteral("Mutabakat.Tarih"), date.toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("Mutabakat.Bakiye"), std::abs(rounded)},
            {QStringLiteral("Mutabakat.Taraf"), isClosed(balance) ? QString()
                                                : rounded > 0     ? QStringLiteral("borçlu")
                                                                  : QStringLiteral("alacaklı")}};
}

QString replyStateText(ReplyState state)
{
    switch (state) {
    case ReplyState::Agreed:
        return QStringLiteral("Mutabık");
    case ReplyState::Disagreed:
        return QStringLiteral("Mutabık değil");
    case ReplyState::None:
        break;
    }
    return QStringLiteral("Cevap yok");
}

bool hasReplies(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("MUTABAKAT_CEVAP"));
}

Reply readReply(fb::Connection &connection, int accountId, const QDate &date)
{
    Reply reply;
    if (!hasReplies(connection))
        return reply;
    fb::Statement read(&connection, QStringLiteral(
        "SELECT R.DURUM, R.KARSI_BAKIYE, R.ACIKLAMA, K.KULLANICI, R.KAYIT_ZAMANI FROM MUTABAKAT_CEVAP R "
        "LEFT JOIN KULLANICI K ON K.ID = R.KULLANICI_ID WHERE R.CARI_ID = :CARI_ID AND R.TARIH = :TARIH"));
    read.setParameter(QStringLiteral("CARI_ID"), accountId);
    read.setParameter(QStringLiteral("TARIH"), date);
    read.open();
    if (!read.fetch())
        return reply;
    const int state = read.value(0).toInt();
    // Any stored value other than 1 or 2 reads as None.
    reply.state = state == 1 ? ReplyState::Agreed : state == 2 ? ReplyState::Disagreed : ReplyState::None;
    // A NULL figure leaves theirBalance unset.
    if (!read.value(1).isNull())
        reply.theirBalance = read.value(1).toDouble();
    reply.note = read.value(2).toString();
    // The LEFT JOIN leaves recordedBy empty when no user matches.
    reply.recordedBy = read.value(3).toString();
    reply.recordedAt = read.value(4).toDateTime();
    return reply;
}

void writeReply(fb::Connection &connection, int accountId, const QDate &date, const Reply &reply)
{
    if (!hasReplies(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("mutabakat cevapları"), connection.databaseName()));
    const QString note = reply.note.trimmed();
    fb::Statement write(&connection, QStringLiteral(
        "UPDATE OR INSERT INTO MUTABAKAT_CEVAP (CARI_ID, TARIH, DURUM, KARSI_BAKIYE, ACIKLAMA) "
        "VALUES (:CARI_ID, :TARIH, :DURUM, :KARSI_BAKIYE, :ACIKLAMA) MATCHING (CARI_ID, TARIH)"));
    write.setParameter(QStringLiteral("CARI_ID"), accountId);
    write.setParameter(QStringLiteral("TARIH"), date);
    write.setParameter(QStringLiteral("DURUM"), int(reply.state));
    // A figure belongs to a disagreement only; agreeing means our balance.
    write.setParameter(QStringLiteral("KARSI_BAKIYE"), reply.state == ReplyState::Disagreed && reply.theirBalance
                                                            ? QVariant(std::round(*reply.theirBalance * 100.0) / 100.0)
                                                            : QVariant());
    // An empty note is stored as NULL.
    write.setParameter(QStringLiteral("ACIKLAMA"), note.isEmpty() ? QVariant() : QVariant(note));
    write.execute();
}

// %1 appears twice in this template and both take the same expression; a zero balance matches no
// branch and gives NULL.
QString lettersOfDate()
{
    // The side is said as the letter says it.
    const QString side = QStringLiteral("TRIM(CASE WHEN ROUND(%1, 2) > 0 THEN 'borçlu' WHEN ROUND(%1, 2) < 0 THEN 'alacaklı' END)");
    // The two-string arg fills %1 and %2, then %3 the active flag and %4 the balance query; it
    // goes in last, so no later arg reads its text as placeholders. FARK is our signed rounded
    // balance minus their figure: 1000 against 950 gives 50, and no figure gives NULL.
    return QStringLiteral(
               "SELECT C.CARI_ID, C.CARI_KODU, C.CARI_ADI, ABS(ROUND(COALESCE(B.BAKIYE, 0), 2)) AS BAKIYE, %1 AS TARAF, "
               "TRIM(CASE COALESCE(R.DURUM, 0) WHEN 1 THEN 'Mutabık' WHEN 2 THEN 'Mutabık değil' ELSE 'Cevap yok' END) AS DURUM, "
               "ABS(R.KARSI_BAKIYE) AS KARSI_BAKIYE, %2 AS KARSI_TARAF, "
               "ROUND(COALESCE(B.BAKIYE, 0), 2) - R.KARSI_BAKIYE AS FARK, R.ACIKLAMA, K.KULLANICI AS KAYDEDEN, R.KAYIT_ZAMANI "
               "FROM CARI C "
               "LEFT JOIN (%4) B ON B.CARI_ID = C.CARI_ID "
               "LEFT JOIN MUTABAKAT_CEVAP R ON R.CARI_ID = C.CARI_ID AND R.TARIH = :TARIH "
               "LEFT JOIN KULLANICI K ON K.ID = R.KULLANICI_ID "
               "WHERE C.AKTIFLIK = %3 AND (ROUND(COALESCE(B.BAKIYE, 0), 2) <> 0 OR R.CARI_ID IS NOT NULL) ORDER BY ")
        .arg(side.arg(QStringLiteral("COALESCE(B.BAKIYE, 0)")), side.arg(QStringLiteral("R.KARSI_BAKIYE")))
        .arg(kActive)
        .arg(balancesBefore())
           + db::turkishSortKey(QStringLiteral("C.CARI_ADI"));
}

}
