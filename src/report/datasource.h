#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// A named source of rows for templates ("ds_1", "ds_2"). The engine reads rows by number and
// never moves the source's current row.
class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual QString name() const = 0;
    // False while nothing is bound to it: it then has no fields and no rows.
    virtual bool isBound() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Opens the bound data when it is closed.
    virtual void open() = 0;
    virtual int currentRow() const = 0;
    virtual int rowCount() = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
    // The value as the data itself shows it (its own display format).
    virtual QString displayText(int row, const QString &field) const = 0;
};

}
