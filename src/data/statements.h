#pragma once

#include <QString>

// The program's statements and the rules they encode, one home for each: windows, tools, tests
// and benchmarks call these, so none of them keeps a copy that could drift.
namespace data {

// AKTIFLIK of an account or a voucher: deleted rows stay in the book, marked.
constexpr int kActive = 1;
constexpr int kDeleted = 2;

// Every account of the book, deleted ones too: a restored book is shown by it.
QString accountCount();

// Active accounts in Turkish alphabetical order, Z first, as the account list shows them.
QString accountList();
// Active accounts whose name starts with (or contains) typed, compared in Turkish capitals on both
// sides, in the list's order; the list itself when nothing is typed. nameSize: CARI_ADI's size.
QString accountSearch(const QString &typed, bool contains, int nameSize);
// An account's active vouchers (:CARI_ID), in the order of the statement.
QString accountVouchers();
// The same, in the order the book holds them (a refresh that keeps the rows where they are).
QString accountVouchersUnordered();

// The explorer: every active voucher of every account (deleted ones too when asked).
QString explorerRows(bool withDeleted);
// The explorer's vouchers whose column (CARI_ADI, ISLEM_TIPI, TURU) starts with or contains typed.
// size: the column's size.
QString explorerSearch(const QString &column, const QString &typed, bool contains, bool withDeleted, int size);

// A statement's vouchers of one account (:CARI_ID) from :BASLANGIC up to :BITIS, and the
// balance brought forward to :BASLANGIC.
QString periodVouchers();
QString broughtForward();

// The account list report: every active account, for designing it; and in Turkish order, A
// first, filtered by conditions made with db::likeCondition (empty: all).
QString accountReportDesign();
QString accountReport(const QString &conditions = {});

// A transaction type by its id; every type, by the kind's letter.
QString transactionType(int id);
QString transactionTypes();

// Tells the book's triggers who is working (:ID), for the audit columns.
QString sessionUser();

// "Bu veritabanında <what> için yer yok; …": a book an older version or another program made
// lacks a table this version adds; the command that adds it, for the book.
QString upgradeNeeded(const QString &what, const QString &book);

}
