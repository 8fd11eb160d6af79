/*
 * Builds the program's SQL texts as strings: account lists and searches, voucher lists, the
 * explorer's rows and searches, statement periods, the account report, transaction types, the
 * session user and the upgrade notice. Small helpers write the AKTIFLIK rule (kActive, plus
 * kDeleted when asked) and the Turkish name order into each statement, so every caller gets the
 * same filter and sort. Typed search text goes through db::likeCondition with folded columns and
 * values. The caller binds the named parameters, except the id of transactionType, which is
 * written into the text.
 */
#include "statements.h"

#include <db/turkishsearch.h>

namespace data {

namespace {

// The default column suits single-table statements; the explorer's join passes H.AKTIFLIK, since
// both CARI and CARI_HAREKET carry an AKTIFLIK column.
QString active(const QString &column = QStringLiteral("AKTIFLIK"))
{
    return QStringLiteral("%1 = %2").arg(column).arg(kActive);
}

QString activeOrDeleted(const QString &column)
{
    return QStringLiteral("%1 IN (%2, %3)").arg(column).arg(kActive).arg(kDeleted);
}

// zFirst adds DESC to the sort key: true for the on-screen list (Z to A), false for the report (A
// to Z).
QString turkishOrder(bool zFirst)
{
    return QStringLiteral(" ORDER BY ") + db::turkishSortKey(QStringLiteral("CARI_ADI")) + (zFirst ? QStringLiteral(" DESC") : QString());
}

}

QString accountCount()
{
    return QStringLiteral("SELECT COUNT(*) FROM CARI");
}

QString accountList()
{
    return QStringLiteral("SELECT * FROM CARI WHERE ") + active() + turkishOrder(true);
}

QString accountSearch(const QString &typed, bool contains, int nameSize)
{
    // Empty text gives the unfiltered list, so clearing the search returns every active account.
    if (typed.isEmpty())
        return accountList();
    return QStringLiteral("SELECT * FROM CARI WHERE ") + active() + QStringLiteral(" AND ")
           + db::likeCondition(db::turkishFoldedColumn(QStringLiteral("CARI_ADI")), db::turkishFolded(typed),
                               contains ? db::TextMatch::Contains : db::TextMatch::Prefix, nameSize)
           + turkishOrder(true);
}

QString accountVouchers()
{
    return accountVouchersUnordered() + QStringLiteral(" ORDER BY TARIH,SN");
}

QString accountVouchersUnordered()
{
    return QStringLiteral("SELECT * FROM CARI_HAREKET WHERE ") + active() + QStringLiteral(" AND CARI_ID = :CARI_ID");
}

QString explorerRows(bool withDeleted)
{
    return QStringLiteral("SELECT * FROM W_CARIHAREKET WHERE ")
           + (withDeleted ? activeOrDeleted(QStringLiteral("AKTIFLIK")) : active());
}

QString explorerSearch(const QString &column, const QString &typed, bool contains, bool withDeleted, int size)
{
    const db::TextMatch match = contains ? db::TextMatch::Contains : db::TextMatch::Prefix;
    if (column == QLatin1String("CARI_ADI")) {
        // The view starts from the vouchers, so a name matched by few would be looked for among
        // all of them. The accounts come first here, through their name index, then each one's
        // vouchers through the account index; the outer join keeps that order whatever the
        // book's index statistics say. Same columns, same rows as the view.
        return QStringLiteral(
                   "SELECT C.CARI_KODU, C.CARI_ADI, KE.KULLANICI AS EKLEYEN, KS.KULLANICI AS SILEN, H.SN, H.CARI_ID, "
                   "H.BORC, H.ALACAK, H.TURU, H.TURU_ID, H.ACIKLAMA, H.TARIH, H.E_KULLANICI_ID, H.D_KULLANICI_ID, "
                   "H.S_KULLANICI_ID, H.E_KULLANICI_TARIH, H.D_KULLANICI_TARIH, H.S_KULLANICI_TARIH, H.AKTIFLIK, "
                   "H.FIS_NO, H.ISLEM_TIPI "
                   "FROM CARI C LEFT OUTER JOIN CARI_HAREKET H ON H.CARI_ID = C.CARI_ID "
                   "LEFT OUTER JOIN KULLANICI KE ON KE.ID = H.E_KULLANICI_ID "
                   "LEFT OUTER JOIN KULLANICI KS ON KS.ID = H.S_KULLANICI_ID WHERE ")
               + (withDeleted ? activeOrDeleted(QStringLiteral("H.AKTIFLIK")) : active(QStringLiteral("H.AKTIFLIK")))
               + QStringLiteral(" AND ")
               + db::likeCondition(db::turkishFoldedColumn(QStringLiteral("C.CARI_ADI")), db::turkishFolded(typed), match, size);
    }
    // Types in Turkish capitals on both sides; the kind holds ASCII words ("BORC"), so "borç" is
    // compared by its base letters.
    const QString condition = column == QLatin1String("TURU")
                                  ? db::likeCondition(db::baseFoldedColumn(column), db::baseFolded(typed), match, size)
                                  : db::likeCondition(db::turkishFoldedColumn(column), db::turkishFolded(typed), match, size);
    return explorerRows(withDeleted) + QStringLiteral(" AND ") + condition;
}

QString periodVouchers()
{
    // The range is half-open, TARIH >= :BASLANGIC and TARIH < :BITIS; since TARIH is a timestamp,
    // passing the day after the period's last day as :BITIS takes in that whole last day.
    return accountVouchersUnordered() + QStringLiteral(" AND TARIH >= :BASLANGIC AND TARIH < :BITIS ORDER BY TARIH,SN");
}

QString broughtForward()
{
    // Debit less credit of the active vouchers strictly before :BASLANGIC, so it adds to
    // periodVouchers' rows without counting any voucher twice. COALESCE makes an account with no
    // earlier vouchers give 0 rather than null. Example: earlier BORC 100 and ALACAK 30 give 70.
    return QStringLiteral("SELECT COALESCE(SUM(BORC), 0) - COALESCE(SUM(ALACAK), 0) FROM CARI_HAREKET WHERE ") + active()
           + QStringLiteral(" AND CARI_ID = :CARI_ID AND TARIH < :BASLANGIC");
}

QString accountReportDesign()
{
    return QStringLiteral("SELECT * FROM CARI WHERE ") + active();
}

QString accountReport(const QString &conditions)
{
    return accountReportDesign() + (conditions.isEmpty() ? QString() : QStringLiteral(" AND ") + conditions)
           + turkishOrder(false);
}

QString transactionType(int id)
{
    // The id is formatted into the text as an integer, not bound as a parameter.
    return QStringLiteral("SELECT * FROM ISLEM_TIPI WHERE ID = %1").arg(id);
}

QString transactionTypes()
{
    return QStringLiteral("select * from ISLEM_TIPI order by FIS_TIPI");
}

QString sessionUser()
{
    // Sets a user-session context variable through RDB$SET_CONTEXT; the integer :ID is cast to
    // VARCHAR(20) to be stored there.
    return QStringLiteral(
        "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', CAST(:ID AS VARCHAR(20))) FROM RDB$DATABASE");
}

QString upgradeNeeded(const QString &what, const QString &book)
{
    return QStringLiteral("Bu veritabanında %1 için yer yok; kimse kullanmıyorken \"velkora-mkdb --upgrade %2\" komutunu "
                          "çalıştırın.").arg(what, book);
}

}
