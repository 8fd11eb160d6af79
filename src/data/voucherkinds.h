#pragma once

#include <array>

// The two kinds of voucher, in one place: the windows, the settings and the book's own trigger
// (which writes TURU from TURU_ID: "BORC" for the debit kind, "ALACAK" for any other) follow it.
namespace data {

struct VoucherKindInfo
{
    int id;                     // CARI_HAREKET.TURU_ID (as text) and ISLEM_TIPI.ID of its types
    const char *turu;           // CARI_HAREKET.TURU as the trigger writes it
    const char *typeLetter;     // ISLEM_TIPI.FIS_TIPI
    const char *amountField;    // the voucher's amount column, and the account total it adds to
    const char *name;           // "Borç"
    const char *numberPrefix;   // NUM: the voucher number's prefix and counter
    const char *numberCounter;
};

inline constexpr VoucherKindInfo kDebit {1, "BORC", "B", "BORC", "Borç", "M_BORC_FISI", "N_BORC_FISI"};
inline constexpr VoucherKindInfo kCredit {2, "ALACAK", "A", "ALACAK", "Alacak", "M_ALACAK_FISI", "N_ALACAK_FISI"};
inline constexpr std::array<VoucherKindInfo, 2> kVoucherKinds {kDebit, kCredit};

// The kind of a voucher by its TURU_ID, read as the trigger reads it: the debit id is debit,
// anything else credit.
inline constexpr const VoucherKindInfo &voucherKind(int id)
{
    return id == kDebit.id ? kDebit : kCredit;
}

}
