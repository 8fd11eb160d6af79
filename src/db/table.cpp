/*
 * Writes a whole table back without a key of its own, building every statement from the table name
 * and the columns of the current layout. The select reads RDB$DB_KEY under the kRowAddress alias
 * alongside T.*, and later statements find a row by that address. Each statement is built once
 * into its own slot by cachedStatement. Insert copies the new row's address back into the row.
 * Update throws when no row matched, and refresh rereads the one row at its address.
 */
#include "table.h"

#include <fb/error.h>
#include <fb/statement.h>

namespace db {
namespace {

const QString kRowAddress = QStringLiteral("VELKORA_DBKEY");

}

Table::Table(fb::Connection *connection, const QString &name, const QString &tableName, QObject *parent)
    : Dataset(connection, name, parent)
    , m_tableName(tableName)
{
}

Table::~Table()
{
    // Before the statements go: a select still running elsewhere uses its statement.
    cancelOpening();
}

QStringList Table::columns() const
{
    QStringList names;
    // The row-address column is left out, so insert and update never assign it.
    for (int i = 0; i < layout().count(); ++i) {
        if (layout().column(i).name != kRowAddress)
            names.append(layout().column(i).name);
    }
    return names;
}

fb::Statement *Table::prepareSelect()
{
    return &cachedStatement(m_select, QStringLiteral("SELECT T.RDB$DB_KEY AS %1, T.* FROM %2 T").arg(kRowAddress, m_tableName));
}

void Table::applyInsert(Row &row)
{
    const QStringList names = columns();
    // With columns A and B this becomes "INSERT INTO T (A, B) VALUES (:A, :B) RETURNING RDB$DB_KEY
    // AS …". The column list is fixed on the first insert.
    fb::Statement &insert = cachedStatement(m_insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3) RETURNING RDB$DB_KEY AS %4")
                      .arg(m_tableName, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :")), kRowAddress));
    bindRow(insert, row, nullptr);
    insert.execute();
    // The address returned by RETURNING goes into the row, so a later update or delete of the new
    // row can find it.
    copyOutput(insert, row);
}

void Table::applyUpdate(const Row &oldRow, Row &row)
{
    QStringList assignments;
    for (const QString &name : columns())
        assignments.append(QStringLiteral("%1 = :%1").arg(name));
    // The row is found by the address it was read with, taken from the old row under the OLD_
    // prefix.
    fb::Statement &modify = cachedStatement(m_modify, QStringLiteral("UPDATE %1 SET %2 WHERE RDB$DB_KEY = :OLD_%3")
                                                    .arg(m_tableName, assignments.join(QStringLiteral(", ")), kRowAddress));
    bindRow(modify, row, &oldRow);
    modify.execute();
    // Zero affected rows means no row stands at that address any more, so the save is refused
    // rather than silently lost.
    if (modify.affectedRows() == 0)
        throw fb::Error(QStringLiteral("%1 tablosundaki kayıt başka bir kullanıcı tarafından silinmiş.").arg(m_tableName));
}

void Table::applyDelete(const Row &row)
{
    fb::Statement &remove =
        cachedStatement(m_delete, QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = :%2").arg(m_tableName, kRowAddress));
    // No old row is passed here, so the key parameter has no OLD_ prefix.
    bindRow(remove, row, nullptr);
    remove.execute();
}

bool Table::rereadRow(Row &row)
{
    // The same select as prepareSelect, narrowed to one address, so the reread row has the same
    // columns.
    return reread(cachedStatement(m_refresh, QStringLiteral("SELECT T.RDB$DB_KEY AS %1, T.* FROM %2 T WHERE T.RDB$DB_KEY = :%1")
                                           .arg(kRowAddress, m_tableName)),
                  row);
}

}
