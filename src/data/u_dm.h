/*
 * Declares Tdm, the QObject that holds the program's single connection and transaction, the shared
 * queries and tables with a data source for each, a db::Field pointer for every column, and the
 * report engine with its two template sources. Everything is public and is filled in by the
 * constructor; the field pointers stay null until then. The constructor connects the handlers near
 * the end to the datasets' signals, and the global dm gives the windows one instance.
 */
#pragma once

#include <db/datasource.h>
#include <db/field.h>
#include <db/query.h>
#include <db/table.h>
#include <fb/connection.h>

#include "reportsource.h"

#include <report/report.h>

#include <QObject>

#include <memory>

// The data module: the one connection and transaction, and every dataset the windows share.
class Tdm : public QObject
{
    Q_OBJECT

public:
    explicit Tdm(QObject *owner);
    ~Tdm() override;

    // Connection and transaction; nothing is connected or started at creation.
    fb::Connection *IBDatabase;
    // Plain pointers into m_connection and m_transaction, which own both objects; they stay valid
    // for the module's lifetime and must not be deleted through these pointers.
    fb::Transaction *IBTransaction;

    // Accounts: selected from CARI, written back by CARI_ID and numbered by CARI_CARI_ID_GEN.
    db::Query *Q_Cari;
    // Vouchers: their master is Ds_Q_Cari, and they open whenever Q_Cari opens.
    db::Query *Q_CariHareket;
    db::Query *Q_IslemTipi;
    // Rows of the W_CARIHAREKET view; unlike the three queries above, it gets no write-back
    // statements or generator.
    db::Query *w_CariHareket;
    // Tables opened by name: AYAR, NUM and KULLANICI.
    db::Table *Ayar;
    db::Table *Num;
    db::Table *T_Kullanici;

    // Each wraps the dataset it is named after, Ds_Q_Cari wrapping Q_Cari and so on.
    db::DataSource *Ds_Q_Cari;
    db::DataSource *Ds_Q_CariHareket;
    db::DataSource *Ds_Q_IslemTipi;
    db::DataSource *Ds_w_CariHareket;
    db::DataSource *ds_Ayar;
    db::DataSource *ds_Num;
    db::DataSource *Ds_T_Kullanici;

    // Reads the business's own details for every template to print ([Firma.Unvan]); after the
    // login and after they change.
    void loadCompany();

    // The report engine and the two data sources templates read, "ds_1" and "ds_2".
    report::Report *Report;
    // Pointers to the objects m_dataset1 and m_dataset2 own, which the constructor has already
    // added to Report.
    DatasetReportSource *dataset1;
    DatasetReportSource *dataset2;
    // The designer's defaults for new templates (A4 portrait, 10 mm margins, Arial 13 px, .fr3)
    // are those of report::Template and report::DesignerWindow.

    // Q_Cari
    db::Field *Q_CariCARI_ID = nullptr,
              *Q_CariCARI_KODU = nullptr,
              *Q_CariCARI_ADI = nullptr,
              *Q_CariBORC = nullptr,
              *Q_CariALACAK = nullptr,
              *Q_CariBAKIYE = nullptr,
              *Q_CariAKTIFLIK = nullptr,
              *Q_CariTELEFON = nullptr,
              *Q_CariACIKLAMA = nullptr,
              *Q_CariTELEFON2 = nullptr,
              *Q_CariVERGI_DAIRESI = nullptr,
              *Q_CariVERGI_NO = nullptr,
              *Q_CariADRES = nullptr,
              *Q_CariADRES2 = nullptr,
              *Q_CariD_ACIKLAMA = nullptr,
              *Q_CariBT = nullptr;
    // Q_CariHareket
    db::Field *Q_CariHareketSN = nullptr,
              *Q_CariHareketCARI_ID = nullptr,
              *Q_CariHareketBORC = nullptr,
              *Q_CariHareketALACAK = nullptr,
              *Q_CariHareketTURU = nullptr,
              *Q_CariHareketTURU_ID = nullptr,
              *Q_CariHareketACIKLAMA = nullptr,
              *Q_CariHareketTARIH = nullptr,
              *Q_CariHareketE_KULLANICI_ID = nullptr,
              *Q_CariHareketD_KULLANICI_ID = nullptr,
              *Q_CariHareketS_KULLANICI_ID = nullptr,
              *Q_CariHareketE_KULLANICI_TARIH = nullptr,
              *Q_CariHareketD_KULLANICI_TARIH = nullptr,
              *Q_CariHareketS_KULLANICI_TARIH = nullptr,
              *Q_CariHareketAKTIFLIK = nullptr,
              *Q_CariHareketFIS_NO = nullptr,
              *Q_CariHareketISLEM_TIPI = nullptr;
    // Q_IslemTipi
    db::Field *Q_IslemTipiSN = nullptr,
              *Q_IslemTipiID = nullptr,
              *Q_IslemTipiISLEM_TIPI = nullptr,
              *Q_IslemTipiFIS_TIPI = nullptr;
    // w_CariHareket
    db::Field *w_CariHareketCARI_KODU = nullptr,
              *w_CariHareketCARI_ADI = nullptr,
              *w_CariHareketEKLEYEN = nullptr,
              *w_CariHareketSILEN = nullptr,
              *w_CariHareketSN = nullptr,
              *w_CariHareketCARI_ID = nullptr,
              *w_CariHareketBORC = nullptr,
              *w_CariHareketALACAK = nullptr,
              *w_CariHareketTURU = nullptr,
              *w_CariHareketTURU_ID = nullptr,
              *w_CariHareketACIKLAMA = nullptr,
              *w_CariHareketTARIH = nullptr,
              *w_CariHareketE_KULLANICI_ID = nullptr,
              *w_CariHareketD_KULLANICI_ID = nullptr,
              *w_CariHareketS_KULLANICI_ID = nullptr,
              *w_CariHareketE_KULLANICI_TARIH = nullptr,
              *w_CariHareketD_KULLANICI_TARIH = nullptr,
              *w_CariHareketS_KULLANICI_TARIH = nullptr,
              *w_CariHareketAKTIFLIK = nullptr,
              *w_CariHareketFIS_NO = nullptr,
              *w_CariHareketISLEM_TIPI = nullptr;
    // Ayar
    db::Field *AyarKULLANICI = nullptr,
              *AyarSIFRE = nullptr,
              *AyarCARIADI_CHAR = nullptr,
              *AyarCARI_ADI_FIND = nullptr,
              *AyarCARI_LISTE_H = nullptr,
              *AyarBENI_HATIRLA = nullptr;
    // Num
    db::Field *NumM_CARI_KODU = nullptr,
              *NumN_CARI_KODU = nullptr,
              *NumM_BORC_FISI = nullptr,
              *NumN_BORC_FISI = nullptr,
              *NumM_ALACAK_FISI = nullptr,
              *NumN_ALACAK_FISI = nullptr;
    // T_Kullanici
    db::Field *T_KullaniciID = nullptr,
              *T_KullaniciKULLANICI = nullptr,
              *T_KullaniciSIFRE = nullptr;

    // Connected in the constructor; all six ignore their DataSet argument.
    void Q_CariAfterOpen(db::Dataset *DataSet);
    void Q_CariAfterInsert(db::Dataset *DataSet);
    void Q_CariAfterEdit(db::Dataset *DataSet);
    void Q_CariHareketAfterInsert(db::Dataset *DataSet);
    void Q_CariHareketAfterEdit(db::Dataset *DataSet);
    void Q_CariHareketBeforePost(db::Dataset *DataSet);

private:
    // Declaration order matters. The transaction is built from m_connection.get(), so the
    // connection must come first, and members are destroyed in reverse, the transaction before the
    // connection.
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    // Owned here; the constructor gives Report their raw pointers.
    std::unique_ptr<DatasetReportSource> m_dataset1;
    std::unique_ptr<DatasetReportSource> m_dataset2;
};

// The single instance, made when the main window is first shown.
extern Tdm *dm;
