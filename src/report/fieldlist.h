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
    // The sources' fields, then the system variables, then variables a template may read
    // (Firma.Unvan), grouped by what comes before the dot.
    void setSources(const QList<DataSource *> &sources, const QStringList &variables = {});

signals:
    // dataset is empty for a system variable.
    void fieldChosen(const QString &dataset, const QString &field);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

}
