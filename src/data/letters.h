#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QVariantMap>

#include <optional>

namespace fb {
class Connection;
}

namespace data {

// An account's balance at the end of a day, from its active vouchers dated up to then (debit
// less credit; positive: the account owes us).
double balanceAt(fb::Connection &connection, int accountId, const QDate &date);

// Every account's balance at the end of a day, by account, summed as balanceAt sums it; accounts
// without vouchers then are missing.
QHash<int, double> balancesAt(fb::Connection &connection, const QDate &date);

// Whether a balance is closed: no kuruş either way (a sum of doubles may leave a trace).
bool isClosed(double balance);

// What the balance confirmation letter reads: Mutabakat.Tarih (dd.MM.yyyy), Mutabakat.Bakiye (the
// amount, never negative) and Mutabakat.Taraf ("borçlu", "alacaklı", or empty when closed).
QVariantMap letterVariables(const QDate &date, double balance);

// What came back from a letter; stored by account and balance date.
enum class ReplyState { None = 0, Agreed = 1, Disagreed = 2 };
struct Reply
{
    ReplyState state = ReplyState::None;
    // Their balance when they did not agree, signed as ours (positive: they owe us).
    std::optional<double> theirBalance;
    QString note;
    // Filled on reading: who recorded it and when.
    QString recordedBy;
    QDateTime recordedAt;
};
inline constexpr int kReplyNoteSize = 200;
// "Cevap yok", "Mutabık", "Mutabık değil".
QString replyStateText(ReplyState state);

// Whether the book keeps replies (made or upgraded by this version).
bool hasReplies(fb::Connection &connection);
// The reply recorded for the account's letter of date; state None when there is none.
Reply readReply(fb::Connection &connection, int accountId, const QDate &date);
// Records it (not committed); the database notes the logged-in user and the time. A book without
// the table is refused with the command that adds it.
void writeReply(fb::Connection &connection, int accountId, const QDate &date, const Reply &reply);

// The letters of a date: every active account whose balance then is not closed, and every one
// with a reply recorded for that date, in Turkish name order. Parameters :TARIH (the date) and
// :BITIS (the next day's start). Columns: CARI_ID, CARI_KODU, CARI_ADI, BAKIYE and TARAF (as the
// letter says them), DURUM (as replyStateText), KARSI_BAKIYE and KARSI_TARAF, FARK (ours less
// theirs, when they gave a figure), ACIKLAMA, KAYDEDEN, KAYIT_ZAMANI.
QString lettersOfDate();

}
