/*
 * Turns a Dataset into an editable query over SQL that it is given. The select and the insert,
 * modify, delete and refresh statements are each prepared on first use into their own slot through
 * statement(). Using a statement whose text is blank throws, so a query without, say, insert SQL
 * cannot insert. As a detail, it follows a master's dataset through signals: a scroll or key
 * change reopens it, and a refresh reopens it only when the master values for the select's
 * parameters have changed. Each parameter takes the master field of the same name, or else the
 * value given with setParam.
 */
#include "query.h"

#include "datasource.h"

#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

namespace db {

Query::Query(fb::Connection *connection, const QString &name, QObject *parent)
    : Dataset(connection, name, parent)
{
}

Query::~Query()
{
    // Before the statements go: a select still running elsewhere uses its statement.
    cancelOpening();
}

void Query::setSelectSql(const QString &sql)
{
    // The dataset is closed before the text changes, so it never stays open on the old select.
    close();
    m_selectSql = sql;
}

void Query::setGenerator(const QString &generator, const QString &keyField)
{
    m_generator = generator;
    m_keyField = keyField;
}

void Query::setMasterSource(DataSource *master)
{
    // Drops every connection from the previous master's dataset to this query, so an old master
    // can no longer reopen it.
    if (m_master)
        disconnect(m_master->dataset(), nullptr, this, nullptr);
    m_master = master;
    if (!master)
        return;
    Dataset *dataset = master->dataset();
    connect(dataset, &Dataset::afterScroll, this, &Query::masterChanged);
    connect(dataset, &Dataset::afterRefresh, this, &Query::masterRefreshed);
    connect(dataset, &Dataset::currentKeyChanged, this, &Query::masterChanged);
}

void Query::masterChanged()
{
    if (!isActive())
        return;
    checkBrowseMode();
    // Close, then open, so the detail shows the rows of the master's current row.
    close();
    open();
}

void Query::masterRefreshed()
{
    // Re-reading the master's row (after every voucher save) must not re-read all its details:
    // they are reloaded only when the row now stands for another master.
    if (isActive() && masterValues() == m_openedMasterValues)
        return;
    masterChanged();
}

QVariantList Query::masterValues() const
{
    // One entry per select parameter, in order. An entry is invalid when the master is inactive or
    // lacks that field. The list is empty before the select is prepared.
    QVariantList values;
    Dataset *master = m_master ? m_master->dataset() : nullptr;
    if (!master || !m_select)
        return values;
    for (const QString &name : m_select->parameterNames()) {
        const Field *masterField = master->isActive() ? master->findField(name) : nullptr;
        values.append(masterField ? masterField->value() : QVariant());
    }
    return values;
}

fb::Statement &Query::statement(std::unique_ptr<fb::Statement> &slot, const QString &sql, const char *what)
{
    if (sql.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("%1: %2 cümlesi tanımlı değil; bu kayıt değiştirilemez.")
                            .arg(objectName(), QString::fromLatin1(what)));
    return cachedStatement(slot, sql);
}

fb::Statement *Query::prepareSelect()
{
    fb::Statement &select = statement(m_select, m_selectSql, "SELECT");
    const QStringList &names = select.parameterNames();
    Dataset *master = m_master ? m_master->dataset() : nullptr;
    for (int i = 0; i < names.size(); ++i) {
        const Field *masterField = master && master->isActive() ? master->findField(names.at(i)) : nullptr;
        // A master field of the same name takes precedence over a setParam value.
        select.setParameter(i, masterField ? masterField->value() : m_params.value(names.at(i)));
    }
    // Remembered so that masterRefreshed can tell whether the master now stands for another row.
    m_openedMasterValues = masterValues();
    return &select;
}

void Query::prepareNewRowForPost(Row &)
{
    if (m_generator.isEmpty())
        return;
    Field *key = fieldByName(m_keyField);
    // A key that was already given is kept. Only a null key draws the generator's next value.
    if (key->isNull())
        key->setValue(connection()->nextGeneratorValue(m_generator));
}

void Query::applyInsert(Row &row)
{
    fb::Statement &insert = statement(m_insert, m_insertSql, "INSERT");
    bindRow(insert, row, nullptr);
    insert.execute();
}

void Query::applyUpdate(const Row &oldRow, Row &row)
{
    fb::Statement &modify = statement(m_modify, m_modifySql, "UPDATE");
    // The old row is passed too, so the statement can find the row by the values it was read with.
    bindRow(modify, row, &oldRow);
    modify.execute();
}

void Query::applyDelete(const Row &row)
{
    fb::Statement &remove = statement(m_delete, m_deleteSql, "DELETE");
    // A deleted row has no separate old state, so the row is passed as both.
    bindRow(remove, row, &row);
    remove.execute();
}

bool Query::rereadRow(Row &row)
{
    // Without refresh SQL the row is left as posted and reported as reread.
    if (m_refreshSql.trimmed().isEmpty())
        return true;
    return reread(statement(m_refresh, m_refreshSql, "REFRESH"), row);
}

}
