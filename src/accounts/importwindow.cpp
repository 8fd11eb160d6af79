/*
 * Brings rows from an .xlsx or CSV file into the ledger, either as accounts with opening balances
 * or as vouchers for existing accounts, depending on the mode box. Opening a file reads its
 * heading row and fills each field's column box with the headings. Each box then picks the
 * remembered heading, else the guess. Any change of file, sheet, separator, encoding or mode
 * rereads the file; any change of a column box or of cutting only redraws the preview. Checking
 * and importing both go through run, which hands fresh readers and the options built from the
 * widgets to the import functions and keeps their counts in m_result. Import always checks first,
 * asks what to do with refused rows, then writes; m_loading keeps the boxes' own signals quiet
 * while openFile refills them.
 */
#include "importwindow.h"

#include <data/u_dm.h>
#include <import/vouchers.h>
#include <db/field.h>
#include <db/query.h>
#include <fb/connection.h>
#include <ui/appfolder.h>
#include <ui/dialogs.h>
#include <ui/error.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/look.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column choices are remembered per field key in this INI file under the application folder.
QString settingsFile()
{
    return ui::appFolder() + QStringLiteral("/ini/IceAktar.ini");
}

}

TF_IceAktar::TF_IceAktar(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_IceAktar"));
    setWindowTitle(QStringLiteral("Carileri İçe Aktar"));
    resize(1100, 720);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    file = new QLineEdit(this);
    file->setReadOnly(true);
    file->setPlaceholderText(QStringLiteral("Excel (.xlsx) ya da CSV dosyası"));
    chooseButton = new QPushButton(QStringLiteral("Dosya Seç…"), this);
    sheet = new QComboBox(this);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setVisible(false);  // a workbook's sheets, once one is chosen
    separator = new QComboBox(this);
    separator->setObjectName(QStringLiteral("separator"));
    // csvOptions turns this index into a character: 0 leaves the separator to the reader, 1 to 3
    // pick ';', ',' and tab.
    separator->addItems({QStringLiteral("Ayırıcı: kendisi bulsun"), QStringLiteral("Noktalı virgül (;)"), QStringLiteral("Virgül (,)"),
                         QStringLiteral("Sekme")});
    encoding = new QComboBox(this);
    encoding->setObjectName(QStringLiteral("encoding"));
    // Index 0 leaves detection to the reader, 1 forces UTF-8, 2 forces Windows-1254; see
    // csvOptions.
    encoding->addItems({QStringLiteral("Kodlama: kendisi bulsun"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1254 (Türkçe)")});
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Dosya"), this));
    fileRow->addWidget(file, 1);
    fileRow->addWidget(chooseButton);
    fileRow->addWidget(sheet);
    fileRow->addWidget(separator);
    fileRow->addWidget(encoding);

    mode = new QComboBox(this);
    mode->setObjectName(QStringLiteral("mode"));
    // Index 1 means vouchers; vouchers() tests exactly that.
    mode->addItems({QStringLiteral("Cariler (açılış bakiyeleriyle)"), QStringLiteral("Fişler (var olan carilere)")});
    fileRow->insertWidget(0, mode);

    // Each of our fields takes one of the file's columns, or none.
    const auto fieldGrid = [this](QWidget *owner, const QList<std::pair<QString, QString>> &fields, QList<QComboBox *> &boxes,
                                  const QString &prefix) {
        auto *grid = new QGridLayout(owner);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < fields.size(); ++i) {
            auto *box = new QComboBox(owner);
            // The object name, prefix plus key, is also the key this box's choice is remembered by
            // (see fieldKeys and rememberColumns).
            box->setObjectName(prefix + fields.at(i).first);
            box->setMinimumWidth(180);
            boxes.append(box);
            // Four fields per grid row, each a label and then its box: field 5 lands in row 1,
            // label in column 2 and box in column 3.
            grid->addWidget(new QLabel(fields.at(i).second, owner), i / 4, (i % 4) * 2);
            grid->addWidget(box, i / 4, (i % 4) * 2 + 1);
        }
    };
    QList<std::pair<QString, QString>> accountFields, voucherFields;
    for (const import::TargetInfo &target : import::kTargets)
        accountFields.append({QString::fromLatin1(target.key), QString::fromUtf8(target.caption)});
    for (int i = 0; i < import::kVoucherFields; ++i)
        voucherFields.append({QString::fromLatin1(import::kVoucherKeys[i]), QString::fromUtf8(import::kVoucherCaptions[i])});
    m_accountFields = new QWidget(this);
    m_voucherFields = new QWidget(this);
    // Account boxes follow kTargets' order and voucher boxes kVoucherKeys' order; chosenColumns,
    // importOptions and the preview captions index them by that order.
    fieldGrid(m_accountFields, accountFields, columns, QString());
    fieldGrid(m_voucherFields, voucherFields, voucherColumns, QStringLiteral("fis_"));
    // Account mode is shown first, matching mode's index 0.
    m_voucherFields->hide();

    openingDate = new QDateEdit(QDate::currentDate(), this);
    openingDate->setObjectName(QStringLiteral("openingDate"));
    openingDate->setCalendarPopup(true);
    openingDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Default type for the opening-balance vouchers; importOptions falls back to it when the box
    // is left blank.
    openingType = new QLineEdit(QStringLiteral("DEVİR"), this);
    openingType->setObjectName(QStringLiteral("openingType"));
    openingType->setMaxLength(40);
    existing = new QComboBox(this);
    existing->setObjectName(QStringLiteral("existing"));
    // Items are in the order of ImportOptions::Existing, which importOptions casts the index to,
    // so both must keep reject, skip, update.
    existing->addItems({QStringLiteral("Defterde olan kod: reddet"), QStringLiteral("Defterde olan kod: atla"),
                        QStringLiteral("Defterde olan kod: güncelle")});
    cutLong = new QCheckBox(QStringLiteral("Sütununa sığmayanı kes"), this);
    cutLong->setObjectName(QStringLiteral("cutLong"));
    m_accountOptions = new QWidget(this);
    auto *accountOptions = new QHBoxLayout(m_accountOptions);
    accountOptions->setContentsMargins(0, 0, 0, 0);
    accountOptions->addWidget(new QLabel(QStringLiteral("Açılış bakiyesi tarihi"), this));
    accountOptions->addWidget(openingDate);
    accountOptions->addWidget(new QLabel(QStringLiteral("Fiş tipi"), this));
    accountOptions->addWidget(openingType);
    accountOptions->addWidget(existing);
    auto *options = new QHBoxLayout;
    options->addWidget(m_accountOptions);
    // cutLong sits outside m_accountOptions, so it stays visible and applies in both modes.
    options->addWidget(cutLong);
    options->addStretch(1);

    preview = new QTableWidget(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->verticalHeader()->hide();
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);

    checkButton = new QPushButton(QStringLiteral("Kontrol Et"), this);
    importButton = new QPushButton(QStringLiteral("Aktar"), this);
    saveRefusedButton = new QPushButton(QStringLiteral("Reddedilenleri Kaydet"), this);
    closeButton = new QPushButton(QStringLiteral("Kapat"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {checkButton, importButton, saveRefusedButton, closeButton}) {
        // With no auto-default, Enter in a field does not press Kontrol Et or Aktar.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(QStringLiteral("<b>Sütunlar</b> (başlıklardan tahmin edildi; değiştirilebilir)"), this));
    layout->addWidget(m_accountFields);
    layout->addWidget(m_voucherFields);
    layout->addLayout(options);
    layout->addWidget(new QLabel(QStringLiteral("<b>Önizleme</b>: ilk satırlar kaydedilecekleri gibi"), this));
    layout->addWidget(preview, 1);
    layout->addWidget(status);
    layout->addLayout(buttons);

    // Nothing can be checked, imported or saved before a file with a heading row has been opened.
    for (QPushButton *button : {checkButton, importButton, saveRefusedButton})
        button->setEnabled(false);
    connect(chooseButton, &QPushButton::clicked, this, ui::handler(this, &TF_IceAktar::chooseClick));
    connect(checkButton, &QPushButton::clicked, this, ui::handler(this, &TF_IceAktar::checkClick));
    connect(importButton, &QPushButton::clicked, this, ui::handler(this, &TF_IceAktar::importClick));
    connect(saveRefusedButton, &QPushButton::clicked, this, ui::handler(this, &TF_IceAktar::saveRefusedClick));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Rereads the current file when reader settings change, except while openFile itself is
    // refilling the boxes or before any file is chosen.
    const auto reread = [this] {
        if (!m_loading && !file->text().isEmpty())
            ui::guarded(this, [this] { openFile(file->text()); });
    };
    for (QComboBox *box : {sheet, separator, encoding})
        connect(box, &QComboBox::currentIndexChanged, this, reread);
    // Switching mode swaps the field grid and hides or shows the account-only options, then
    // rereads so the new mode's boxes get headings and guesses.
    connect(mode, &QComboBox::currentIndexChanged, this, [this, reread] {
        m_accountFields->setVisible(!vouchers());
        m_accountOptions->setVisible(!vouchers());
        m_voucherFields->setVisible(vouchers());
        setWindowTitle(vouchers() ? QStringLiteral("Fişleri İçe Aktar") : QStringLiteral("Carileri İçe Aktar"));
        reread();
    });
    // Column or cutting changes only redraw the preview; the headings already read stay as they
    // are.
    const auto follow = [this] {
        if (!m_loading)
            ui::guarded(this, [this] { refreshPreview(); });
    };
    for (QComboBox *box : columns + voucherColumns)
        connect(box, &QComboBox::currentIndexChanged, this, follow);
    connect(cutLong, &QCheckBox::toggled, this, follow);
}

void TF_IceAktar::chooseClick()
{
    const auto path = ui::dialogs().fileName(this, false, QStringLiteral("İçe aktarılacak dosya"), QString(),
                                             QStringLiteral("Tablolar (*.xlsx *.csv *.txt);;Tüm dosyalar (*)"));
    if (path) {
        // The sheet list is emptied with signals blocked so the old file is not reread, and so
        // that openFile fills in the new workbook's sheet names.
        sheet->blockSignals(true);
        sheet->clear();
        sheet->blockSignals(false);
        openFile(*path);
    }
}

import::CsvOptions TF_IceAktar::csvOptions() const
{
    import::CsvOptions options;
    // The index picks one character of this string: 0 gives the null character, left for the
    // reader to detect, 1 gives ';', 2 gives ',' and 3 gives a tab.
    options.separator = "\0;,\t"[separator->currentIndex()];
    options.encoding = encoding->currentIndex() == 1   ? import::CsvOptions::Encoding::Utf8
                       : encoding->currentIndex() == 2 ? import::CsvOptions::Encoding::Windows1254
                                                       : import::CsvOptions::Encoding::Detect;
    return options;
}

std::unique_ptr<import::SheetReader> TF_IceAktar::reader() const
{
    // Each call opens a new reader at the file's start with the current CSV settings and sheet
    // name; the sheet name is empty for CSV files.
    return import::openSheet(file->text(), csvOptions(), sheet->currentText());
}

void TF_IceAktar::openFile(const QString &path)
{
    // While m_loading is set, the box signals fired by clearing and refilling below neither reread
    // nor redraw; the guard clears it even if reading throws.
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    file->setText(path);
    const bool xlsx = QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    sheet->setVisible(xlsx);
    separator->setVisible(!xlsx);
    encoding->setVisible(!xlsx);
    // Sheet names are added only to an empty list, so a reread caused by choosing another sheet
    // keeps both the list and the choice.
    if (xlsx && sheet->count() == 0)
        sheet->addItems(import::xlsxSheetNames(path));
    // A heading row of 0 means the file has no row to read; the buttons, status and preview below
    // depend on it.
    m_headings = import::findHeadingRow(*reader());
    // Each field: the column with the heading chosen last time, else the guess, else none.
    QSettings remembered(settingsFile(), QSettings::IniFormat);
    const QList<QComboBox *> boxes = fieldBoxes();
    const QStringList keys = fieldKeys();
    // One entry per field box, -1 for none. It is replaced by the voucher guess when that found
    // anything, or by the accounts guess when there is one.
    std::vector<int> guessed(size_t(boxes.size()), -1);
    if (vouchers()) {
        if (const std::vector<int> found = import::guessVoucherColumns(m_headings.cells); !found.empty())
            guessed = found;
    } else if (m_headings.guessed) {
        guessed.assign(m_headings.guessed->begin(), m_headings.guessed->end());
    }
    for (int i = 0; i < boxes.size(); ++i) {
        QComboBox *box = boxes.at(i);
        box->clear();
        // Item data is the column index, -1 for none, so findData below and chosenColumns read the
        // choice back as a number.
        box->addItem(QStringLiteral("(yok)"), -1);
        for (int c = 0; c < m_headings.cells.size(); ++c)
            box->addItem(import::headingLabel(m_headings.cells, c), c);
        int chosen = guessed[size_t(i)];
        // "-": the user chose none; a heading this file lacks leaves the guess.
        const QString heading = remembered.value(keys.at(i)).toString();
        if (heading == QLatin1String("-"))
            chosen = -1;
        // Remembered headings are compared in normalized form; if several columns match, the last
        // one wins.
        for (int c = 0; !heading.isEmpty() && c < m_headings.cells.size(); ++c)
            if (import::normalizedHeading(m_headings.cells.at(c).toString()) == heading)
                chosen = c;
        box->setCurrentIndex(box->findData(chosen));
    }
    for (QPushButton *button : {checkButton, importButton})
        button->setEnabled(m_headings.row > 0);
    // A new file drops the last result, so the refused rows of an earlier file can no longer be
    // saved.
    saveRefusedButton->setEnabled(false);
    m_result = {};
    status->setText(m_headings.row > 0 ? QStringLiteral("Başlıklar %1. satırda.").arg(m_headings.row)
                                       : QStringLiteral("Dosyada okunacak satır yok."));
    m_loading = false;
    refreshPreview();
}

bool TF_IceAktar::vouchers() const
{
    return mode->currentIndex() == 1;
}

QList<QComboBox *> TF_IceAktar::fieldBoxes() const
{
    return vouchers() ? voucherColumns : columns;
}

QStringList TF_IceAktar::fieldKeys() const
{
    QStringList keys;
    for (QComboBox *box : fieldBoxes())
        keys << box->objectName();
    return keys;
}

std::vector<int> TF_IceAktar::chosenColumns() const
{
    std::vector<int> chosen;
    for (QComboBox *box : fieldBoxes())
        chosen.push_back(box->currentData().toInt());
    return chosen;
}

import::ImportOptions TF_IceAktar::importOptions() const
{
    import::ImportOptions options;
    const std::vector<int> chosen = chosenColumns();
    if (vouchers()) {
        options.voucherColumns = chosen;
    } else {
        import::Mapping mapping;
        // chosen has one entry per kTargets field, in that order, and the mapping takes them in
        // the same order.
        std::copy(chosen.begin(), chosen.end(), mapping.begin());
        options.mapping = mapping;
    }
    options.headingRow = m_headings.row;
    options.cutLong = cutLong->isChecked();
    options.existing = import::ImportOptions::Existing(existing->currentIndex());
    options.openingDate = openingDate->date();
    // A blank or spaces-only type falls back to DEVİR.
    options.openingType = openingType->text().trimmed().isEmpty() ? QStringLiteral("DEVİR") : openingType->text().trimmed();
    return options;
}

void TF_IceAktar::refreshPreview()
{
    preview->clear();
    // Without a heading row the table stays empty.
    if (m_headings.row == 0)
        return;
    const import::ImportOptions options = importOptions();
    const std::vector<int> chosen = chosenColumns();
    // At most 10 rows are run through the same options the import uses, so each row shows its
    // stored text and, if any, its refusal reason.
    const QList<import::PreviewRow> rows = vouchers() ? import::previewVouchers(*reader(), chosen, options, 10)
                                                      : import::previewRows(*reader(), *options.mapping, options, 10);
    QStringList headings {QStringLiteral("Satır")};
    QList<int> shown;
    const QList<QComboBox *> boxes = fieldBoxes();
    // Only fields with a column get a table column, and shown keeps their field index. With chosen
    // {2, -1, 0} the columns are Satır, field 0, field 2 and Durum, and row.text is read at 0 and
    // 2.
    for (int i = 0; i < int(chosen.size()); ++i) {
        if (chosen[size_t(i)] >= 0) {
            shown << i;
            headings << (vouchers() ? QString::fromUtf8(import::kVoucherCaptions[i]) : QString::fromUtf8(import::kTargets[i].caption));
        }
    }
    headings << QStringLiteral("Durum");
    preview->setColumnCount(int(headings.size()));
    preview->setHorizontalHeaderLabels(headings);
    preview->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const import::PreviewRow &row = rows.at(r);
        preview->setItem(r, 0, new QTableWidgetItem(QString::number(row.row)));
        for (int c = 0; c < shown.size(); ++c)
            preview->setItem(r, c + 1, new QTableWidgetItem(row.text.value(shown.at(c))));
        auto *state = new QTableWidgetItem(row.refused.isEmpty() ? QStringLiteral("Uygun") : row.refused);
        if (!row.refused.isEmpty())
            state->setForeground(Qt::darkRed);
        preview->setItem(r, int(headings.size()) - 1, state);
    }
    preview->resizeColumnsToContents();
}

void TF_IceAktar::rememberColumns() const
{
    QSettings remembered(settingsFile(), QSettings::IniFormat);
    const QList<QComboBox *> boxes = fieldBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        const int column = boxes.at(i)->currentData().toInt();
        // Stores the chosen column's normalized heading, or "-" for none, under the box's object
        // name; openFile reads these back.
        remembered.setValue(boxes.at(i)->objectName(),
                            column >= 0 && column < m_headings.cells.size() ? import::normalizedHeading(m_headings.cells.at(column).toString())
                                                                            : QStringLiteral("-"));
    }
}

bool TF_IceAktar::run(import::ImportOptions options)
{
    // A 0-to-0 range shows a busy bar, and the window appears only after half a second.
    QProgressDialog progress(QStringLiteral("Aktarılıyor…"), QStringLiteral("İptal"), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    bool cancelled = false;
    // Vouchers are imported in one call with no progress or cancel, so this path always returns
    // true; its counts are copied into m_result field by field.
    if (vouchers()) {
        const import::VoucherResult result = import::importVouchers(*dm->IBDatabase, *reader(), options);
        m_result = {};
        m_result.added = result.added;
        m_result.debit = result.debit;
        m_result.credit = result.credit;
        m_result.refused = result.refused;
        m_result.cut = result.cut;
        m_result.written = result.written;
        return true;
    }
    // Two separate readers, each starting at the file's beginning, for importAccounts' two reader
    // arguments.
    const auto first = reader();
    const auto second = reader();
    // The callback gets the number of rows done so far. It processes events so the window repaints
    // and Cancel can be pressed, and returns false to stop once Cancel is pressed.
    m_result = import::importAccounts(*dm->IBDatabase, *first, *second, options, [&](int done) {
        progress.setLabelText(QStringLiteral("Aktarılıyor… %1 satır").arg(done));
        QCoreApplication::processEvents();
        cancelled = progress.wasCanceled();
        return !cancelled;
    });
    return !cancelled;
}

void TF_IceAktar::checkClick()
{
    import::ImportOptions options = importOptions();
    options.checkOnly = true;
    run(options);
    saveRefusedButton->setEnabled(!m_result.refused.isEmpty());
    QStringList lines;
    // The status shows at most the first 8 refused rows; the full list is what saveRefusedClick
    // writes.
    for (const import::RowNote &note : m_result.refused.mid(0, 8))
        lines << QStringLiteral("%1. satır: %2").arg(note.row).arg(note.text);
    status->setText(m_result.refused.isEmpty()
                        ? QStringLiteral("Bütün satırlar uygun.")
                        : QStringLiteral("%1 satır reddedilecek:\n").arg(m_result.refused.size()) + lines.join(u'\n'));
}

void TF_IceAktar::importClick()
{
    import::ImportOptions options = importOptions();
    // The import always checks first, so refused rows are known before anything is written.
    options.checkOnly = true;
    run(options);
    if (!m_result.refused.isEmpty()) {
        saveRefusedButton->setEnabled(true);
        const int answer = ui::dialogs().choice(
            this,
            QStringLiteral("%1 satır reddedildi (ilki %2. satır: %3).\n\nGeri kalan satırlar aktarılsın mı, yoksa hiçbir şey "
                           "yazılmasın mı?").arg(m_result.refused.size()).arg(m_result.refused.first().row).arg(m_result.refused.first().text),
            {QStringLiteral("İyi satırları aktar"), QStringLiteral("Vazgeç")});
        // 0 is the first choice; Vazgeç, or any other answer, writes nothing.
        if (answer != 0) {
            status->setText(QStringLiteral("Hiçbir şey yazılmadı."));
            return;
        }
        // The writing run is told to skip the rows the check refused.
        options.skipRefused = true;
    }
    // Column choices are remembered only when the import goes ahead.
    rememberColumns();
    options.checkOnly = false;
    // run replaces m_result, so the check's refused list is kept here and put back afterwards for
    // the status and for saving.
    const QList<import::RowNote> refused = m_result.refused;
    if (!run(options)) {
        status->setText(QStringLiteral("İptal edildi; hiçbir şey yazılmadı."));
        return;
    }
    m_result.refused = refused;
    if (vouchers()) {
        status->setText(QStringLiteral("%1 fiş eklendi (borç %2, alacak %3)%4.")
                            .arg(m_result.added)
                            .arg(db::formatNumber(m_result.debit, QStringLiteral("#,##0.00")),
                                 db::formatNumber(m_result.credit, QStringLiteral("#,##0.00")),
                                 refused.isEmpty() ? QString() : QStringLiteral("; %1 satır reddedildi").arg(refused.size())));
        // Disabled after writing so the same rows are not imported twice; opening a file enables
        // it again.
        importButton->setEnabled(false);
        return;
    }
    status->setText(QStringLiteral("%1 cari eklendi, %2 güncellendi, %3 atlandı; %4 açılış bakiyesi (borç %5, alacak %6)%7.")
                        .arg(m_result.added)
                        .arg(m_result.updated)
                        .arg(m_result.skipped)
                        .arg(m_result.balances)
                        .arg(db::formatNumber(m_result.debit, QStringLiteral("#,##0.00")),
                             db::formatNumber(m_result.credit, QStringLiteral("#,##0.00")),
                             refused.isEmpty() ? QString() : QStringLiteral("; %1 satır reddedildi").arg(refused.size())));
    importButton->setEnabled(false);
}

void TF_IceAktar::saveRefusedClick()
{
    // Each refused row becomes one "row;reason" line ending in CRLF under a heading line, with the
    // reason passed through ui::csvText.
    const auto path = ui::saveFileName(this, QStringLiteral("Reddedilen satırlar"), QStringLiteral("reddedilenler.csv"),
                                       QStringLiteral("CSV, noktalı virgülle (*.csv)"), QStringLiteral(".csv"));
    if (!path)
        return;
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly))
        throw ui::Error(QStringLiteral("%1 yazılamadı: %2").arg(*path, out.errorString()));
    out.write("\xEF\xBB\xBFSatır;Neden\r\n");
    for (const import::RowNote &note : std::as_const(m_result.refused))
        out.write((QString::number(note.row) + u';' + ui::csvText(note.text) + QStringLiteral("\r\n")).toUtf8());
    if (!out.commit())
        throw ui::Error(QStringLiteral("%1 yazılamadı: %2").arg(*path, out.errorString()));
}
