#pragma once

#include "dataset.h"

#include <memory>

namespace db {

// A whole table. Its rows have no key of their own, so each is written back through the
// server's row address (RDB$DB_KEY), read with it.
class Table : public Dataset
{
    Q_OBJECT

public:
    Table(fb::Connection *connection, const QString &name, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_tableName; }

protected:
    fb::Statement *prepareSelect() override;
    void applyInsert(Row &row) override;
    void applyUpdate(const Row &oldRow, Row &row) override;
    void applyDelete(const Row &row) override;
    bool rereadRow(Row &row) override;

private:
    QStringList columns() const;

    QString m_tableName;
    std::unique_ptr<fb::Statement> m_select;
    std::unique_ptr<fb::Statement> m_insert;
    std::unique_ptr<fb::Statement> m_modify;
    std::unique_ptr<fb::Statement> m_delete;
    std::unique_ptr<fb::Statement> m_refresh;
};

}
