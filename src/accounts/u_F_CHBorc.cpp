/*
 * Debit voucher window: a VoucherWindow built with the kind named F_CHBorc on the debit side.
 */
#include "u_F_CHBorc.h"

QPointer<TF_CHBorc> F_CHBorc;

const VoucherKind TF_CHBorc::kKind = {"F_CHBorc", "Borç Fiş", data::kDebit};

TF_CHBorc::TF_CHBorc(QWidget *owner)
    : VoucherWindow(owner, kKind)
{
}
