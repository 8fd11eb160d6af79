#include "u_F_CHBorc.h"

QPointer<TF_CHBorc> F_CHBorc;

const VoucherKind TF_CHBorc::kKind = {"F_CHBorc", "Borç Fiş", "BORC", 1};

TF_CHBorc::TF_CHBorc(QWidget *owner)
    : VoucherWindow(owner, kKind)
{
}
