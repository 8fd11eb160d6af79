/*
 * Puts the program in its state just after login, on a fresh book in a temporary folder, and lets
 * tests reach that book directly. The constructor makes that folder the application folder, then
 * builds the global data module, connects it, starts its transaction and opens three datasets. The
 * destructor deletes the data module first. Each helper uses its own connection, runs one
 * statement and commits it.
 */
#include "appfixture.h"

#include "testdb.h"

#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <ui/appfolder.h>
#include <ui/modal.h>

namespace testing {

AppFixture::AppFixture()
    : m_db(freshDatabase(m_dir.path()))
    , m_dialogs(std::make_unique<ScriptedDialogs>())
{
    ResetProgramState();
    ui::clearModalHandlers();
    ui::setAppFolder(m_dir.path());
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(m_db);
    dm->IBDatabase->connect();
    dm->IBTransaction->start();
    dm->Ayar->open();
    dm->T_Kullanici->open();
    dm->Num->open();
    // Matches the E_KULLANICI_ID of 1 that addVoucher writes.
    CurrentUserId = QStringLiteral("1");
}

AppFixture::~AppFixture()
{
    delete dm;
    ui::setAppFolder({});
    ui::clearModalHandlers();
}

void AppFixture::exec(const QString &sql) const
{
    fb::Connection other;
    other.setDatabaseName(m_db);
    fb::Statement statement(&other, sql);
    statement.execute();
    other.commitRetaining();
}

QVariant AppFixture::scalar(const QString &sql) const
{
    fb::Connection other;
    other.setDatabaseName(m_db);
    fb::Statement statement(&other, sql);
    statement.open();
    // An empty result gives the text "<no row>", not a null value, so it is not taken for a NULL
    // column.
    return statement.fetch() ? statement.value(0) : QVariant(QStringLiteral("<no row>"));
}

int AppFixture::addAccount(const QString &code, const QString &name) const
{
    fb::Connection other;
    other.setDatabaseName(m_db);
    fb::Statement insert(&other, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) "
                                                "VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :K, :A) RETURNING CARI_ID"));
    insert.setParameter(QStringLiteral("K"), code);
    insert.setParameter(QStringLiteral("A"), name);
    insert.execute();
    // RETURNING hands back the number the generator gave the new row.
    const int id = insert.value(0).toInt();
    other.commitRetaining();
    return id;
}

int AppFixture::addVoucher(int account, double debit, double credit, const QString &date) const
{
    fb::Connection other;
    other.setDatabaseName(m_db);
    fb::Statement insert(&other, QStringLiteral(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, TARIH, E_KULLANICI_ID) "
        "VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), :C, :B, :A, :T, :D, 1) RETURNING SN"));
    insert.setParameter(QStringLiteral("C"), account);
    // Only a positive side is stored and the other stays NULL; the type is 1 for a debit, else 2.
    // For example, addVoucher(id, 0, 50) writes BORC NULL, ALACAK 50, TURU_ID 2.
    insert.setParameter(QStringLiteral("B"), debit > 0 ? QVariant(debit) : QVariant());
    insert.setParameter(QStringLiteral("A"), credit > 0 ? QVariant(credit) : QVariant());
    insert.setParameter(QStringLiteral("T"), debit > 0 ? 1 : 2);
    insert.setParameter(QStringLiteral("D"), date);
    insert.execute();
    const int sn = insert.value(0).toInt();
    other.commitRetaining();
    return sn;
}

}
