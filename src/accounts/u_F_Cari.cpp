/*
 * Edits one account record. Nine line editors and a memo are bound to dm->Ds_Q_Cari; an e-mail and
 * a payment term are kept apart through the data functions and enabled only when the ledger has
 * room for them. FormCreate loads the saved e-mail and term of an existing record. Save checks the
 * code, name and e-mail, posts Q_Cari, writes the e-mail and term when they changed, and commits
 * while keeping the transaction open. Every way of closing goes through reject and FormClose,
 * which asks before rolling back while UnsavedChanges is 1. An event filter on the editors turns
 * Enter into a move to the next field and applies the Turkish i rule in the name editor.
 */
#include "u_F_Cari.h"

#include <data/Degiskenler.h>
#include <data/accountmail.h>
#include <data/u_dm.h>
#include <ui/dbeditors.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/inputhint.h>
#include <ui/look.h>
#include <ui/turkish.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TF_Cari> F_Cari;

const QString TF_Cari::kAbandonQuestion = QStringLiteral("Kayıt işlemi yapılmamış...İptal edilecek!\rdevam edilsin mi?");

TF_Cari::TF_Cari(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                         | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("F_Cari"));
    setFixedSize(545, 515);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));

    Panel2 = new QWidget(this);
    Panel2->setGeometry(0, 0, 545, 475);
    Panel2->setStyleSheet(ui::kEditorStyle);
    struct RowDef
    {
        const char *caption;
        const char *field;
        int width;
    };
    // rows and editors are parallel, nine entries each; row i creates the editor stored through
    // editors[i].
    const RowDef rows[] = {{"Cari Kodu", "CARI_KODU", 141},        {"Cari Adı", "CARI_ADI", 383},
                           {"Telefon 1", "TELEFON", 135},          {"Telefon 2", "TELEFON2", 135},
                           {"Vergi Dairesi", "VERGI_DAIRESI", 215}, {"Vergi No", "VERGI_NO", 215},
                           {"Açıklama", "ACIKLAMA", 399},          {"Adres", "ADRES", 399},
                           {nullptr, "ADRES2", 399}};
    ui::DbEdit **editors[] = {&cxDBTextEdit1, &cxDBTextEdit2, &cxDBTextEdit3, &cxDBTextEdit4, &cxDBTextEdit5,
                              &cxDBTextEdit6, &cxDBTextEdit7, &cxDBTextEdit8, &cxDBTextEdit9};
    const int first = 12;
    for (int i = 0; i < 9; ++i) {
        // Rows are 25 pixels apart, with an extra 4 below the first: i=0 gives 12, i=1 gives 41,
        // i=8 gives 216.
        const int top = first + i * 25 + (i > 0 ? 4 : 0);
        if (rows[i].caption)
            ui::captionLabel(Panel2, QString::fromUtf8(rows[i].caption), QRect(8, top - 1, 100, 28));
        auto *edit = new ui::DbEdit(dm->Ds_Q_Cari, QString::fromLatin1(rows[i].field), Panel2);
        edit->setGeometry(112, top, rows[i].width, 26);
        // Messages name the field as its caption does; the second address line has none of its own.
        edit->setCaption(rows[i].caption ? QString::fromUtf8(rows[i].caption) : QStringLiteral("Adres 2"));
        *editors[i] = edit;
    }
    SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setText(QStringLiteral("Ü"));
    SpeedButton1->setToolTip(QStringLiteral("Cari kodunu numaradan üret"));
    // Placed just right of the 141-wide code editor, with a 4-pixel gap.
    SpeedButton1->setGeometry(112 + 141 + 4, first, 58, 26);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    // 12 + 225 + 4 = 241, one row step below the last editor at 216.
    const int memoTop = first + 9 * 25 + 4;
    // Two lines: the caption is wider than its column.
    QLabel *memoCaption = ui::captionLabel(Panel2, QStringLiteral("Detaylı Açıklama"), QRect(8, memoTop - 1, 100, 28));
    memoCaption->setWordWrap(true);
    memoCaption->resize(100, 40);
    cxDBMemo1 = new ui::DbMemo(dm->Ds_Q_Cari, QStringLiteral("D_ACIKLAMA"), Panel2);
    cxDBMemo1->setGeometry(112, memoTop, 400, 161);
    cxDBMemo1->setTabChangesFocus(true);
    cxDBMemo1->link()->setCaption(QStringLiteral("Detaylı Açıklama"));
    // 241 + 161 + 8 = 410, just under the memo.
    const int emailTop = memoTop + 161 + 8;
    ui::captionLabel(Panel2, QStringLiteral("E-posta"), QRect(8, emailTop - 1, 100, 28));
    emailEdit = new QLineEdit(Panel2);
    emailEdit->setObjectName(QStringLiteral("email"));
    emailEdit->setGeometry(112, emailTop, 399, 26);
    emailEdit->setMaxLength(data::kEmailSize);
    // textEdited fires only on the user's typing, so FormCreate's setText does not mark the record
    // unsaved.
    connect(emailEdit, &QLineEdit::textEdited, this, [] { UnsavedChanges = 1; });
    ui::captionLabel(Panel2, QStringLiteral("Vade (gün)"), QRect(8, emailTop + 29, 100, 28));
    termEdit = new QSpinBox(Panel2);
    termEdit->setObjectName(QStringLiteral("term"));
    termEdit->setGeometry(112, emailTop + 30, 100, 26);
    termEdit->setRange(0, 3650);
    // valueChanged also fires on setValue, hence the comparison with the loaded term before
    // raising the flag.
    connect(termEdit, &QSpinBox::valueChanged, this, [this](int days) {
        if (days != m_savedTerm)
            UnsavedChanges = 1;
    });

    const ui::ButtonBar bar = ui::saveExitBar(this, QRect(0, 475, 545, 40));
    Panel1 = bar.panel;
    cxButton2 = bar.save;
    cxButton1 = bar.exit;

    const QList<QWidget *> order = focusOrder();
    // Tab follows the same order that Enter uses in eventFilter.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    // The filter is installed on the editors only; mid(2) leaves out the two buttons, so Enter on
    // them still presses them.
    for (QWidget *editor : order.mid(2))
        editor->installEventFilter(this);

    connect(SpeedButton1, &QToolButton::clicked, this, ui::handler(this, &TF_Cari::SpeedButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &TF_Cari::cxButton2Click));
    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &TF_Cari::cxButton1Click));

    ui::guarded(this, [this] { FormCreate(); });
}

QList<QWidget *> TF_Cari::focusOrder() const
{
    return {cxButton2,     cxButton1,     cxDBTextEdit1, cxDBTextEdit2, cxDBTextEdit3, cxDBTextEdit4,
            cxDBTextEdit5, cxDBTextEdit6, cxDBTextEdit7, cxDBTextEdit8, cxDBTextEdit9, cxDBMemo1, emailEdit, termEdit};
}

bool TF_Cari::upperCaseMode() const
{
    // The setting is read as text and counts as on only when it is exactly "True".
    return dm->AyarCARIADI_CHAR->asString() == QStringLiteral("True");
}

void TF_Cari::FormCreate()
{
    cxDBTextEdit2->setCharCase(upperCaseMode() ? ui::CharCase::Upper : ui::CharCase::Normal);
    // A record being inserted has no saved e-mail or term to load.
    const bool existing = dm->Q_Cari->state() != db::DatasetState::Insert;
    if (!data::hasAccountEmails(*dm->IBDatabase)) {
        emailEdit->setEnabled(false);
        // Without a place for it in this ledger the field is disabled, and Save skips writing it.
        emailEdit->setPlaceholderText(QStringLiteral("Bu defterde yeri yok: velkora-mkdb --upgrade"));
    } else if (existing) {
        m_savedEmail = data::accountEmail(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger());
    }
    emailEdit->setText(m_savedEmail);
    if (!data::hasPaymentTerms(*dm->IBDatabase)) {
        termEdit->setEnabled(false);
        termEdit->setToolTip(QStringLiteral("Bu defterde yeri yok: velkora-mkdb --upgrade"));
    } else if (existing) {
        m_savedTerm = data::accountTerm(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger());
    }
    termEdit->setValue(m_savedTerm);
}

void TF_Cari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_initialFocus)
        m_initialFocus->setFocus();
}

bool TF_Cari::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The Turkish i rule in the name editor, read anew for every key.
    if (watched == cxDBTextEdit2 && (key->text() == QStringLiteral("i") || key->text() == QStringLiteral("ı"))) {
        bool upper = false;
        // guarded keeps a failing settings read from escaping the filter; upper then stays false
        // and the key passes through unchanged.
        ui::guarded(this, [&] { upper = upperCaseMode(); });
        if (upper) {
            QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), ui::turkishKeyRule(key->text()));
            QCoreApplication::sendEvent(cxDBTextEdit2, &replaced);
            return true;
        }
    }
    // Enter moves on through the order of the focus; Shift+Enter still breaks a line in the memo.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter is consumed even when the watched widget is not in the order; from termEdit, the last
    // entry, it wraps to the save button.
    if (enter && !(watched == cxDBMemo1 && (key->modifiers() & Qt::ShiftModifier))) {
        const QList<QWidget *> order = focusOrder();
        const qsizetype at = order.indexOf(static_cast<QWidget *>(watched));
        if (at >= 0)
            order.at((at + 1) % order.size())->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Cari::SpeedButton1Click()
{
    // A code is generated only when none has been entered.
    if (!cxDBTextEdit1->text().isEmpty())
        return;
    // The counter is stepped and posted first, then the code is the prefix plus the new number:
    // prefix "C" with counter 41 gives "C42".
    dm->Num->edit();
    dm->NumN_CARI_KODU->setValue(dm->NumN_CARI_KODU->asInteger() + 1);
    dm->Num->post();
    dm->Q_Cari->edit();
    dm->Q_CariCARI_KODU->setValue(dm->NumM_CARI_KODU->asString() + QString::number(dm->NumN_CARI_KODU->asInteger()));
    cxDBTextEdit2->setFocus();
}

void TF_Cari::cxButton2Click()
{
    if (cxDBTextEdit1->text().isEmpty()) {
        ui::dialogs().plainMessage(this, QStringLiteral("Cari Kodu zorunlu alan"));
        Panel1->setFocus();
        cxDBTextEdit1->setFocus();
        return;
    }
    if (cxDBTextEdit2->text().isEmpty()) {
        ui::dialogs().plainMessage(this, QStringLiteral("Cari Adı zorunlu alan"));
        Panel1->setFocus();
        cxDBTextEdit2->setFocus();
        return;
    }
    const QString email = emailEdit->text().trimmed();
    // A non-empty problem text means the e-mail is refused; the message is shown and nothing is
    // posted.
    if (const QString problem = data::emailProblem(email); !problem.isEmpty()) {
        ui::dialogs().plainMessage(this, problem);
        emailEdit->setFocus();
        return;
    }
    dm->Q_Cari->edit();
    dm->Q_Cari->post();
    // The e-mail and term are written after the post, against the record's CARI_ID, and only when
    // enabled and changed from what was loaded.
    if (emailEdit->isEnabled() && email != m_savedEmail)
        data::setAccountEmail(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger(), email);
    if (termEdit->isEnabled() && termEdit->value() != m_savedTerm)
        data::setAccountTerm(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger(), termEdit->value());
    dm->IBTransaction->commitRetaining();
    // The written values become the baseline for the next save and for the term's change check.
    m_savedEmail = email;
    m_savedTerm = termEdit->value();
    UnsavedChanges = 0;
}

void TF_Cari::cxButton1Click()
{
    close();
}

bool TF_Cari::FormClose()
{
    // Only a flag of exactly 1 asks; any other value closes straight away.
    if (UnsavedChanges != 1)
        return true;
    // Answering no keeps the dialog open with its edits.
    if (!ui::dialogs().question(this, kAbandonQuestion, true))
        return false;
    UnsavedChanges = 0;
    // The edit is cancelled and rolled back, and Num is reopened so it rereads its counter after a
    // generated code is abandoned.
    dm->Q_Cari->cancel();
    dm->IBTransaction->rollbackRetaining();
    dm->Num->close();
    dm->Num->open();
    return true;
}

void TF_Cari::reject()
{
    // Every way of closing ends here: "&Çıkış", the close box, Escape.
    bool may = false;
    // If FormClose throws, may stays false and the dialog stays open.
    ui::guarded(this, [&] { may = FormClose(); });
    if (may)
        QDialog::reject();
}
