/*
 * Credit voucher window: a VoucherWindow built with the kind named F_CHAlacak on the credit side.
 */
#include "u_F_CHAlacak.h"

QPointer<TF_CHAlacak> F_CHAlacak;

const VoucherKind TF_CHAlacak::kKind = {"F_CHAlacak", "Alacak Fiş", data::kCredit};

TF_CHAlacak::TF_CHAlacak(QWidget *owner)
    : VoucherWindow(owner, kKind)
{
}
