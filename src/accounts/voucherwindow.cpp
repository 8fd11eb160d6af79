/*
 * A dialog that edits the current voucher row of Q_CariHareket for the account in Q_Cari. The
 * VoucherKind passed in supplies the object name, the group title, the amount column and the kind
 * id, so one class serves both voucher kinds. The constructor builds labels bound to the account
 * and editors bound to the voucher, plus a due-date check box and date that are not bound to any
 * field. FormCreate then loads the transaction types for the kind and the stored due date. A save
 * checks the amount, posts the row with the kind id, writes the due date on its own and commits
 * retaining. Every way of closing goes through reject and FormClose, which ask before dropping
 * edits that the global UnsavedChanges marks.
 */
#include "voucherwindow.h"

#include <data/Degiskenler.h>
#include <data/accountmail.h>
#include <data/aging.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/field.h>
#include <ui/dbeditors.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/inputhint.h>
#include <ui/look.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

const QString VoucherWindow::kAbandonQuestion = QStringLiteral("Kayıt işlemi yapılmamış...İptal edilecek!\rdevam edilsin mi?");

namespace {

// Every editor and bound label starts here, to the right of the 100-pixel captions placed at x 12.
constexpr int kFieldLeft = 118;
constexpr int kRowHeight = 28;

// A read-only label bound to a field of Ds_Q_Cari, the account, never to the voucher; all four
// labels in the "Cari" box are made here.
ui::DbLabel *boundLabel(QWidget *parent, const char *field, int left, int top, int width)
{
    auto *label = new ui::DbLabel(dm->Ds_Q_Cari, QString::fromLatin1(field), parent);
    label->setGeometry(left, top, width, kRowHeight);
    label->setIndent(3);
    label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; background: #e3e3e3; border: 2px solid #646464; }"));
    return label;
}

}

VoucherWindow::VoucherWindow(QWidget *owner, const VoucherKind &kind)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setFixedSize(560, 472);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));

    GroupBox1 = new QGroupBox(QStringLiteral("Cari"), this);
    GroupBox1->setGeometry(8, 4, 544, 128);
    ui::captionLabel(GroupBox1, QStringLiteral("Cari Kodu"), QRect(12, 24, 100, kRowHeight));
    cxDBLabel1 = boundLabel(GroupBox1, "CARI_KODU", kFieldLeft, 24, 183);
    ui::captionLabel(GroupBox1, QStringLiteral("Cari Adı"), QRect(12, 58, 100, kRowHeight));
    cxDBLabel2 = boundLabel(GroupBox1, "CARI_ADI", kFieldLeft, 58, 391);
    ui::captionLabel(GroupBox1, QStringLiteral("Bakiye"), QRect(12, 92, 100, kRowHeight));
    cxDBLabel3 = boundLabel(GroupBox1, "BAKIYE", kFieldLeft, 92, 183);
    cxDBLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sits just right of the balance: 118 + 183 for the balance label, plus a 2-pixel gap.
    cxDBLabel4 = boundLabel(GroupBox1, "BT", kFieldLeft + 183 + 2, 92, 47 + 30);

    GroupBox2 = new QGroupBox(QString::fromUtf8(kind.groupTitle), this);
    GroupBox2->setGeometry(8, 138, 544, 286);
    GroupBox2->setStyleSheet(ui::kEditorStyle);
    // All editors in the second box write to this voucher source; only the due-date widgets below
    // stay outside it.
    db::DataSource *voucher = dm->Ds_Q_CariHareket;
    // The rows are 42 pixels apart, with a 28-pixel editor in each.
    const int rowTop[] = {28, 70, 112, 154, 196, 238};
    ui::captionLabel(GroupBox2, QStringLiteral("Tarih"), QRect(12, rowTop[0], 100, kRowHeight));
    cxDBDateEdit1 = new ui::DbDateEdit(voucher, QStringLiteral("TARIH"), GroupBox2);
    cxDBDateEdit1->setGeometry(kFieldLeft, rowTop[0], 140, kRowHeight);
    ui::captionLabel(GroupBox2, QStringLiteral("Fiş No"), QRect(12, rowTop[1], 100, kRowHeight));
    cxDBTextEdit1 = new ui::DbEdit(voucher, QStringLiteral("FIS_NO"), GroupBox2);
    cxDBTextEdit1->setCaption(QStringLiteral("Fiş No"));
    cxDBTextEdit1->setGeometry(kFieldLeft, rowTop[1], 183, kRowHeight);
    ui::captionLabel(GroupBox2, QStringLiteral("İşlem Tipi"), QRect(12, rowTop[2], 100, kRowHeight));
    LookupComboBox = new ui::DbLookupCombo(voucher, QStringLiteral("ISLEM_TIPI"), dm->Ds_Q_IslemTipi,
                                           QStringLiteral("ISLEM_TIPI"), QStringLiteral("ISLEM_TIPI"), GroupBox2);
    LookupComboBox->setGeometry(kFieldLeft, rowTop[2], 391, kRowHeight);
    ui::captionLabel(GroupBox2, QStringLiteral("Tutar"), QRect(12, rowTop[3], 100, kRowHeight));
    // The column comes from the kind, so the two voucher windows edit different amount fields of
    // the same row.
    cxDBTextEdit2 = new ui::DbEdit(voucher, QString::fromLatin1(kind.kind.amountField), GroupBox2);
    cxDBTextEdit2->setGeometry(kFieldLeft, rowTop[3], 183, kRowHeight);
    cxDBTextEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxDBTextEdit2->setCaption(QStringLiteral("Tutar"));
    cxDBTextEdit2->setPlaceholderText(QStringLiteral("0,00"));
    ui::captionLabel(GroupBox2, QStringLiteral("Açıklama"), QRect(12, rowTop[4], 100, kRowHeight));
    cxDBTextEdit3 = new ui::DbEdit(voucher, QStringLiteral("ACIKLAMA"), GroupBox2);
    cxDBTextEdit3->setCaption(QStringLiteral("Açıklama"));
    cxDBTextEdit3->setGeometry(kFieldLeft, rowTop[4], 391, kRowHeight);
    ui::captionLabel(GroupBox2, QStringLiteral("Vade"), QRect(12, rowTop[5], 100, kRowHeight));
    // The check box and the date below are not bound to a field; cxButton2Click saves them through
    // setVoucherDueDate.
    ownDue = new QCheckBox(GroupBox2);
    ownDue->setObjectName(QStringLiteral("ownDue"));
    ownDue->setToolTip(QStringLiteral("Bu fişin kendi vade tarihi"));
    ownDue->setGeometry(kFieldLeft, rowTop[5], 24, kRowHeight);
    dueEdit = new QDateEdit(GroupBox2);
    dueEdit->setObjectName(QStringLiteral("due"));
    dueEdit->setCalendarPopup(true);
    dueEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dueEdit->setGeometry(kFieldLeft + 26, rowTop[5], 140, kRowHeight);
    termHint = new QLabel(GroupBox2);
    termHint->setGeometry(kFieldLeft + 172, rowTop[5], 219, kRowHeight);

    const ui::ButtonBar bar = ui::saveExitBar(this, QRect(0, 432, 560, 40));
    Panel1 = bar.panel;
    cxButton2 = bar.save;
    cxButton1 = bar.exit;

    const QList<QWidget *> order = {cxDBDateEdit1, cxDBTextEdit1, LookupComboBox, cxDBTextEdit2, cxDBTextEdit3,
                                    ownDue, dueEdit, cxButton2, cxButton1};
    // Chains neighbours pairwise: nine widgets give eight setTabOrder calls, from the date to
    // "exit".
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &VoucherWindow::cxButton2Click));
    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &VoucherWindow::cxButton1Click));

    // The date can only be edited while the box is ticked, and any toggle counts as a change to be
    // saved or confirmed.
    connect(ownDue, &QCheckBox::toggled, this, [this](bool on) {
        dueEdit->setEnabled(on);
        UnsavedChanges = 1;
    });
    // FormCreate also fires this when it fills the date, which is why it puts the old flag back
    // afterwards.
    connect(dueEdit, &QDateEdit::dateChanged, this, [] { UnsavedChanges = 1; });

    ui::guarded(this, [this] { FormCreate(); });
}

void VoucherWindow::FormCreate()
{
    // The type list is closed first so that the new select, filtered by this kind's id, takes
    // effect when it is opened again.
    dm->Q_IslemTipi->close();
    dm->Q_IslemTipi->setSelectSql(data::transactionType(m_kind.kind.id));
    dm->Q_IslemTipi->open();
    // The due date beside the voucher; setting the editors is no change of the user's.
    const int keep = UnsavedChanges;
    // In a book without payment terms the box is disabled and m_savedDue stays invalid, so the box
    // ends up unticked and the date shows the voucher's own date.
    if (!data::hasPaymentTerms(*dm->IBDatabase)) {
        ownDue->setEnabled(false);
        termHint->setText(QStringLiteral("(defter yükseltilmeli)"));
    } else {
        // Only an existing row, one not being inserted and not in an empty set, can have a stored
        // due date; a new voucher starts with none.
        if (dm->Q_CariHareket->state() != db::DatasetState::Insert && !dm->Q_CariHareket->isEmpty())
            m_savedDue = data::voucherDueDate(*dm->IBDatabase, dm->Q_CariHareketSN->asInteger());
        const int term = data::accountTerm(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger());
        // With a term of 30 the hint reads "boşsa: tarih + 30 gün"; a term of 0 or less says the
        // voucher's date counts.
        termHint->setText(term > 0 ? QStringLiteral("boşsa: tarih + %1 gün").arg(term) : QStringLiteral("boşsa: fiş tarihinde"));
    }
    ownDue->setChecked(m_savedDue.isValid());
    // Without a stored due date, the picker starts from the voucher's TARIH so that ticking the
    // box offers a sensible date.
    dueEdit->setDate(m_savedDue.isValid() ? m_savedDue : dm->Q_CariHareketTARIH->asDateTime().date());
    dueEdit->setEnabled(ownDue->isChecked());
    // setChecked and setDate above fire the handlers that set the flag to 1; restoring it keeps a
    // window that was only opened from asking on close.
    UnsavedChanges = keep;
}

void VoucherWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_initialFocus is a QPointer, so a widget destroyed since setInitialFocus is skipped rather
    // than used.
    if (m_initialFocus)
        m_initialFocus->setFocus();
}

void VoucherWindow::refuseAmount(const QString &text)
{
    ui::dialogs().plainMessage(this, text);
    Panel1->setFocus();
    cxDBTextEdit2->setFocus();
}

void VoucherWindow::cxButton2Click()
{
    // Blanks are no amount either: a voucher without one would record nothing.
    if (cxDBTextEdit2->text().trimmed().isEmpty()) {
        refuseAmount(QStringLiteral("Tutar zorunlu alandır"));
        return;
    }
    // Typed text the editor could not take as an amount: the field still holds an older value.
    if (const QString problem = ui::inputProblem(cxDBTextEdit2); !problem.isEmpty()) {
        refuseAmount(problem);
        return;
    }
    // A zero records nothing, as a blank would not; a negative amount is a correction and stays.
    if (const db::Field *amount = dm->Q_CariHareket->findField(QString::fromLatin1(m_kind.kind.amountField));
        amount && amount->asFloat() == 0) {
        refuseAmount(QStringLiteral("Tutar sıfır olamaz: sıfır tutarlı bir fiş hiçbir şey kaydetmez."));
        return;
    }
    // The row is put in edit state so the kind id can be stamped on it before posting, for a new
    // voucher and an edited one alike.
    dm->Q_CariHareket->edit();
    dm->Q_CariHareketTURU_ID->setValue(m_kind.kind.id);
    dm->Q_CariHareket->post();
    // The serial is read after posting; the due date and relocating the row both need it.
    LastSavedSN = dm->Q_CariHareketSN->asInteger();
    const QDate due = ownDue->isChecked() ? dueEdit->date() : QDate();
    // Written only when the book supports due dates and the value differs from the one loaded: an
    // unticked box on a voucher with no due date compares invalid with invalid and writes nothing.
    if (ownDue->isEnabled() && due != m_savedDue)
        data::setVoucherDueDate(*dm->IBDatabase, LastSavedSN, due);
    // commitRetaining keeps the transaction open for the datasets that are still in use.
    dm->IBTransaction->commitRetaining();
    dm->Q_CariHareket->refresh();
    // The account is refreshed too, so that its balance label shows the new voucher.
    dm->Q_Cari->refresh();
    // Puts the voucher dataset back on the row just saved after the refresh.
    LocateBySN(LastSavedSN, dm->Q_CariHareket);
    // Cleared before close(), so that the reject and FormClose path lets the window go without
    // asking.
    UnsavedChanges = 0;
    close();
}

void VoucherWindow::cxButton1Click()
{
    close();
}

bool VoucherWindow::FormClose()
{
    // Any value other than 1 means nothing is pending, and the window closes at once.
    if (UnsavedChanges != 1)
        return true;
    // Answering no keeps the window open with the edits intact.
    if (!ui::dialogs().question(this, kAbandonQuestion, true))
        return false;
    UnsavedChanges = 0;
    // Discards the pending edit or insert of the voucher row.
    dm->Q_CariHareket->cancel();
    return true;
}

void VoucherWindow::reject()
{
    // Every way of closing ends here: "&Çıkış", the close box, Escape, the end of a save.
    bool may = false;
    // may starts as false, so the window stays open unless FormClose actually returned true.
    ui::guarded(this, [&] { may = FormClose(); });
    if (may)
        QDialog::reject();
}
