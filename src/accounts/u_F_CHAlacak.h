/*
 * Declares the credit voucher window and the kind its constructor hands to VoucherWindow.
 */
#pragma once

#include "voucherwindow.h"

// The credit voucher window.
class TF_CHAlacak : public VoucherWindow
{
    Q_OBJECT

public:
    explicit TF_CHAlacak(QWidget *owner);

    static const VoucherKind kKind;
};

extern QPointer<TF_CHAlacak> F_CHAlacak;
