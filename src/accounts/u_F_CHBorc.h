/*
 * Declares the debit voucher window and the kind its constructor hands to VoucherWindow.
 */
#pragma once

#include "voucherwindow.h"

// The debit voucher window.
class TF_CHBorc : public VoucherWindow
{
    Q_OBJECT

public:
    explicit TF_CHBorc(QWidget *owner);

    static const VoucherKind kKind;
};

extern QPointer<TF_CHBorc> F_CHBorc;
