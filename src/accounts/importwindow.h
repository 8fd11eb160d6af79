#pragma once

#include <import/accounts.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "İçe Aktar": accounts and their opening balances from a spreadsheet. The file, then each of our
// fields' column (guessed from the headings, or as chosen last time), a preview of the first rows
// as they will be stored, a check of every row, and the import in one transaction.
class TF_IceAktar : public QDialog
{
    Q_OBJECT

public:
    explicit TF_IceAktar(QWidget *owner);

    // Reads the file's headings and first rows; chooseClick asks for it first.
    void openFile(const QString &path);
    void chooseClick();
    void checkClick();
    void importClick();
    void saveRefusedClick();

    QLineEdit *file;
    QPushButton *chooseButton;
    QComboBox *sheet;
    QComboBox *separator;
    QComboBox *encoding;
    // Accounts with their opening balances, or vouchers into existing accounts.
    QComboBox *mode;
    QList<QComboBox *> columns;         // in kTargets' order
    QList<QComboBox *> voucherColumns;  // in kVoucherKeys' order
    QDateEdit *openingDate;
    QLineEdit *openingType;
    QComboBox *existing;
    QCheckBox *cutLong;
    QTableWidget *preview;
    QLabel *status;
    QPushButton *checkButton;
    QPushButton *importButton;
    QPushButton *saveRefusedButton;
    QPushButton *closeButton;

    // What the last check or import said; the accounts list reloads when rows were written.
    const import::ImportResult &lastResult() const { return m_result; }

private:
    import::CsvOptions csvOptions() const;
    import::ImportOptions importOptions() const;
    std::unique_ptr<import::SheetReader> reader() const;
    void refreshPreview();
    void rememberColumns() const;
    // Runs the import (or the check) with a progress window; false when cancelled.
    bool run(import::ImportOptions options);

    bool vouchers() const;
    // The field boxes of the chosen mode, and the keys they are remembered by.
    QList<QComboBox *> fieldBoxes() const;
    QStringList fieldKeys() const;
    std::vector<int> chosenColumns() const;

    QWidget *m_accountFields;
    QWidget *m_voucherFields;
    QWidget *m_accountOptions;
    import::Headings m_headings;
    import::ImportResult m_result;
    bool m_loading = false;
};
