#pragma once

#include <QObject>

namespace db {

class Dataset;

// Connects views and editors, and a detail query, to one dataset.
class DataSource : public QObject
{
    Q_OBJECT

public:
    DataSource(Dataset *dataset, const QString &name, QObject *parent = nullptr)
        : QObject(parent)
        , m_dataset(dataset)
    {
        setObjectName(name);
    }

    Dataset *dataset() const { return m_dataset; }

private:
    Dataset *m_dataset;
};

}
