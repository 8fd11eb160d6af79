/*
 * Tests importing accounts and vouchers from spreadsheets into a book: CSV and xlsx reading, a
 * round trip through the grid exporter, row-by-row refusals, voucher rules and the command-line
 * tool. init gives each test a fresh book with an open transaction on m_book, and tests commit
 * their setup rows with commitRetaining before importing. Results are read through scalar, which
 * opens its own connection each time, and dump, which turns CARI into text. Account imports are
 * given two readers opened on the same file; voucher imports are given one.
 */
#include <testdb.h>

#include <db/datasource.h>
#include <db/query.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <import/accounts.h>
#include <import/sheet.h>
#include <import/vouchers.h>
#include <ui/datagrid.h>
#include <ui/gridexport.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// A failure to open the file, or a short write, ends the test run with qFatal rather than letting
// later reads fail obscurely. The path is returned so it can be used inline.
QString write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Reads until next returns false. When rows is given, it records rowNumber after each call, so
// callers can check which row each cell list came from.
QList<QList<QVariant>> readAll(import::SheetReader &reader, QList<int> *rows = nullptr)
{
    QList<QList<QVariant>> all;
    QList<QVariant> cells;
    while (reader.next(cells)) {
        all.append(cells);
        if (rows)
            rows->append(reader.rowNumber());
    }
    return all;
}

}

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_book.setDatabaseName(testing::freshDatabase(m_dir->path()));
        m_book.ensureTransaction();
    }

    void cleanup()
    {
        // The book is closed before its directory is removed.
        m_book.disconnect();
        m_dir.reset();
    }

    // CSV as Turkish Excel saves it and as others do: the separator and the encoding found,
    // quotes doubled, a field over two lines, empty fields empty.
    void csvReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The same two lines in three encodings and separators, with nothing said about either, so
        // the reader must detect both and undo doubled quotes.
        QTest::newRow("1254, semicolons") << QByteArray("Kod;\xdcnvan\r\nK1;\xc7" "A\xd0RI \"G\xdd" "DA\"\r\n");
        QTest::newRow("UTF-8 with a mark, commas") << QByteArray("\xEF\xBB\xBFKod,Ünvan\nK1,ÇAĞRI \"GİDA\"\n");
        QTest::newRow("UTF-8, tabs, quoted") << QByteArray("Kod\tÜnvan\n\"K1\"\t\"ÇAĞRI \"\"GİDA\"\"\"\n");
    }

    void csvReading()
    {
        QFETCH(QByteArray, bytes);
        const QString path = write(m_dir->filePath(QStringLiteral("a.csv")), bytes);
        const auto reader = import::openCsv(path);
        const QList<QList<QVariant>> rows = readAll(*reader);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (QList<QVariant>{QStringLiteral("Kod"), QStringLiteral("Ünvan")}));
        QCOMPARE(rows.at(1), (QList<QVariant>{QStringLiteral("K1"), QStringLiteral("ÇAĞRI \"GİDA\"")}));

        // A quoted field spans a line break, and two trailing separators give two empty fields,
        // read as invalid QVariants rather than empty strings.
        const QString spanning = write(m_dir->filePath(QStringLiteral("b.csv")), "a;\"iki\nsat\xc4\xb1r\";;\nb;c\n");
        const auto second = import::openCsv(spanning);
        QList<int> numbers;
        const QList<QList<QVariant>> two = readAll(*second, &numbers);
        QCOMPARE(two.at(0), (QList<QVariant>{QStringLiteral("a"), QStringLiteral("iki\nsatır"), QVariant(), QVariant()}));
        // The second record starts on the file's third line, yet it is expected as row 2.
        QCOMPARE(numbers, (QList<int>{1, 2}));
    }

    // An .xlsx as Excel writes it: a merged title row over the headings, shared strings, a number
    // that is a tax number, a date, a formula with its last value, a boolean, an empty cell.
    void xlsxReading()
    {
        const QString path = m_dir->filePath(QStringLiteral("cariler.xlsx"));
        writeWorkbook(path);
        QCOMPARE(import::xlsxSheetNames(path), (QStringList{QStringLiteral("Cariler"), QStringLiteral("Notlar")}));
        const auto reader = import::openXlsx(path);
        QList<int> numbers;
        const QList<QList<QVariant>> rows = readAll(*reader, &numbers);
        QCOMPARE(numbers, (QList<int>{1, 3, 4, 5}));  // row 2 left empty
        QCOMPARE(rows.at(0).value(0), QVariant(QStringLiteral("CARİ LİSTESİ")));
        QCOMPARE(rows.at(1).value(1), QVariant(QStringLiteral("Ünvan")));
        const QList<QVariant> &first = rows.at(2);
        QCOMPARE(first.value(0), QVariant(QStringLiteral("K1")));
        // The tax number is stored as a number, so it reads back as the double 1234567890.0. The
        // import below must still store the text 1234567890.
        QCOMPARE(first.value(2), QVariant(1234567890.0));
        QCOMPARE(first.value(3), QVariant(1500.5));  // =1000.5+500, as last computed
        QCOMPARE(first.value(5), QVariant(QDate(2026, 12, 31)));
        QCOMPARE(first.value(6), QVariant(true));
        // K2 has no tax number cell, so the value there is invalid rather than empty text.
        QVERIFY(!rows.at(3).value(2).isValid());
        QList<QVariant> note;
        // A sheet can be picked by name. An unknown name, or a file that only starts like a zip,
        // throws SheetError.
        QVERIFY(import::openXlsx(path, QStringLiteral("Notlar"))->next(note));
        QCOMPARE(note, QList<QVariant>{QStringLiteral("not")});
        QVERIFY_THROWS_EXCEPTION(import::SheetError, import::openXlsx(path, QStringLiteral("Yok")));
        const QString notZip = write(m_dir->filePath(QStringLiteral("bozuk.xlsx")), "PK\x03\x04 bozuk");
        QVERIFY_THROWS_EXCEPTION(import::SheetError, import::openXlsx(notZip));

        // Imported: the title row passed over, the headings guessed, the formula's value the balance.
        const auto firstPass = import::openXlsx(path);
        // importAccounts takes two readers, so two are opened on the same workbook.
        const auto secondPass = import::openXlsx(path);
        import::ImportOptions options;
        // The opening date applies to the opening vouchers that carry the balances.
        options.openingDate = QDate(2026, 1, 1);
        const import::ImportResult result = import::importAccounts(m_book, *firstPass, *secondPass, options);
        QVERIFY2(result.refused.isEmpty(), qPrintable(result.refused.value(0).text));
        QCOMPARE(result.added, 2);
        QCOMPARE(scalar("SELECT VERGI_NO FROM CARI WHERE CARI_KODU = 'K1'").toString(), QStringLiteral("1234567890"));
        QCOMPARE(scalar("SELECT BAKIYE FROM CARI WHERE CARI_KODU = 'K1'").toDouble(), 1500.5);
        // K2's 75 marked Alacaklı must come out as -75, so a credit balance is stored as a
        // negative BAKIYE.
        QCOMPARE(scalar("SELECT BAKIYE FROM CARI WHERE CARI_KODU = 'K2'").toDouble(), -75.0);
    }

    // Accounts exported from one book and imported into a new one are the same accounts, with
    // their balances as one opening voucher each, through CSV and through XLSX.
    void exportedAccountsComeBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(ui::ExportFormat::Csv);
        QTest::newRow("xlsx") << int(ui::ExportFormat::Xlsx);
    }

    void exportedAccountsComeBack()
    {
        QFETCH(int, format);
        // The first name holds a semicolon and double quotes, so the CSV export and import must
        // quote correctly. K3 gets no movements.
        const QStringList accounts {"(1, 'K1', 'ŞAHİN YAPI; İNŞAAT \"A.Ş.\"', '0123456789', 'Çarşı Cad. ğüşiöç')",
                                    "(2, 'K2', 'ığdır ticaret', NULL, NULL)", "(3, 'K3', 'KAPALI HESAP', NULL, NULL)"};
        for (const QString &values : accounts)
            m_book.execute(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, VERGI_NO, ADRES) VALUES ") + values);
        // K1 gets a debit of 1234.56 and K2 a credit of 0.1. Only two of the three accounts have a
        // non-zero balance, which is why balances is expected to be 2.
        m_book.execute(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH, AKTIFLIK) VALUES (1, 1, 1234.56, '1', '2026-01-02', 1)"));
        m_book.execute(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, ALACAK, TURU_ID, TARIH, AKTIFLIK) VALUES (2, 2, 0.1, '2', '2026-01-03', 1)"));
        m_book.commitRetaining();
        const QString columns = QStringLiteral("CARI_KODU, CARI_ADI, VERGI_NO, ADRES, BAKIYE, BT");
        db::Query rows(&m_book, QStringLiteral("Q_Cari"));
        rows.setSelectSql(QStringLiteral("SELECT %1 FROM CARI ORDER BY CARI_KODU").arg(columns));
        rows.open();
        db::DataSource source(&rows, QStringLiteral("Ds"));
        // The export goes through a grid over an open query, showing exactly the compared columns,
        // so the file holds what the dump holds.
        ui::DataGrid grid(&source);
        QList<ui::DataGrid::Column> shown;
        for (const QString &name : columns.split(QStringLiteral(", ")))
            shown.append({name});
        grid.setColumns(shown);
        const QString file = m_dir->filePath(format == int(ui::ExportFormat::Csv) ? QStringLiteral("cari.csv") : QStringLiteral("cari.xlsx"));
        QVERIFY(ui::exportGrid(&grid, file, ui::ExportFormat(format), nullptr));
        const QString before = dump(m_book, columns);

        fb::Connection other;
        // A second fresh book in the same folder, under its own file name so it does not collide
        // with m_book's file.
        other.setDatabaseName(testing::freshDatabase(m_dir->path(), QStringLiteral("yeni.fdb")));
        const auto firstPass = import::openSheet(file);
        const auto secondPass = import::openSheet(file);
        const import::ImportResult result = import::importAccounts(other, *firstPass, *secondPass, {});
        QVERIFY2(result.refused.isEmpty(), qPrintable(result.refused.value(0).text));
        QCOMPARE(result.added, 3);
        QCOMPARE(result.balances, 2);
        // The dumps include BAKIYE and BT, which the book derives from movements, so equality
        // shows the opening vouchers rebuilt the same balances.
        QCOMPARE(dump(other, columns), before);
        other.disconnect();
    }

    // Rows a spreadsheet can hold and a book cannot: each refused with its row and why, and
    // nothing written while any is refused.
    void hostileRows_data()
    {
        QTest::addColumn<QByteArray>("lines");  // after "Kod;Ünvan;Bakiye"
        QTest::addColumn<QStringList>("refused");  // "row: why"
        // Each expected text is only a prefix of the reported one. A megabyte name must be refused
        // with its length, not cause trouble.
        QTest::newRow("too long") << QByteArray("K1;" + QByteArray(51, 'A') + ";1\n") << QStringList{"2: Cari Adı (B sütunu) 51 karakter; en çok 50"};
        QTest::newRow("a megabyte") << QByteArray("K1;" + QByteArray(1 << 20, 'x') + ";\n") << QStringList{"2: Cari Adı (B sütunu) 1048576 karakter"};
        QTest::newRow("emoji") << QByteArray("K1;G\xc3\x9cL \xf0\x9f\x98\x80;\n") << QStringList{"2: Cari Adı (B sütunu): \"😀\""};
        QTest::newRow("no number") << QByteArray("K1;AD;12.34.5\n") << QStringList{"2: Bakiye \"12.34.5\""};
        QTest::newRow("empty name") << QByteArray("K1; ;5\n") << QStringList{"2: Cari adı boş."};
        // Both K1 rows are refused and each message names both rows. K2 between them is fine, but
        // nothing is written since others are refused.
        QTest::newRow("a code twice") << QByteArray("K1;A;\nK2;B;\nK1;C;\n")
                                      << QStringList{"2: \"K1\" kodu dosyada birden çok kez var (2. ve 4. satır).",
                                                     "4: \"K1\" kodu dosyada birden çok kez var (2. ve 4. satır)."};
        QTest::newRow("a code the book has") << QByteArray("VAR;A;\n") << QStringList{"2: \"VAR\" kodlu bir cari defterde zaten var."};
        // A leading = is kept as plain text, not computed. With no refusals the row is written.
        QTest::newRow("a formula stays text") << QByteArray("K1;=1+2;\n") << QStringList();
    }

    void hostileRows()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, refused);
        // One account, VAR, is already in the book. CARI therefore holds 1 row when the file is
        // refused and 2 when its one row is written.
        m_book.execute(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), 'VAR', 'VAR OLAN')"));
        m_book.commitRetaining();
        const QString path = write(m_dir->filePath(QStringLiteral("k.csv")), "Kod;\xc3\x9cnvan;Bakiye\n" + lines);
        const auto firstPass = import::openCsv(path);
        const auto secondPass = import::openCsv(path);
        const import::ImportResult result = import::importAccounts(m_book, *firstPass, *secondPass, {});
        QStringList said;
        for (const import::RowNote &note : result.refused)
            said << QStringLiteral("%1: %2").arg(note.row).arg(note.text);
        QCOMPARE(said.size(), refused.size());
        for (int i = 0; i < refused.size(); ++i)
            QVERIFY2(said.at(i).startsWith(refused.at(i)), qPrintable(said.at(i)));
        // written must be true exactly when nothing was refused: a single refusal blocks the whole
        // file.
        QCOMPARE(result.written, refused.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM CARI").toInt(), refused.isEmpty() ? 2 : 1);
        if (refused.isEmpty())
            QCOMPARE(scalar("SELECT CARI_ADI FROM CARI WHERE CARI_KODU = 'K1'").toString(), QStringLiteral("=1+2"));
    }

    // Vouchers into the book's accounts: each row refused with why, or written; the totals kept
    // by the database follow; a type the book lacks is made for its kind.
    void vouchers_data()
    {
        QTest::addColumn<QByteArray>("line");  // after "Cari Kodu;Tarih;Borç;Alacak;Tutar;B/A;Tip;Fiş No;Açıklama"
        QTest::addColumn<QString>("refused");
        QTest::addColumn<double>("balance");   // of K1 after
        // Amounts use the Turkish form, with a dot grouping thousands and a comma as the decimal
        // mark, so 1.234,56 is 1234.56.
        QTest::newRow("debit") << QByteArray("K1;05.01.2026;1.234,56;;;;SATIŞ FATURASI;F-1;ilk") << QString() << 1234.56;
        // A day and month without leading zeros must still parse. The unknown type HAVALE must be
        // created, checked below.
        QTest::newRow("credit, a new type") << QByteArray("K1;5.1.2026;;100;;;HAVALE;;") << QString() << -100.0;
        // An amount in the Tutar column with side A counts as a credit of 75, so the balance is
        // -75.
        QTest::newRow("amount with a side") << QByteArray("K1;05.01.2026;;;75;A;;;") << QString() << -75.0;
        // A negative debit is taken as a correction, so the balance is -10.
        QTest::newRow("a correction") << QByteArray("K1;05.01.2026;-10;;;;;;") << QString() << -10.0;
        // Refused rows expect balance 0, since nothing is written.
        QTest::newRow("no such account") << QByteArray("YOK;05.01.2026;5;;;;;;") << QStringLiteral("\"YOK\" kodlu etkin bir cari yok.") << 0.0;
        QTest::newRow("no such day") << QByteArray("K1;31.02.2026;5;;;;;;") << QStringLiteral("Tarih \"31.02.2026\" geçerli bir gün değil") << 0.0;
        QTest::newRow("both sides") << QByteArray("K1;05.01.2026;5;5;;;;;") << QStringLiteral("Bir satırda hem borç hem alacak var") << 0.0;
        QTest::newRow("no amount") << QByteArray("K1;05.01.2026;;;;;;;") << QStringLiteral("Tutar yok") << 0.0;
        QTest::newRow("no number") << QByteArray("K1;05.01.2026;12.34.5;;;;;;") << QStringLiteral("Tutar \"12.34.5\"") << 0.0;
        // Twenty-one nines overflow the Fiş No column, which must be refused with its length
        // rather than cut.
        QTest::newRow("a long number") << QByteArray("K1;05.01.2026;5;;;;;" + QByteArray(21, '9') + ";") << QStringLiteral("Fiş No (H sütunu) 21 karakter") << 0.0;
    }

    void vouchers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, refused);
        QFETCH(double, balance);
        // K1 with ID 1 is the only account, and the one whose BAKIYE is checked.
        m_book.execute(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (1, 'K1', 'BİR')"));
        m_book.commitRetaining();
        const QString path = write(m_dir->filePath(QStringLiteral("f.csv")),
                                   "Cari Kodu;Tarih;Bor\xc3\xa7;Alacak;Tutar;B/A;Tip;Fi\xc5\x9f No;A\xc3\xa7\xc4\xb1klama\n" + line + "\n");
        const auto reader = import::openCsv(path);
        const import::VoucherResult result = import::importVouchers(m_book, *reader, {});
        QCOMPARE(result.refused.size(), refused.isEmpty() ? 0 : 1);
        if (!refused.isEmpty())
            QVERIFY2(result.refused.first().row == 2 && result.refused.first().text.startsWith(refused), qPrintable(result.refused.first().text));
        QCOMPARE(result.written, refused.isEmpty());
        QCOMPARE(scalar("SELECT BAKIYE FROM CARI WHERE CARI_ID = 1").toDouble(), balance);
        if (QTest::currentDataTag() == QLatin1String("credit, a new type"))
            QCOMPARE(scalar("SELECT COUNT(*) FROM ISLEM_TIPI WHERE ISLEM_TIPI = 'HAVALE' AND ID = 2 AND FIS_TIPI = 'A'").toInt(), 1);
        if (QTest::currentDataTag() == QLatin1String("debit"))
            QCOMPARE(scalar("SELECT FIS_NO || '/' || ACIKLAMA || '/' || ISLEM_TIPI || '/' || CAST(TARIH AS DATE) FROM CARI_HAREKET").toString(),
                     QStringLiteral("F-1/ilk/SATIŞ FATURASI/2026-01-05"));
    }

    // The command line: refused rows printed with their numbers, exit 1 and nothing written;
    // --skip-refused writes the good rows; --cut-long cuts; an existing code updated on request;
    // the book's totals are the file's balances.
    void commandLine()
    {
        // Row 2 (K1) is valid with 30 days' term. Row 3 (K2) has a 55-character name, and row 4
        // (K3) has no name.
        const QString csv = write(m_dir->filePath(QStringLiteral("c.csv")),
                                  "Cari Kodu;Cari Adı;Bakiye;B/A;Vade\nK1;ŞAHİN;1.234,56;B;30\nK2;" + QByteArray(55, 'U')
                                      + ";500;Alacaklı;\nK3;;;;\n");
        const QString book = m_book.databaseName();
        // The tool opens the book file itself, so this process drops its attachment first. scalar
        // keeps working because it reconnects on each call.
        m_book.disconnect();
        // Runs the tool with the given extra options, puts stdout and stderr together into out for
        // message checks, and returns the exit code.
        const auto run = [&](const QStringList &extra, QString *out) {
            QProcess tool;
            tool.start(QStringLiteral(VELKORA_BIN_DIR "/velkora-mkdb"), QStringList{QStringLiteral("--import-accounts"), csv, book} + extra);
            tool.waitForFinished(60000);
            *out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
            return tool.exitCode();
        };
        QString out;
        // Without options, any refused row makes the tool exit with 1 and write nothing, so CARI
        // stays empty.
        QCOMPARE(run({}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("3. satır: Cari Adı (B sütunu) 55 karakter")) && out.contains(QStringLiteral("4. satır: Cari adı boş.")),
                 qPrintable(out));
        QCOMPARE(scalar("SELECT COUNT(*) FROM CARI").toInt(), 0);
        // --cut-long shortens K2's name and --skip-refused drops K3, whose name is empty. That
        // leaves K1 and K2 to add.
        QCOMPARE(run({QStringLiteral("--skip-refused"), QStringLiteral("--cut-long"), QStringLiteral("--opening-date"), QStringLiteral("31.12.2025")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("2 cari eklendi")), qPrintable(out));
        // K1's debit of 1234.56 and K2's credit of 500 sum to 734.56.
        QCOMPARE(scalar("SELECT SUM(BAKIYE) FROM CARI").toDouble(), 1234.56 - 500);
        // One DEVİR opening voucher per account, dated by --opening-date.
        QCOMPARE(scalar("SELECT COUNT(*) FROM CARI_HAREKET WHERE TARIH = '2025-12-31' AND ISLEM_TIPI = 'DEVİR'").toInt(), 2);
        QCOMPARE(scalar("SELECT VADE_GUN FROM CARI_EK E JOIN CARI C ON C.CARI_ID = E.CARI_ID WHERE C.CARI_KODU = 'K1'").toInt(), 30);
        // The same file run again with --existing update finds both codes already in the book and
        // updates them. --map sets the code and name columns by letter.
        QCOMPARE(run({QStringLiteral("--skip-refused"), QStringLiteral("--cut-long"), QStringLiteral("--existing"), QStringLiteral("update"),
                      QStringLiteral("--map"), QStringLiteral("CARI_KODU=A,CARI_ADI=B")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("2 güncellendi")), qPrintable(out));

        // K1 gets a credit of 234,56, and K9 matches no account, so row 3 is refused.
        const QString vouchers = write(m_dir->filePath(QStringLiteral("f.csv")), "Kod;Tarih;Alacak\nK1;02.01.2026;234,56\nK9;02.01.2026;1\n");
        const auto runVouchers = [&](const QStringList &extra) {
            QProcess tool;
            tool.start(QStringLiteral(VELKORA_BIN_DIR "/velkora-mkdb"), QStringList{QStringLiteral("--import-vouchers"), vouchers, book} + extra);
            tool.waitForFinished(60000);
            out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
            return tool.exitCode();
        };
        // The refused K9 row makes the tool exit with 1 and leaves K1 at its earlier 1234.56.
        QCOMPARE(runVouchers({}), 1);
        QVERIFY2(out.contains(QStringLiteral("3. satır: \"K9\" kodlu etkin bir cari yok.")), qPrintable(out));
        QCOMPARE(scalar("SELECT BAKIYE FROM CARI WHERE CARI_KODU = 'K1'").toDouble(), 1234.56);
        QCOMPARE(runVouchers({QStringLiteral("--skip-refused")}), 0);
        // With --skip-refused, K1's credit is written: 1234.56 minus 234.56 gives 1000.
        QCOMPARE(scalar("SELECT BAKIYE FROM CARI WHERE CARI_KODU = 'K1'").toDouble(), 1000.0);
    }

private:
    // Opens a new connection on m_book's file for each call, so it works after m_book has
    // disconnected. A query with no row gives an invalid QVariant.
    QVariant scalar(const char *sql)
    {
        fb::Connection reader;
        reader.setDatabaseName(m_book.databaseName());
        fb::Statement statement(&reader, QString::fromUtf8(sql));
        statement.open();
        return statement.fetch() ? statement.value(0) : QVariant();
    }

    // CARI rows in code order, cells joined by | and rows by newlines. Equal dumps mean every
    // listed column matches as text.
    static QString dump(fb::Connection &connection, const QString &columns)
    {
        fb::Statement rows(&connection, QStringLiteral("SELECT %1 FROM CARI ORDER BY CARI_KODU").arg(columns));
        rows.open();
        QStringList lines;
        while (rows.fetch()) {
            QStringList cells;
            for (int i = 0; i < rows.output().count(); ++i)
                cells << rows.value(i).toString();
            lines << cells.join(u'|');
        }
        return lines.join(u'\n');
    }

    static void writeWorkbook(const QString &path)
    {
        // Builds the workbook xlsxReading expects, using zero-based rows and columns: a title
        // merged over A–G in row 1, row 2 left empty, headings in row 3, K1 and K2 in rows 4 and
        // 5, and a second sheet with one cell.
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Cariler");
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        worksheet_merge_range(sheet, 0, 0, 0, 6, "CARİ LİSTESİ", nullptr);
        const char *headings[] = {"Kod", "Ünvan", "Vergi No", "Bakiye", "B/A", "Tarih", "Aktif"};
        for (int c = 0; c < 7; ++c)
            worksheet_write_string(sheet, 2, lxw_col_t(c), headings[c], nullptr);
        worksheet_write_string(sheet, 3, 0, "K1", nullptr);
        worksheet_write_string(sheet, 3, 1, "ŞAHİN YAPI", nullptr);
        worksheet_write_number(sheet, 3, 2, 1234567890, nullptr);
        // The formula is stored with its last result 1500.5, the value the reader is expected to
        // return for the cell.
        worksheet_write_formula_num(sheet, 3, 3, "=1000.5+500", nullptr, 1500.5);
        worksheet_write_string(sheet, 3, 4, "B", nullptr);
        lxw_datetime day = {2026, 12, 31, 0, 0, 0};
        // The date format makes the cell a date, which the reader must return as a QDate.
        worksheet_write_datetime(sheet, 3, 5, &day, date);
        worksheet_write_boolean(sheet, 3, 6, 1, nullptr);
        worksheet_write_string(sheet, 4, 0, "K2", nullptr);
        worksheet_write_string(sheet, 4, 1, "ÇAĞRI GIDA", nullptr);
        worksheet_write_number(sheet, 4, 3, 75, nullptr);
        worksheet_write_string(sheet, 4, 4, "Alacaklı", nullptr);
        lxw_worksheet *notes = workbook_add_worksheet(book, "Notlar");
        worksheet_write_string(notes, 0, 0, "not", nullptr);
        // The workbook file is written when it is closed; before that, nothing exists on disk to
        // read.
        workbook_close(book);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    fb::Connection m_book;
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
