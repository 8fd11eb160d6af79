#pragma once

#include <QDialog>
#include <QPointer>

// "Program Hakkında": who made the program, its name, version, licence and support.
class TF_Help : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Help(QWidget *owner);

    // Caption and value texts, row by row, as shown.
    QList<QPair<QString, QString>> rows() const;
};

extern QPointer<TF_Help> F_Help;
