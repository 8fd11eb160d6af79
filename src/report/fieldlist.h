#pragma once

#include <QTreeWidget>

namespace report {

class DataSource;

// The designer's list of fields: each data source's, then the system variables. A field is
// dragged onto a band or double-clicked.
class FieldList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FieldList(QWidget *parent = nullptr);
    void setSources(const QList<DataSource *> &sources);

signals:
    // dataset is empty for a system variable.
    void fieldChosen(const QString &dataset, const QString &field);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

}
