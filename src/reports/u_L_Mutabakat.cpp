/*
 * Shows the balance confirmation letters of one date with the replies recorded for them, and
 * records a reply in a small window. TL_Mutabakat runs data::lettersOfDate into its letters query,
 * shown in a grid. reload reruns that query whenever the date changes or a reply is saved, keeps
 * the current account, and recounts the summary. replyClick reads the stored reply and our balance
 * at the date, lets askReply edit the reply, then writes and commits it before reloading. mayOpen
 * only shows a message and returns false when data::hasReplies says the database cannot hold
 * replies.
 */
#include "u_L_Mutabakat.h"

#include <data/statements.h>
#include <data/u_dm.h>
#include <db/datasource.h>
#include <db/query.h>
#include <fb/connection.h>
#include <ui/datagrid.h>
#include <ui/datasetmodel.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/inputhint.h>
#include <ui/look.h>
#include <ui/modal.h>
#include <ui/turkish.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The money format is used for the grid's numeric columns and for our balance in askReply.
const QString kMoney = QStringLiteral("###,###,##0.00");

}

TL_Mutabakat::TL_Mutabakat(QWidget *owner, const QDate &at)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("L_Mutabakat"));
    setWindowTitle(QStringLiteral("Mutabakat Cevapları"));
    resize(1100, 640);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    const QDate today = QDate::currentDate();
    // Without a given date, the window opens at the last day of last month, the same default
    // askLetterOptions uses.
    date = new QDateEdit(at.isValid() ? at : QDate(today.year(), today.month(), 1).addDays(-1), this);
    date->setObjectName(QStringLiteral("date"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    replyButton = new QPushButton(QStringLiteral("Cevap Gir"), this);
    exportButton = new QPushButton(QStringLiteral("Dışa Aktar"), this);
    closeButton = new QPushButton(QStringLiteral("Kapat"), this);
    // With auto-default off, none of these buttons becomes the dialog's default, so Enter in the
    // date editor does not press one.
    for (QPushButton *button : {replyButton, exportButton, closeButton})
        button->setAutoDefault(false);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Bakiye tarihi"), this));
    bar->addWidget(date);
    bar->addWidget(replyButton);
    bar->addWidget(exportButton);
    bar->addWidget(closeButton);
    bar->addSpacing(12);
    bar->addWidget(summary, 1);

    letters = new db::Query(dm->IBDatabase, QStringLiteral("Q_Mutabakat"), this);
    letters->setSelectSql(data::lettersOfDate());
    m_source = new db::DataSource(letters, QStringLiteral("Ds_Q_Mutabakat"), this);
    grid = new ui::DataGrid(m_source, this);
    grid->setObjectName(QStringLiteral("grid"));
    auto *filters = new ui::FilterRow(grid, this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(filters);
    layout->addWidget(grid, 1);

    connect(date, &QDateEdit::dateChanged, this, ui::handler(this, &TL_Mutabakat::reload));
    connect(replyButton, &QPushButton::clicked, this, ui::handler(this, &TL_Mutabakat::replyClick));
    connect(grid, &ui::DataGrid::cellDoubleClicked, this, ui::handler(this, &TL_Mutabakat::replyClick));
    connect(exportButton, &QPushButton::clicked, this, ui::handler(this, &TL_Mutabakat::exportClick));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The first load runs in the constructor, so the grid has its columns before the window is
    // shown.
    ui::guarded(this, [this] { reload(); });
}

bool TL_Mutabakat::mayOpen(QWidget *parent)
{
    if (data::hasReplies(*dm->IBDatabase))
        return true;
    ui::dialogs().message(parent, data::upgradeNeeded(QStringLiteral("mutabakat cevapları"), dm->IBDatabase->databaseName()));
    return false;
}

void TL_Mutabakat::reload()
{
    // The current account's id is remembered only when the query is open and has rows. Otherwise
    // keep stays invalid and no row is sought afterwards.
    const QVariant keep = letters->isActive() && !letters->isEmpty() ? letters->fieldByName(QStringLiteral("CARI_ID"))->value() : QVariant();
    letters->close();
    letters->setParam(QStringLiteral("TARIH"), date->date());
    // TARIH is the balance date itself, and BITIS is the first moment of the following day.
    letters->setParam(QStringLiteral("BITIS"), date->date().addDays(1).startOfDay());
    letters->open();
    struct Caption
    {
        const char *field;
        const char *caption;
        int width;
    };
    // Each listed field is used straight from fieldByName, so the query must return all of them.
    // CARI_ID comes first so it can be hidden as column 0.
    static const Caption captions[] = {
        {"CARI_ID", "", 0},          {"CARI_KODU", "Kod", 80},           {"CARI_ADI", "Cari Adı", 220},
        {"BAKIYE", "Bakiye", 100},   {"TARAF", "Taraf", 70},             {"DURUM", "Durum", 100},
        {"KARSI_BAKIYE", "Karşı Bakiye", 100}, {"KARSI_TARAF", "Karşı Taraf", 80}, {"FARK", "Fark", 90},
        {"ACIKLAMA", "Açıklama", 200}, {"KAYDEDEN", "Kaydeden", 90},    {"KAYIT_ZAMANI", "Kayıt Zamanı", 130}};
    QList<ui::DataGrid::Column> columns;
    for (const Caption &c : captions) {
        db::Field *field = letters->fieldByName(QString::fromLatin1(c.field));
        field->setCaption(QString::fromUtf8(c.caption));
        // Every numeric field except the id gets the money format, and every datetime field gets
        // date and time.
        if (field->isNumeric() && field->fieldName() != QLatin1String("CARI_ID"))
            field->setDisplayFormat(kMoney);
        if (field->type() == db::FieldType::DateTime)
            field->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm"));
        columns.append({field->fieldName(), c.width});
    }
    // Columns are set only on the first load, when the model has none. Captions and formats are
    // still applied again on every reload.
    if (grid->datasetModel()->columnCount() == 0) {
        grid->setColumns(columns);
        grid->setColumnHidden(0, true);
    }
    // The whole date at once: the summary counts every letter, and there are as many as accounts.
    letters->fetchAll();
    int agreed = 0, disagreed = 0, none = 0;
    const db::Field *state = letters->fieldByName(QStringLiteral("DURUM"));
    for (int row = 0; row < letters->fetchedCount(); ++row) {
        const QString text = state->valueAt(row).toString();
        // Any DURUM text that is neither the agreed nor the disagreed text, including an empty
        // one, counts as "cevap yok".
        text == data::replyStateText(data::ReplyState::Agreed)      ? ++agreed
        : text == data::replyStateText(data::ReplyState::Disagreed) ? ++disagreed
                                                                    : ++none;
    }
    summary->setText(QStringLiteral("%1 mektup: %2 mutabık, %3 mutabık değil, %4 cevap yok")
                         .arg(letters->fetchedCount()).arg(agreed).arg(disagreed).arg(none));
    if (keep.isValid())
        letters->locate(QStringLiteral("CARI_ID"), keep);
}

void TL_Mutabakat::replyClick()
{
    // With no letters listed, there is no account to reply for.
    if (letters->isEmpty())
        return;
    const int account = letters->fieldByName(QStringLiteral("CARI_ID"))->asInteger();
    const QDate day = date->date();
    data::Reply reply = data::readReply(*dm->IBDatabase, account, day);
    // Our balance is only shown in the reply window; it is not stored here.
    const double ours = data::balanceAt(*dm->IBDatabase, account, day);
    if (!askReply(this, letters->fieldByName(QStringLiteral("CARI_ADI"))->asString(), ours, reply))
        return;
    try {
        // The write and its commit stand or fall together. Any failure rolls back, keeping the
        // transaction open, and is rethrown, and reload runs only on success.
        data::writeReply(*dm->IBDatabase, account, day, reply);
        dm->IBDatabase->commitRetaining();
    } catch (...) {
        dm->IBDatabase->rollbackRetaining();
        throw;
    }
    reload();
}

void TL_Mutabakat::exportClick()
{
    ui::exportGridAsked(grid, this);
}

bool askReply(QWidget *parent, const QString &account, double ourBalance, data::Reply &reply)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MutabakatCevabi"));
    dialog.setWindowTitle(QStringLiteral("Mutabakat Cevabı - ") + account);
    auto *form = new QFormLayout(&dialog);
    // A positive balance reads as "borçlu", and zero or negative reads as "alacaklı". The amount
    // is shown without its sign.
    const QString side = ourBalance > 0 ? QStringLiteral("borçlu") : QStringLiteral("alacaklı");
    form->addRow(new QLabel(data::isClosed(ourBalance)
                                ? QStringLiteral("Bizim kayıtlarımıza göre bakiye: kapalı")
                                : QStringLiteral("Bizim kayıtlarımıza göre bakiye: %1 TL %2")
                                      .arg(db::formatNumber(std::abs(ourBalance), kMoney), side),
                            &dialog));
    auto *states = new QButtonGroup(&dialog);
    // Each button's group id is its state's integer value, so checkedId maps straight back to a
    // ReplyState.
    for (const data::ReplyState state : {data::ReplyState::None, data::ReplyState::Agreed, data::ReplyState::Disagreed}) {
        auto *button = new QRadioButton(data::replyStateText(state), &dialog);
        button->setObjectName(QStringLiteral("state%1").arg(int(state)));
        button->setChecked(state == reply.state);
        states->addButton(button, int(state));
        form->addRow(button);
    }
    auto *theirs = new QLineEdit(&dialog);
    theirs->setObjectName(QStringLiteral("theirs"));
    auto *theirSide = new QComboBox(&dialog);
    theirSide->setObjectName(QStringLiteral("theirSide"));
    theirSide->addItems({QStringLiteral("borçlu"), QStringLiteral("alacaklı")});
    // A stored balance of theirs is signed: a negative value selects the second side, "alacaklı".
    // With no stored figure, the side starts on the same side as ours.
    if (reply.theirBalance) {
        theirs->setText(db::formatNumber(std::abs(*reply.theirBalance), QStringLiteral("0.00")));
        theirSide->setCurrentIndex(*reply.theirBalance < 0 ? 1 : 0);
    } else {
        theirSide->setCurrentIndex(ourBalance < 0 ? 1 : 0);
    }
    auto *figure = new QHBoxLayout;
    figure->addWidget(theirs, 1);
    figure->addWidget(theirSide);
    form->addRow(QStringLiteral("Onların bakiyesi (TL)"), figure);
    auto *note = new QLineEdit(reply.note, &dialog);
    note->setObjectName(QStringLiteral("note"));
    note->setMaxLength(data::kReplyNoteSize);
    note->setMinimumWidth(360);
    note->setValidator(new ui::CodePageValidator(note, QStringLiteral("Açıklama")));
    form->addRow(QStringLiteral("Açıklama"), note);
    // Their figure and side can be edited only while the disagreed state is checked. follow runs
    // once for the starting state and again on every click.
    const auto follow = [&] {
        const bool disagreed = states->checkedId() == int(data::ReplyState::Disagreed);
        theirs->setEnabled(disagreed);
        theirSide->setEnabled(disagreed);
    };
    follow();
    QObject::connect(states, &QButtonGroup::idClicked, &dialog, follow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Kaydet"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    form->addRow(buttons);
    data::Reply answered;
    // A figure that is no number keeps the window open with what was typed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // If no button is checked, checkedId returns -1, which is raised to 0 and read as the
        // state with value 0.
        answered.state = data::ReplyState(std::max(0, states->checkedId()));
        answered.note = note->text().trimmed();
        // Their figure is read only for a disagreement with something typed; otherwise
        // theirBalance stays unset. A negative number is refused, and the side gives the sign, so
        // 100 with "alacaklı" is stored as -100.
        if (answered.state == data::ReplyState::Disagreed && !theirs->text().trimmed().isEmpty()) {
            const ui::ParsedNumber number = ui::parseTurkishNumber(theirs->text().trimmed());
            if (!number.ok || number.value < 0) {
                ui::dialogs().message(&dialog, number.problem.isEmpty()
                                                   ? QStringLiteral("Bakiye tutarını eksi işaretsiz yazın; tarafını yanındaki kutudan seçin.")
                                                   : number.problem);
                theirs->setFocus();
                return;
            }
            answered.theirBalance = theirSide->currentIndex() == 1 ? -number.value : number.value;
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return false;
    // The reply is replaced by answered as a whole, so anything not set in the window, such as
    // their figure when agreeing, is left at its default.
    reply = answered;
    return true;
}
