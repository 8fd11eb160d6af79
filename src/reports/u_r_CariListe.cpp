/*
 * A report dialog that filters accounts by code, name and balance side, where each "içerir" box
 * switches its field from a prefix match to a contains match. Rapor first checks each filter
 * against code page 1254. It then writes the column names and LIKE conditions into the ScratchText
 * variables and opens a new query over their AND. Next it hands the query to dm->dataset1, loads
 * CariListe.fr3 and shows the report, even when the query failed, and only then passes the failure
 * on. Dizayn hands the same report file a query without filters and opens the designer.
 */
#include "u_r_CariListe.h"

#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <fb/codec.h>
#include <fb/error.h>
#include <ui/appfolder.h>
#include <ui/errorreport.h>
#include <ui/inputhint.h>
#include <ui/look.h>
#include <ui/turkish.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Being a QPointer, it becomes null by itself once the window it points to is destroyed.
QPointer<Tr_CariListe> r_CariListe;


namespace {

// A checked box means the typed text may appear anywhere; an unchecked one means the value must
// start with it.
db::TextMatch matchOf(const QCheckBox *contains)
{
    return contains->isChecked() ? db::TextMatch::Contains : db::TextMatch::Prefix;
}

}

Tr_CariListe::Tr_CariListe(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("r_CariListe"));
    setWindowTitle(QStringLiteral("Cari Liste Raporu"));
    resize(418, 322);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));

    cxLabel4 = new QLabel(QStringLiteral("Cari Liste Raporu"), this);
    cxLabel4->setFixedHeight(40);
    cxLabel4->setAlignment(Qt::AlignCenter);
    cxLabel4->setFont(ui::font(QStringLiteral("Tahoma"), 16, true));
    ui::setBackground(cxLabel4, ui::kScrollBar);

    auto *panel = new QWidget(this);
    auto *rows = new QVBoxLayout(panel);
    rows->setSpacing(5);
    // Builds one filter line and writes the new edit and check box back through the reference
    // parameters, so each call fills one pair of members.
    auto row = [&](const QString &caption, const QString &iconName, QLineEdit *&box, QCheckBox *&check) {
        auto *line = new QHBoxLayout;
        auto *icon = new QLabel(panel);
        icon->setPixmap(ui::icon(iconName).pixmap(22, 22));
        auto *label = new QLabel(caption, panel);
        label->setFixedSize(100, 35);
        label->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
        label->setStyleSheet(QStringLiteral("QLabel { background: white; border: 2px solid #646464; padding-left: 4px; }"));
        box = new QLineEdit(panel);
        box->setFixedSize(121, 35);
        box->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #646464; }"));
        check = new QCheckBox(QStringLiteral("içerir"), panel);
        check->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
        line->addWidget(icon);
        line->addWidget(label);
        line->addWidget(box);
        line->addWidget(check);
        line->addStretch();
        rows->addLayout(line);
    };
    row(QStringLiteral("Cari Kodu"), QStringLiteral("view-pim-contacts"), cxTextEdit1, cxCheckBox1);
    row(QStringLiteral("Cari Adı"), QStringLiteral("user-identity"), cxTextEdit2, cxCheckBox2);
    row(QStringLiteral("BT"), QStringLiteral("view-financial-list"), cxTextEdit3, cxCheckBox3);
    // Each validator carries its field's caption for its messages.
    cxTextEdit1->setValidator(new ui::CodePageValidator(cxTextEdit1, QStringLiteral("Cari Kodu")));
    cxTextEdit2->setValidator(new ui::CodePageValidator(cxTextEdit2, QStringLiteral("Cari Adı")));
    cxTextEdit3->setValidator(new ui::CodePageValidator(cxTextEdit3, QStringLiteral("BT")));

    auto *buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Rapor"), panel);
    cxButton1->setFixedSize(97, 41);
    cxButton1->setIcon(ui::icon(QStringLiteral("document-print-preview")));
    cxButton3 = new QPushButton(QStringLiteral("Dizayn"), panel);
    cxButton3->setFixedSize(85, 41);
    cxButton3->setIcon(ui::icon(QStringLiteral("document-properties")));
    cxButton2 = new QPushButton(QStringLiteral("Çıkış"), panel);
    cxButton2->setFixedSize(85, 41);
    cxButton2->setIcon(ui::icon(QStringLiteral("application-exit")));
    // No button becomes a default button, so Enter in a filter field presses none of them.
    for (QPushButton *b : {cxButton1, cxButton3, cxButton2}) {
        b->setFont(ui::font(QStringLiteral("Tahoma"), 12, true));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    rows->addSpacing(8);
    rows->addLayout(buttons);
    rows->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxLabel4);
    layout->addWidget(panel, 1);

    // Tab order: Rapor, Çıkış, the three fields, Dizayn, then the three check boxes.
    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, cxTextEdit1);
    setTabOrder(cxTextEdit1, cxTextEdit2);
    setTabOrder(cxTextEdit2, cxTextEdit3);
    setTabOrder(cxTextEdit3, cxButton3);
    setTabOrder(cxButton3, cxCheckBox1);
    setTabOrder(cxCheckBox1, cxCheckBox2);
    setTabOrder(cxCheckBox2, cxCheckBox3);

    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &Tr_CariListe::cxButton1Click));
    connect(cxButton3, &QPushButton::clicked, this, ui::handler(this, &Tr_CariListe::cxButton3Click));
    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &Tr_CariListe::cxButton2Click));
}

void Tr_CariListe::cxButton1Click()
{
    // A filter the code page cannot hold stops here, before any report is shown.
    const std::pair<QLineEdit *, const char *> filters[] = {
        {cxTextEdit1, "Cari Kodu"}, {cxTextEdit2, "Cari Adı"}, {cxTextEdit3, "BT"}};
    // Fields are checked in order, so only the first one holding a character outside code page
    // 1254 is reported, and focus moves to it.
    for (const auto &[box, caption] : filters) {
        if (const QString bad = fb::cp1254::firstUnmappableCharacter(box->text()); !bad.isEmpty()) {
            box->setFocus();
            throw fb::Error(ui::codePageProblem(QString::fromUtf8(caption), bad));
        }
    }
    // A failure while building or opening the query is held until the report has been shown, then
    // thrown; opened tells the dataset whether it may open on demand.
    std::exception_ptr failure;
    bool opened = false;
    try {
        // Column names, also kept in the ScratchText variables, which outlive this call.
        ScratchText2 = QStringLiteral("CARI_KODU");
        ScratchText3 = QStringLiteral("CARI_ADI");
        ScratchText4 = QStringLiteral("BT");
        // Typed text matches itself; the code in capitals, the name in Turkish capitals on both
        // sides ("Akın" finds "AKIN"), the BT word by its base letters ("borçlu" finds "BORCLU").
        ScratchText5 = db::likeCondition(ScratchText2, ui::asciiUpper(cxTextEdit1->text()), matchOf(cxCheckBox1),
                                         dm->Q_CariCARI_KODU->size());
        ScratchText6 = db::likeCondition(db::turkishFoldedColumn(ScratchText3), db::turkishFolded(cxTextEdit2->text()),
                                         matchOf(cxCheckBox2), dm->Q_CariCARI_ADI->size());
        ScratchText7 = db::likeCondition(db::baseFoldedColumn(ScratchText4), db::baseFolded(cxTextEdit3->text()),
                                         matchOf(cxCheckBox3), dm->Q_CariBT->size());
        // One new query per press, owned by the window until it closes.
        ListReportQuery = new db::Query(dm->IBDatabase, QStringLiteral("ListReportQuery"), this);
        ListReportQuery->close();
        // All three conditions must hold, so an empty field only narrows as far as its condition
        // allows.
        ListReportQuery->setSelectSql(data::accountReport(ScratchText5 + QStringLiteral(" AND ") + ScratchText6
                                                          + QStringLiteral(" AND ") + ScratchText7));
        ListReportQuery->open();
        opened = true;
    } catch (...) {
        failure = std::current_exception();
    }
    dm->dataset1->setDataSet(ListReportQuery);
    dm->dataset1->setOpenOnDemand(opened);
    // The report file is taken from the application folder and is the same for showing and
    // designing.
    ScratchText1 = ui::appFolder() + QStringLiteral("/rapor/CariListe.fr3");
    dm->Report->loadFromFile(ScratchText1, false);
    dm->Report->showReport(true, this);
    // The held failure reaches the caller only after the report window has returned.
    if (failure)
        std::rethrow_exception(failure);
}

void Tr_CariListe::cxButton3Click()
{
    // Each press makes a new query owned by the window; its SQL carries no filter, so the designer
    // sees unfiltered data.
    ListReportQuery = new db::Query(dm->IBDatabase, QStringLiteral("ListReportQuery"), this);
    ListReportQuery->close();
    ListReportQuery->setSelectSql(data::accountReportDesign());
    ListReportQuery->open();
    dm->dataset1->setDataSet(ListReportQuery);
    ScratchText1 = ui::appFolder() + QStringLiteral("/rapor/CariListe.fr3");
    dm->Report->loadFromFile(ScratchText1, false);
    dm->Report->designReport(true, false, this);
}

void Tr_CariListe::cxButton2Click()
{
    close();
}
