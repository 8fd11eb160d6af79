#pragma once

#include <report/datasource.h>

#include <QPointer>

namespace db {
class Dataset;
class Field;
}

// Puts a dataset of the program in front of the report engine under a template name. The
// engine reads rows by number; the dataset's current row stays where the user left it.
class DatasetReportSource : public report::DataSource
{
public:
    explicit DatasetReportSource(const QString &name);

    // The binding stays until the next one.
    void setDataSet(db::Dataset *dataset);
    db::Dataset *dataSet() const { return m_dataset; }
    // Off for a query that failed to open: the report then shows it without rows.
    void setOpenOnDemand(bool open) { m_openOnDemand = open; }

    QString name() const override { return m_name; }
    bool isBound() const override { return !m_dataset.isNull(); }
    QStringList fieldNames() const override;
    void open() override;
    int currentRow() const override;
    int rowCount() override;
    QVariant value(int row, const QString &field) const override;
    QString displayText(int row, const QString &field) const override;

private:
    const db::Field *field(const QString &name) const;

    QString m_name;
    QPointer<db::Dataset> m_dataset;
    bool m_openOnDemand = true;
};
