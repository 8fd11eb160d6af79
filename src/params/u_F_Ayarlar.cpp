/*
 * A settings dialog over three of dm's datasets: ds_Num holds the number prefixes and counters for
 * account codes and the two voucher kinds, ds_Ayar whether account names are written in capitals,
 * and Ds_T_Kullanici the current user's name and password. The editors write into those datasets
 * as the user types. "Kaydet" posts all three and commits, turning a typed password into a digest
 * where the book keeps them. The exit button, Escape and the close box instead cancel whatever is
 * pending.
 */
#include "u_F_Ayarlar.h"

#include <data/voucherkinds.h>
#include <data/u_dm.h>
#include <db/dataset.h>
#include <fb/connection.h>
#include <office.h>
#include <ui/dbeditors.h>
#include <ui/errorreport.h>
#include <ui/inputhint.h>
#include <ui/look.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <limits>

// Global handle to the dialog; QPointer turns null once the dialog is destroyed.
QPointer<TF_Ayarlar> F_Ayarlar;

namespace {

QLabel *caption(QWidget *parent, const QString &text, int top)
{
    // Captions sit at x 10, 100 wide, in a smaller font than the dialog's 15, with the editors
    // beside them at x 114.
    QLabel *label = ui::captionLabel(parent, text, QRect(10, top, 100, 30));
    label->setFont(ui::font(QStringLiteral("Tahoma"), 13));
    return label;
}

// A counter: whole numbers, no bound of its own but the column's, one step at a time.
ui::DbSpinEdit *counter(QWidget *parent, const char *field, int top)
{
    auto *spin = new ui::DbSpinEdit(dm->ds_Num, QString::fromLatin1(field), parent);
    spin->setDecimals(0);
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setSingleStep(1);
    spin->setGroupSeparatorShown(false);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // x 238 puts the counter just right of the 121-wide prefix at x 114 (114 + 121 = 235).
    spin->setGeometry(238, top, 75, 30);
    return spin;
}

}

TF_Ayarlar::TF_Ayarlar(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("F_Ayarlar"));
    setWindowTitle(QStringLiteral("Ayarlar"));
    setFixedSize(355, 436);
    setFont(ui::font(QStringLiteral("Tahoma"), 15));
    setStyleSheet(ui::kEditorStyle);

    GroupBox1 = new QGroupBox(QStringLiteral("Num"), this);
    GroupBox1->setGeometry(6, 4, 343, 121);
    // Each row pairs a caption with the ds_Num fields of its prefix and counter; the voucher rows
    // take their field names from data::kDebit and data::kCredit, so the dialog edits the fields
    // those name.
    const struct
    {
        const char *caption;
        const char *prefix;
        const char *number;
    } rows[] = {{"Cari Kodu", "M_CARI_KODU", "N_CARI_KODU"},
                {"Borç Fişi", data::kDebit.numberPrefix, data::kDebit.numberCounter},
                {"Alacak Fişi", data::kCredit.numberPrefix, data::kCredit.numberCounter}};
    // Pointers to the member pointers, so the loop fills the named members in row order.
    ui::DbEdit **prefixes[] = {&cxDBTextEdit1, &cxDBTextEdit2, &cxDBTextEdit3};
    ui::DbSpinEdit **counters[] = {&cxDBSpinEdit1, &cxDBSpinEdit2, &cxDBSpinEdit3};
    for (int i = 0; i < 3; ++i) {
        // Rows at 22, 54 and 86, 32 apart and 30 high, inside the 121-high group.
        const int top = 22 + i * 32;
        caption(GroupBox1, QString::fromUtf8(rows[i].caption), top);
        auto *prefix = new ui::DbEdit(dm->ds_Num, QString::fromLatin1(rows[i].prefix), GroupBox1);
        prefix->setGeometry(114, top, 121, 30);
        prefix->setCaption(QString::fromUtf8(rows[i].caption));
        *prefixes[i] = prefix;
        *counters[i] = counter(GroupBox1, rows[i].number, top);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Genel"), this);
    GroupBox2->setGeometry(6, 129, 343, 73);
    chSourceOP = new ui::DbCheckBox(dm->ds_Ayar, QStringLiteral("CARIADI_CHAR"), QStringLiteral("Cari adını büyük harf ile yaz."),
                                    GroupBox2);
    chSourceOP->setGeometry(10, 28, 323, 30);

    GroupBox3 = new QGroupBox(QStringLiteral("Kullanıcı"), this);
    GroupBox3->setGeometry(6, 206, 343, 184);
    caption(GroupBox3, QStringLiteral("Kullanıcı "), 28);
    cxDBTextEdit4 = new ui::DbEdit(dm->Ds_T_Kullanici, QStringLiteral("KULLANICI"), GroupBox3);
    cxDBTextEdit4->setGeometry(114, 28, 199, 30);
    cxDBTextEdit4->setCaption(QStringLiteral("Kullanıcı"));
    caption(GroupBox3, QStringLiteral("Şifre"), 64);
    cxDBTextEdit5 = new ui::DbEdit(dm->Ds_T_Kullanici, QStringLiteral("SIFRE"), GroupBox3);
    cxDBTextEdit5->setGeometry(114, 64, 199, 30);
    cxDBTextEdit5->setCaption(QStringLiteral("Şifre"));
    cxDBTextEdit5->setEchoMode(QLineEdit::Password);
    cxDBTextEdit5->setPlaceholderText(QStringLiteral("değiştirmek için yazın"));
    // Bound to no dataset: it only switches the password editor's echo mode.
    CheckBox1 = new QCheckBox(QStringLiteral("Şifre Göster"), GroupBox3);
    CheckBox1->setGeometry(114, 100, 199, 26);

    // The bar fills the last 40 pixels of the 436-high dialog.
    const ui::ButtonBar bar = ui::saveExitBar(this, QRect(0, 396, 355, 40));
    Panel1 = bar.panel;
    cxButton2 = bar.save;
    cxButton1 = bar.exit;

    connect(CheckBox1, &QCheckBox::toggled, this, ui::handler(this, &TF_Ayarlar::CheckBox1Click));
    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &TF_Ayarlar::cxButton2Click));
    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &TF_Ayarlar::cxButton1Click));
}

// Runs on every show, not only the first, so focus starts on the button panel rather than in an
// editor.
void TF_Ayarlar::FormCreate()
{
    Panel1->setFocus();
}

void TF_Ayarlar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormCreate();
}

void TF_Ayarlar::CheckBox1Click()
{
    cxDBTextEdit5->setEchoMode(CheckBox1->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TF_Ayarlar::cxButton2Click()
{
    // A counter typed and not yet confirmed counts too.
    for (ui::DbSpinEdit *spin : {cxDBSpinEdit1, cxDBSpinEdit2, cxDBSpinEdit3})
        spin->interpretText();
    // Where the book keeps digests, the editor holds only a new password: it goes to its digest,
    // and to the member's own server login, never to KULLANICI.SIFRE.
    fb::Connection &connection = *dm->IBDatabase;
    // Read before the field is cleared below, and used again after the posts.
    const QString typed = dm->T_KullaniciSIFRE->asString();
    const bool newDigest = !typed.isEmpty() && office::keepsDigests(connection);
    if (newDigest) {
        // edit() first so the field can take the empty value before the row is posted.
        dm->T_Kullanici->edit();
        dm->T_KullaniciSIFRE->setValue(QString());
    }
    // edit() before post() so each dataset is posted whether or not an editor already put it into
    // editing.
    for (db::Dataset *dataset : {static_cast<db::Dataset *>(dm->Num), static_cast<db::Dataset *>(dm->Ayar),
                                 static_cast<db::Dataset *>(dm->T_Kullanici)}) {
        dataset->edit();
        dataset->post();
    }
    if (newDigest) {
        // The digest is set only after the row is posted, for the ID of the posted user; the
        // server login changes only for a member.
        office::setPassword(connection, dm->T_KullaniciID->asInteger(), typed);
        if (office::isMember(connection))
            office::changeOwnLoginPassword(connection, typed);
    }
    // Makes the posts lasting while keeping the transaction context open for dm's datasets.
    dm->IBTransaction->commitRetaining();
}

void TF_Ayarlar::cxButton1Click()
{
    // Pending edits are cancelled before the dialog closes, as reject does for Escape or the close
    // box.
    discardPending();
    close();
}

void TF_Ayarlar::discardPending()
{
    // Leaving without "Kaydet" discards what was typed: left pending, it would be saved later by
    // any other window that posts the same row (the card's code button posts NUM).
    for (db::Dataset *dataset : {static_cast<db::Dataset *>(dm->Num), static_cast<db::Dataset *>(dm->Ayar),
                                 static_cast<db::Dataset *>(dm->T_Kullanici)})
        ui::guarded(this, [dataset] { dataset->cancel(); });
}

// QDialog calls reject on Escape, so leaving that way also cancels pending edits.
void TF_Ayarlar::reject()
{
    discardPending();
    QDialog::reject();
}
