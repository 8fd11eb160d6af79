#pragma once

#include "dataset.h"

#include <QVariantMap>

#include <memory>

namespace db {

class DataSource;

// An editable query: a select, and the insert, modify, delete and refresh statements that write
// a row back by its key. Without those statements it is read-only.
class Query : public Dataset
{
    Q_OBJECT

public:
    Query(fb::Connection *connection, const QString &name, QObject *parent = nullptr);
    ~Query() override;

    QString selectSql() const { return m_selectSql; }
    // Replacing the statement closes the dataset, as a changed query cannot stay open.
    void setSelectSql(const QString &sql);
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setModifySql(const QString &sql) { m_modifySql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    QString insertSql() const { return m_insertSql; }
    QString modifySql() const { return m_modifySql; }
    QString deleteSql() const { return m_deleteSql; }
    QString refreshSql() const { return m_refreshSql; }

    // The key field is drawn from the generator when a new row is posted without one.
    void setGenerator(const QString &generator, const QString &keyField);
    // A parameter of the select that the master does not supply.
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name.toUpper(), value); }

    // The detail reopens whenever the master moves, is refreshed or reloaded.
    void setMasterSource(DataSource *master);
    DataSource *masterSource() const { return m_master; }

protected:
    fb::Statement *prepareSelect() override;
    void applyInsert(Row &row) override;
    void applyUpdate(const Row &oldRow, Row &row) override;
    void applyDelete(const Row &row) override;
    bool rereadRow(Row &row) override;
    void prepareNewRowForPost(Row &row) override;
    QString keyFieldName() const override { return m_keyField; }

private:
    fb::Statement &statement(std::unique_ptr<fb::Statement> &slot, const QString &sql, const char *what);
    void masterChanged();
    void masterRefreshed();
    // The master's values of the select's parameters, as they stand now.
    QVariantList masterValues() const;

    QString m_selectSql;
    QString m_insertSql;
    QString m_modifySql;
    QString m_deleteSql;
    QString m_refreshSql;
    QString m_generator;
    QString m_keyField;
    QVariantMap m_params;
    DataSource *m_master = nullptr;
    QVariantList m_openedMasterValues;
    std::unique_ptr<fb::Statement> m_select;
    std::unique_ptr<fb::Statement> m_insert;
    std::unique_ptr<fb::Statement> m_modify;
    std::unique_ptr<fb::Statement> m_delete;
    std::unique_ptr<fb::Statement> m_refresh;
};

}
