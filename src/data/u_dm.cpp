/*
 * Builds and wires the data module Tdm. It owns the connection and transaction and creates the
 * queries and tables as its QObject children, with a data source for each. It declares every field
 * with its type and size, then gives each editable query its select text, write-back statements
 * and key generator. Q_CariHareket takes Ds_Q_Cari as its master and is opened whenever Q_Cari
 * opens. The event handlers keep the UnsavedChanges flag, stamp a new voucher with its creator and
 * time, and copy the current account's id into a voucher before it is posted. The global dm is
 * cleared when the instance it points at is destroyed.
 */
#include "u_dm.h"

#include "company.h"

#include <office.h>

#include "Degiskenler.h"

#include <ui/dialogs.h>

#include <QDateTime>
#include <QStringList>

// Not set by the constructor; the destructor resets it only when it still points at the instance
// being destroyed.
Tdm *dm = nullptr;

namespace {

// The four write-back statements of an editable query, one form for every table: all columns
// in the table's order, the key found by its value as last read (OLD_).
void setWriteBackStatements(db::Query *query, const QString &table, const QString &key)
{
    // Columns come from the fields already added, so this must run after the query's addField
    // calls; a field added later is left out of all four statements.
    QStringList columns;
    for (int i = 0; i < query->fieldCount(); ++i)
        columns.append(query->field(i)->fieldName());
    QStringList assignments;
    for (const QString &column : columns)
        assignments.append(QStringLiteral("%1 = :%1").arg(column));
    // For CARI with fields CARI_ID and CARI_KODU this gives insert into CARI (CARI_ID, CARI_KODU)
    // values (:CARI_ID, :CARI_KODU). The update sets every column, key included, and finds the row
    // by :OLD_CARI_ID, so a changed key still reaches its old row.
    query->setInsertSql(QStringLiteral("insert into %1 (%2) values (:%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :"))));
    query->setModifySql(QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                            .arg(table, assignments.join(QStringLiteral(", ")), key));
    query->setDeleteSql(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
    // Refresh finds the row by the key's current value (:KEY, not :OLD_KEY), so it rereads the row
    // as it now stands.
    query->setRefreshSql(QStringLiteral("Select %1 from %2 where %3 = :%3").arg(columns.join(QStringLiteral(", ")), table, key));
}

// Digit grouping with two decimal places, for the amount fields set below.
const QString kAmountFormat = QStringLiteral("###,###,##0.00");

}

Tdm::Tdm(QObject *owner)
    : QObject(owner)
    , m_connection(std::make_unique<fb::Connection>())
    , m_transaction(std::make_unique<fb::Transaction>(m_connection.get()))
    , m_dataset1(std::make_unique<DatasetReportSource>(QStringLiteral("ds_1")))
    , m_dataset2(std::make_unique<DatasetReportSource>(QStringLiteral("ds_2")))
{
    setObjectName(QStringLiteral("dm"));
    // IBDatabase and IBTransaction are plain pointers to the objects that m_connection and
    // m_transaction own.
    IBDatabase = m_connection.get();
    // An office member's rights come with the role; a login without it (the administrator, an
    // embedded book) attaches as before.
    IBDatabase->setRole(office::kRole);
    IBTransaction = m_transaction.get();

    // Each query and table takes this module as its parent, so Qt deletes them with it. Their
    // object names match the members that hold them.
    Q_Cari = new db::Query(IBDatabase, QStringLiteral("Q_Cari"), this);
    Q_CariHareket = new db::Query(IBDatabase, QStringLiteral("Q_CariHareket"), this);
    Q_IslemTipi = new db::Query(IBDatabase, QStringLiteral("Q_IslemTipi"), this);
    w_CariHareket = new db::Query(IBDatabase, QStringLiteral("w_CariHareket"), this);
    Ayar = new db::Table(IBDatabase, QStringLiteral("Ayar"), QStringLiteral("AYAR"), this);
    Num = new db::Table(IBDatabase, QStringLiteral("Num"), QStringLiteral("NUM"), this);
    T_Kullanici = new db::Table(IBDatabase, QStringLiteral("T_Kullanici"), QStringLiteral("KULLANICI"), this);

    // Each data source wraps the dataset it is named after.
    Ds_Q_Cari = new db::DataSource(Q_Cari, QStringLiteral("Ds_Q_Cari"), this);
    Ds_Q_CariHareket = new db::DataSource(Q_CariHareket, QStringLiteral("Ds_Q_CariHareket"), this);
    Ds_Q_IslemTipi = new db::DataSource(Q_IslemTipi, QStringLiteral("Ds_Q_IslemTipi"), this);
    Ds_w_CariHareket = new db::DataSource(w_CariHareket, QStringLiteral("Ds_w_CariHareket"), this);
    ds_Ayar = new db::DataSource(Ayar, QStringLiteral("ds_Ayar"), this);
    ds_Num = new db::DataSource(Num, QStringLiteral("ds_Num"), this);
    Ds_T_Kullanici = new db::DataSource(T_Kullanici, QStringLiteral("Ds_T_Kullanici"), this);

    // Q_Cari
    Q_CariCARI_ID = Q_Cari->addField(QStringLiteral("CARI_ID"), db::FieldType::Integer);
    // String fields take a size as the third argument; the numeric, date and Blob fields take
    // none.
    Q_CariCARI_KODU = Q_Cari->addField(QStringLiteral("CARI_KODU"), db::FieldType::String, 20);
    Q_CariCARI_ADI = Q_Cari->addField(QStringLiteral("CARI_ADI"), db::FieldType::String, 50);
    Q_CariBORC = Q_Cari->addField(QStringLiteral("BORC"), db::FieldType::Float);
    Q_CariALACAK = Q_Cari->addField(QStringLiteral("ALACAK"), db::FieldType::Float);
    Q_CariBAKIYE = Q_Cari->addField(QStringLiteral("BAKIYE"), db::FieldType::Float);
    Q_CariAKTIFLIK = Q_Cari->addField(QStringLiteral("AKTIFLIK"), db::FieldType::SmallInt);
    Q_CariTELEFON = Q_Cari->addField(QStringLiteral("TELEFON"), db::FieldType::String, 20);
    Q_CariACIKLAMA = Q_Cari->addField(QStringLiteral("ACIKLAMA"), db::FieldType::String, 50);
    Q_CariTELEFON2 = Q_Cari->addField(QStringLiteral("TELEFON2"), db::FieldType::String, 20);
    Q_CariVERGI_DAIRESI = Q_Cari->addField(QStringLiteral("VERGI_DAIRESI"), db::FieldType::String, 40);
    Q_CariVERGI_NO = Q_Cari->addField(QStringLiteral("VERGI_NO"), db::FieldType::String, 40);
    Q_CariADRES = Q_Cari->addField(QStringLiteral("ADRES"), db::FieldType::String, 50);
    Q_CariADRES2 = Q_Cari->addField(QStringLiteral("ADRES2"), db::FieldType::String, 50);
    // D_ACIKLAMA is a Blob; DatasetReportSource::value decodes such fields before a template reads
    // them.
    Q_CariD_ACIKLAMA = Q_Cari->addField(QStringLiteral("D_ACIKLAMA"), db::FieldType::Blob);
    Q_CariBT = Q_Cari->addField(QStringLiteral("BT"), db::FieldType::String, 20);
    // Q_CariHareket
    Q_CariHareketSN = Q_CariHareket->addField(QStringLiteral("SN"), db::FieldType::Integer);
    Q_CariHareketCARI_ID = Q_CariHareket->addField(QStringLiteral("CARI_ID"), db::FieldType::Integer);
    Q_CariHareketBORC = Q_CariHareket->addField(QStringLiteral("BORC"), db::FieldType::Float);
    Q_CariHareketALACAK = Q_CariHareket->addField(QStringLiteral("ALACAK"), db::FieldType::Float);
    Q_CariHareketTURU = Q_CariHareket->addField(QStringLiteral("TURU"), db::FieldType::String, 20);
    Q_CariHareketTURU_ID = Q_CariHareket->addField(QStringLiteral("TURU_ID"), db::FieldType::String, 20);
    Q_CariHareketACIKLAMA = Q_CariHareket->addField(QStringLiteral("ACIKLAMA"), db::FieldType::String, 50);
    Q_CariHareketTARIH = Q_CariHareket->addField(QStringLiteral("TARIH"), db::FieldType::DateTime);
    Q_CariHareketE_KULLANICI_ID = Q_CariHareket->addField(QStringLiteral("E_KULLANICI_ID"), db::FieldType::SmallInt);
    Q_CariHareketD_KULLANICI_ID = Q_CariHareket->addField(QStringLiteral("D_KULLANICI_ID"), db::FieldType::SmallInt);
    Q_CariHareketS_KULLANICI_ID = Q_CariHareket->addField(QStringLiteral("S_KULLANICI_ID"), db::FieldType::SmallInt);
    Q_CariHareketE_KULLANICI_TARIH = Q_CariHareket->addField(QStringLiteral("E_KULLANICI_TARIH"), db::FieldType::DateTime);
    Q_CariHareketD_KULLANICI_TARIH = Q_CariHareket->addField(QStringLiteral("D_KULLANICI_TARIH"), db::FieldType::String, 20);
    Q_CariHareketS_KULLANICI_TARIH = Q_CariHareket->addField(QStringLiteral("S_KULLANICI_TARIH"), db::FieldType::String, 20);
    Q_CariHareketAKTIFLIK = Q_CariHareket->addField(QStringLiteral("AKTIFLIK"), db::FieldType::SmallInt);
    Q_CariHareketFIS_NO = Q_CariHareket->addField(QStringLiteral("FIS_NO"), db::FieldType::String, 20);
    Q_CariHareketISLEM_TIPI = Q_CariHareket->addField(QStringLiteral("ISLEM_TIPI"), db::FieldType::String, 40);
    // Q_IslemTipi
    Q_IslemTipiSN = Q_IslemTipi->addField(QStringLiteral("SN"), db::FieldType::SmallInt);
    Q_IslemTipiID = Q_IslemTipi->addField(QStringLiteral("ID"), db::FieldType::SmallInt);
    Q_IslemTipiISLEM_TIPI = Q_IslemTipi->addField(QStringLiteral("ISLEM_TIPI"), db::FieldType::String, 40);
    Q_IslemTipiFIS_TIPI = Q_IslemTipi->addField(QStringLiteral("FIS_TIPI"), db::FieldType::String, 20);
    // w_CariHareket
    w_CariHareketCARI_KODU = w_CariHareket->addField(QStringLiteral("CARI_KODU"), db::FieldType::String, 20);
    // These fields match the columns that the CARI_ADI branch of data::explorerSearch selects,
    // name for name and in the same order.
    w_CariHareketCARI_ADI = w_CariHareket->addField(QStringLiteral("CARI_ADI"), db::FieldType::String, 50);
    w_CariHareketEKLEYEN = w_CariHareket->addField(QStringLiteral("EKLEYEN"), db::FieldType::String, 20);
    w_CariHareketSILEN = w_CariHareket->addField(QStringLiteral("SILEN"), db::FieldType::String, 20);
    w_CariHareketSN = w_CariHareket->addField(QStringLiteral("SN"), db::FieldType::Integer);
    w_CariHareketCARI_ID = w_CariHareket->addField(QStringLiteral("CARI_ID"), db::FieldType::Integer);
    w_CariHareketBORC = w_CariHareket->addField(QStringLiteral("BORC"), db::FieldType::Float);
    w_CariHareketALACAK = w_CariHareket->addField(QStringLiteral("ALACAK"), db::FieldType::Float);
    w_CariHareketTURU = w_CariHareket->addField(QStringLiteral("TURU"), db::FieldType::String, 20);
    w_CariHareketTURU_ID = w_CariHareket->addField(QStringLiteral("TURU_ID"), db::FieldType::String, 20);
    w_CariHareketACIKLAMA = w_CariHareket->addField(QStringLiteral("ACIKLAMA"), db::FieldType::String, 50);
    w_CariHareketTARIH = w_CariHareket->addField(QStringLiteral("TARIH"), db::FieldType::DateTime);
    w_CariHareketE_KULLANICI_ID = w_CariHareket->addField(QStringLiteral("E_KULLANICI_ID"), db::FieldType::SmallInt);
    w_CariHareketD_KULLANICI_ID = w_CariHareket->addField(QStringLiteral("D_KULLANICI_ID"), db::FieldType::SmallInt);
    w_CariHareketS_KULLANICI_ID = w_CariHareket->addField(QStringLiteral("S_KULLANICI_ID"), db::FieldType::SmallInt);
    w_CariHareketE_KULLANICI_TARIH = w_CariHareket->addField(QStringLiteral("E_KULLANICI_TARIH"), db::FieldType::DateTime);
    w_CariHareketD_KULLANICI_TARIH = w_CariHareket->addField(QStringLiteral("D_KULLANICI_TARIH"), db::FieldType::String, 20);
    w_CariHareketS_KULLANICI_TARIH = w_CariHareket->addField(QStringLiteral("S_KULLANICI_TARIH"), db::FieldType::String, 20);
    w_CariHareketAKTIFLIK = w_CariHareket->addField(QStringLiteral("AKTIFLIK"), db::FieldType::SmallInt);
    w_CariHareketFIS_NO = w_CariHareket->addField(QStringLiteral("FIS_NO"), db::FieldType::String, 20);
    w_CariHareketISLEM_TIPI = w_CariHareket->addField(QStringLiteral("ISLEM_TIPI"), db::FieldType::String, 40);
    // Ayar
    AyarKULLANICI = Ayar->addField(QStringLiteral("KULLANICI"), db::FieldType::String, 20);
    AyarSIFRE = Ayar->addField(QStringLiteral("SIFRE"), db::FieldType::String, 20);
    AyarCARIADI_CHAR = Ayar->addField(QStringLiteral("CARIADI_CHAR"), db::FieldType::String, 20);
    AyarCARI_ADI_FIND = Ayar->addField(QStringLiteral("CARI_ADI_FIND"), db::FieldType::String, 20);
    AyarCARI_LISTE_H = Ayar->addField(QStringLiteral("CARI_LISTE_H"), db::FieldType::Integer);
    AyarBENI_HATIRLA = Ayar->addField(QStringLiteral("BENI_HATIRLA"), db::FieldType::String, 20);
    // Num
    NumM_CARI_KODU = Num->addField(QStringLiteral("M_CARI_KODU"), db::FieldType::String, 20);
    NumN_CARI_KODU = Num->addField(QStringLiteral("N_CARI_KODU"), db::FieldType::Integer);
    NumM_BORC_FISI = Num->addField(QStringLiteral("M_BORC_FISI"), db::FieldType::String, 20);
    NumN_BORC_FISI = Num->addField(QStringLiteral("N_BORC_FISI"), db::FieldType::Integer);
    NumM_ALACAK_FISI = Num->addField(QStringLiteral("M_ALACAK_FISI"), db::FieldType::String, 20);
    NumN_ALACAK_FISI = Num->addField(QStringLiteral("N_ALACAK_FISI"), db::FieldType::Integer);
    // T_Kullanici
    T_KullaniciID = T_Kullanici->addField(QStringLiteral("ID"), db::FieldType::SmallInt);
    T_KullaniciKULLANICI = T_Kullanici->addField(QStringLiteral("KULLANICI"), db::FieldType::String, 20);
    T_KullaniciSIFRE = T_Kullanici->addField(QStringLiteral("SIFRE"), db::FieldType::String, 20);

    // Every debit, credit and balance field of the accounts, vouchers and explorer gets
    // kAmountFormat.
    for (db::Field *amount : {Q_CariBORC, Q_CariALACAK, Q_CariBAKIYE, Q_CariHareketBORC, Q_CariHareketALACAK,
                              w_CariHareketBORC, w_CariHareketALACAK})
        amount->setDisplayFormat(kAmountFormat);
    // Each table's key is required. The generators set below fill CARI_ID and the SN keys;
    // T_KullaniciID gets no generator here.
    for (db::Field *key : {Q_CariCARI_ID, Q_CariHareketSN, Q_IslemTipiSN, T_KullaniciID})
        key->setRequired(true);

    Q_Cari->setSelectSql(QStringLiteral("select * from CARI"));
    Q_CariHareket->setSelectSql(QStringLiteral("select * from CARI_HAREKET"));
    Q_IslemTipi->setSelectSql(QStringLiteral("select * from ISLEM_TIPI\norder by FIS_TIPI"));
    // The view is opened with active rows only.
    w_CariHareket->setSelectSql(QStringLiteral("SELECT * FROM\nW_CARIHAREKET\nWHERE\nAKTIFLIK = 1;\n\n"));
    // Called after the fields are added, since the statements are built from them; the key names
    // the column the update, delete and refresh find rows by.
    setWriteBackStatements(Q_Cari, QStringLiteral("CARI"), QStringLiteral("CARI_ID"));
    setWriteBackStatements(Q_CariHareket, QStringLiteral("CARI_HAREKET"), QStringLiteral("SN"));
    setWriteBackStatements(Q_IslemTipi, QStringLiteral("ISLEM_TIPI"), QStringLiteral("SN"));
    // Each generator names the column it fills, the same key the write-back statements find rows
    // by.
    Q_Cari->setGenerator(QStringLiteral("CARI_CARI_ID_GEN"), QStringLiteral("CARI_ID"));
    Q_CariHareket->setGenerator(QStringLiteral("CARI_HAREKET_SN_GEN"), QStringLiteral("SN"));
    Q_IslemTipi->setGenerator(QStringLiteral("ISLEM_TIPI_SN_GEN"), QStringLiteral("SN"));
    // Q_CariHareket takes Ds_Q_Cari as its master; Q_CariAfterOpen opens it each time Q_Cari
    // opens.
    Q_CariHareket->setMasterSource(Ds_Q_Cari);

    // The report engine is a child of this module. The two template sources stay owned by
    // m_dataset1 and m_dataset2 and reach the report through addDataSource under the names ds_1
    // and ds_2.
    Report = new report::Report(this);
    dataset1 = m_dataset1.get();
    dataset2 = m_dataset2.get();
    Report->addDataSource(dataset1);
    Report->addDataSource(dataset2);

    // Each handler is a member function connected to a dataset signal; each receives the dataset,
    // and none of them uses it.
    connect(Q_Cari, &db::Dataset::afterOpen, this, &Tdm::Q_CariAfterOpen);
    connect(Q_Cari, &db::Dataset::afterInsert, this, &Tdm::Q_CariAfterInsert);
    connect(Q_Cari, &db::Dataset::afterEdit, this, &Tdm::Q_CariAfterEdit);
    connect(Q_CariHareket, &db::Dataset::afterInsert, this, &Tdm::Q_CariHareketAfterInsert);
    connect(Q_CariHareket, &db::Dataset::afterEdit, this, &Tdm::Q_CariHareketAfterEdit);
    connect(Q_CariHareket, &db::Dataset::beforePost, this, &Tdm::Q_CariHareketBeforePost);
}

// After this body, the unique_ptr members are destroyed in reverse declaration order: first the
// report sources, then the transaction, then the connection. The remaining QObject children go
// last, with the base destructor.
Tdm::~Tdm()
{
    // Datasets hold statements of the connection; they go first.
    for (db::Dataset *dataset : findChildren<db::Dataset *>())
        delete dataset;
    // Cleared only if dm still points here, so destroying another Tdm leaves the global alone.
    if (dm == this)
        dm = nullptr;
}

void Tdm::Q_CariAfterOpen(db::Dataset *)
{
    // Opening the accounts always opens the vouchers too.
    Q_CariHareket->open();
}

void Tdm::Q_CariAfterInsert(db::Dataset *)
{
    // UnsavedChanges is set to 1 on any insert or edit of accounts or vouchers; nothing in this
    // file sets it back.
    UnsavedChanges = 1;
}

void Tdm::Q_CariAfterEdit(db::Dataset *)
{
    UnsavedChanges = 1;
}

void Tdm::Q_CariHareketAfterInsert(db::Dataset *)
{
    // The logged-in user enters the row; before any login there is only the first user.
    bool ok = false;
    // An empty or non-numeric CurrentUserId fails toInt, and the row is credited to user 1; "7"
    // gives 7.
    const int user = CurrentUserId.toInt(&ok);
    Q_CariHareketE_KULLANICI_ID->setValue(ok ? user : 1);
    // Local time of this machine, as QDateTime::currentDateTime gives it.
    Q_CariHareketE_KULLANICI_TARIH->setValue(QDateTime::currentDateTime());
    UnsavedChanges = 1;
}

void Tdm::Q_CariHareketAfterEdit(db::Dataset *)
{
    UnsavedChanges = 1;
}

void Tdm::Q_CariHareketBeforePost(db::Dataset *)
{
    try {
        // The id is read as text from the account row Q_Cari stands on. An empty id becomes a null
        // CARI_ID; any other id is passed on as its string.
        const QString account = Q_CariCARI_ID->asString();
        Q_CariHareketCARI_ID->setValue(account.isEmpty() ? QVariant() : QVariant(account));
    } catch (const std::exception &) {
        // A standard exception raised while copying is reported in a message box and is not passed
        // on to whoever emitted beforePost.
        ui::dialogs().message(nullptr, QStringLiteral("Bir hata oluştu"));
    }
}

void Tdm::loadCompany()
{
    // Sets the report's standing variables from the company row read through IBDatabase, so it
    // needs a connected book and runs after the login.
    Report->setStandingVariables(data::companyVariables(data::readCompany(*IBDatabase)));
}
