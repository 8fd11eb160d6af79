#pragma once

#include "accounts.h"

namespace import {

// The columns a voucher takes: its account's code, date, debit and credit (or an amount with a
// side or a sign), type, number and description.
inline constexpr const char *kVoucherKeys[] = {"CARI_KODU", "TARIH", "BORC", "ALACAK", "TUTAR", "BT", "ISLEM_TIPI", "FIS_NO", "ACIKLAMA"};
inline constexpr int kVoucherFields = 9;

struct VoucherResult
{
    int added = 0;
    double debit = 0;
    double credit = 0;
    QList<RowNote> refused;
    QList<RowNote> cut;
    bool written = false;
};

// A caption per field, as the window shows them.
extern const char *const kVoucherCaptions[kVoucherFields];
// The voucher fields' columns guessed from a heading row; empty when fewer than two are known.
std::vector<int> guessVoucherColumns(const QList<QVariant> &headings);
// The first rows after the headings as they would be stored (date, amount signed), with why one
// would be refused.
QList<PreviewRow> previewVouchers(SheetReader &reader, const std::vector<int> &columns, const ImportOptions &options, int count);

// Imports vouchers into the book's accounts, all in one transaction: each row checked (the account
// exists, a real date dd.MM.yyyy or a date cell, one amount, a side that is B or A, lengths,
// characters); a type that the book lacks is made for the voucher's kind. Commits only when nothing
// was refused or options.skipRefused is set. options' columnMap, cutLong, skipRefused and checkOnly
// count; the headings are guessed as for accounts.
VoucherResult importVouchers(fb::Connection &connection, SheetReader &reader, const ImportOptions &options);

}
