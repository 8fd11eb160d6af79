// velkora-report: a statement, the statements of every account, or the account list, rendered to
// PDF from the command line exactly as the preview shows it (for scheduled runs).
#include <data/letters.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <fb/client.h>
#include <fb/error.h>
#include <report/error.h>
#include <report/prepared.h>
#include <report/template.h>
#include <db/datasource.h>
#include <db/field.h>
#include <db/query.h>
#include <reports/aging.h>
#include <reports/batchstatement.h>
#include <reports/statement.h>
#include <ui/datagrid.h>
#include <ui/gridexport.h>
#include <ui/look.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

// The dotted day-first form is tried before the ISO form, and the first form that gives a valid
// date wins. Text that fits neither form throws fb::Error, with the text quoted in the message.
QDate parseDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    throw fb::Error(QStringLiteral("\"%1\" bir tarih değil (gg.aa.yyyy ya da yyyy-aa-gg).").arg(text));
}

// The aging of open balances at --date: CSV, or the table the window shows as XLSX, or the
// report as PDF.
int runAging(const QCommandLineParser &parser, const QString &book, const QString &output)
{
    // The aging is computed as of --date, so the option is checked before any connection is
    // opened.
    if (!parser.isSet(QStringLiteral("date")))
        throw fb::Error(QStringLiteral("--aging için yaşlandırmanın tarihini --date ile verin."));
    // The output's lower-cased suffix picks the writer, so "Out.PDF" gives "pdf". A name without a
    // suffix gives an empty kind and is rejected.
    const QString kind = QFileInfo(output).suffix().toLower();
    if (kind != QLatin1String("csv") && kind != QLatin1String("xlsx") && kind != QLatin1String("pdf"))
        throw fb::Error(QStringLiteral("Yaşlandırma .csv, .xlsx ya da .pdf dosyasına yazılır: %1").arg(output));
    const QDate date = parseDate(parser.value(QStringLiteral("date")));
    // The same limits feed the CSV, the table fill, the PDF and the column captions, so their
    // bands agree.
    const data::AgingLimits limits = data::kDefaultAgingLimits;
    // The global data module is deleted by main whether this returns or throws. Unlike run's other
    // paths, no transaction is started here.
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(book);
    dm->IBDatabase->connect();
    int written = 0;
    if (kind == QLatin1String("csv")) {
        // The CSV is written straight from the database; the count it returns is what the summary
        // line prints.
        written = writeAgingCsv(*dm->IBDatabase, date, limits, output);
    } else {
        // XLSX and PDF both read a filled aging table through Q_Yaslandirma rather than querying
        // the balances themselves.
        written = data::fillAgingTable(*dm->IBDatabase, date, limits);
        db::Query rows(dm->IBDatabase, QStringLiteral("Q_Yaslandirma"));
        rows.setSelectSql(data::agingTableRows());
        rows.open();
        if (kind == QLatin1String("pdf")) {
            // The company is loaded before the report is prepared, as on the other PDF paths.
            dm->loadCompany();
            const QString templatePath = parser.value(QStringLiteral("template"));
            // With no --template, an empty path is passed and prepareAgingReport uses its own
            // default; a given path is made absolute first.
            prepareAgingReport(&rows, date, limits, templatePath.isEmpty() ? QString() : QFileInfo(templatePath).absoluteFilePath());
            dm->Report->exportPdf(output);
        } else {
            // The columns as the CSV names them.
            db::DataSource source(&rows, QStringLiteral("Ds_Q_Yaslandirma"));
            ui::DataGrid grid(&source);
            // Captions and field names are paired by index, so names needs at least as many
            // entries as fields, and each name in fields must be a column of the query.
            const QStringList names = agingColumns(limits);
            const QStringList fields = agingTableColumns();
            QList<ui::DataGrid::Column> columns;
            for (int i = 0; i < fields.size(); ++i) {
                db::Field *field = rows.fieldByName(fields.at(i));
                field->setCaption(names.at(i));
                if (field->type() == db::FieldType::Float)
                    field->setDisplayFormat(QStringLiteral("0.00"));
                // The column at index 1 is 230 px wide and every other column is 90 px.
                columns.append({fields.at(i), i == 1 ? 230 : 90});
            }
            grid.setColumns(columns);
            ui::exportGrid(&grid, output, ui::ExportFormat::Xlsx, nullptr);
        }
    }
    // This goes to stdout, whose flush main checks for the exit code.
    std::printf("%d cari: %s\n", written, qPrintable(output));
    return 0;
}

// The aging mode is tried first; otherwise the template's kind and the options choose between
// letters, statements and the account list.
int run(const QCommandLineParser &parser)
{
    const QString book = parser.value(QStringLiteral("db"));
    // In aging mode only --db and -o are required; --template is optional there.
    if (parser.isSet(QStringLiteral("aging"))) {
        if (book.isEmpty() || parser.value(QStringLiteral("o")).isEmpty())
            throw fb::Error(QStringLiteral("--db ve -o gerekli; ayrıntı için --help."));
        return runAging(parser, book, parser.value(QStringLiteral("o")));
    }
    // Emptiness is tested on the raw option value below, not on this absolute path.
    const QString templatePath = QFileInfo(parser.value(QStringLiteral("template"))).absoluteFilePath();
    const QString output = parser.value(QStringLiteral("o"));
    if (book.isEmpty() || parser.value(QStringLiteral("template")).isEmpty() || output.isEmpty())
        throw fb::Error(QStringLiteral("--db, --template ve -o gerekli; ayrıntı için --help."));
    // What the template is decides what the options may ask of it: a statement reads the
    // vouchers (ds_2), the account list does not.
    report::Template tpl;
    if (!tpl.load(templatePath))
        throw fb::Error(QStringLiteral("Rapor şablonu bulunamadı: %1").arg(templatePath));
    // A template that declares the ds_2 dataset counts as a statement template; any other template
    // is treated as a list.
    const bool statementTemplate = tpl.dataSetNames().contains(QStringLiteral("ds_2"));
    StatementPeriod period;
    // A period is set only when a bound is given. A missing start becomes 1 January 1900 and a
    // missing end becomes today, while equal bounds pass the check.
    if (parser.isSet(QStringLiteral("from")) || parser.isSet(QStringLiteral("to"))) {
        period.from = parser.isSet(QStringLiteral("from")) ? parseDate(parser.value(QStringLiteral("from"))) : QDate(1900, 1, 1);
        period.to = parser.isSet(QStringLiteral("to")) ? parseDate(parser.value(QStringLiteral("to"))) : QDate::currentDate();
        if (period.to < period.from)
            throw fb::Error(QStringLiteral("Dönemin sonu başından önce."));
    }

    // The checks below give three cases. --date needs --account or --all and skips the
    // template-kind check. Without --date, a statement template needs one of the two and a list
    // template accepts neither.
    const bool one = parser.isSet(QStringLiteral("account"));
    const bool all = parser.isSet(QStringLiteral("all"));
    const bool letter = parser.isSet(QStringLiteral("date"));
    if (one && all)
        throw fb::Error(QStringLiteral("--account ile --all birlikte verilemez."));
    if (letter && !one && !all)
        throw fb::Error(QStringLiteral("--date ile mektubun hangi cari için olduğunu --account KOD ile ya da bakiyesi olan "
                                       "bütün cariler için --all ile verin."));
    if (!letter && statementTemplate && !one && !all)
        throw fb::Error(QStringLiteral("%1 bir cari ekstresi şablonu: hangi carinin ekstresi olduğunu --account KOD ile "
                                       "ya da bütün cariler için --all ile verin.").arg(templatePath));
    if (!letter && !statementTemplate && (one || all))
        throw fb::Error(QStringLiteral("%1 bir liste şablonu (cari hareketlerini okumuyor): --account ve --all yalnız "
                                       "ekstre şablonuyla verilir.").arg(templatePath));

    // Both queries get their SQL before Q_Cari opens, so locate, the batches and the list all
    // start from the account list.
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(book);
    dm->IBDatabase->connect();
    dm->IBTransaction->start();
    dm->loadCompany();
    dm->Q_Cari->setSelectSql(data::accountList());
    dm->Q_CariHareket->setSelectSql(data::accountVouchers());
    dm->Q_Cari->open();

    if (letter) {
        // Balance confirmation letters at a date: one account's, or every account whose balance
        // then is not zero, in one PDF.
        const QDate date = parseDate(parser.value(QStringLiteral("date")));
        // Starts at 1 for the single-account letter; only the batch can set it to 0, which throws
        // so that no empty run is reported as success.
        int written = 1;
        if (one) {
            const QString code = parser.value(QStringLiteral("account"));
            // locate moves Q_Cari onto the account, so Q_CariCARI_ID reads that account's id on
            // the next line.
            if (!dm->Q_Cari->locate(QStringLiteral("CARI_KODU"), code))
                throw fb::Error(QStringLiteral("\"%1\" kodlu etkin bir cari yok.").arg(code));
            prepareLetter(date, data::balanceAt(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger(), date), templatePath);
            dm->Report->exportPdf(output);
        } else {
            // One PDF holds every account whose balance at the date is not zero.
            written = writeBatchLetters(nullptr, date, true, output, nullptr, templatePath);
        }
        if (written == 0)
            throw fb::Error(QStringLiteral("%1 tarihinde bakiyesi olan cari yok; PDF yazılmadı.").arg(date.toString(QStringLiteral("dd.MM.yyyy"))));
        std::printf("%d mektup: %s\n", written, qPrintable(output));
        return 0;
    }

    // The template is set on the source before either the batch or the single statement is
    // prepared.
    StatementSource source(nullptr);
    source.setTemplate(templatePath);
    if (all) {
        BatchOptions options;
        options.period = period;
        const int written = writeBatchStatements(nullptr, source, options, output);
        std::printf("%d ekstre: %s\n", written, qPrintable(output));
    } else if (one) {
        const QString code = parser.value(QStringLiteral("account"));
        if (!dm->Q_Cari->locate(QStringLiteral("CARI_KODU"), code))
            throw fb::Error(QStringLiteral("\"%1\" kodlu etkin bir cari yok.").arg(code));
        // prepare relies on Q_Cari being positioned by the locate above.
        source.prepare(period);
        dm->Report->exportPdf(output);
        std::printf("%s\n", qPrintable(output));
    } else {
        // The account list: every active account, in Turkish order, as the list report's query.
        dm->dataset1->setDataSet(dm->Q_Cari);
        dm->Report->loadFromFile(templatePath, true);
        dm->Q_Cari->close();
        dm->Q_Cari->setSelectSql(data::accountReport());
        dm->Q_Cari->open();
        dm->Report->exportPdf(output);
        std::printf("%s\n", qPrintable(output));
    }
    return 0;
}

}

// Sets up a display-less GUI, declares the options, runs the chosen mode and turns failures into
// exit code 1.
int main(int argc, char **argv)
{
    // An offscreen platform lets scheduled runs render without a display; a platform the caller
    // sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before the look, fonts and report rendering are used.
    QApplication app(argc, argv);
    ui::installLook();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Cari ekstresini (--account), bütün carilerin ekstrelerini tek PDF'te (--all) ya da şablon bir "
        "liste şablonuysa cari listesini, önizlemenin gösterdiği gibi PDF'e yazar."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Veritabanı (dosya yolu ya da sunucu:yol)."), QStringLiteral("defter")});
    parser.addOption({QStringLiteral("template"), QStringLiteral("Rapor şablonu (.fr3)."), QStringLiteral("dosya")});
    parser.addOption({QStringLiteral("account"), QStringLiteral("Bu kodlu carinin ekstresi."), QStringLiteral("kod")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Bütün etkin carilerin ekstreleri, tek PDF'te.")});
    parser.addOption({QStringLiteral("from"), QStringLiteral("Dönemin başı (gg.aa.yyyy)."), QStringLiteral("tarih")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("Dönemin sonu (gg.aa.yyyy)."), QStringLiteral("tarih")});
    parser.addOption({QStringLiteral("date"),
                      QStringLiteral("Mutabakat mektubu (rapor/Mutabakat.fr3) bu tarihteki bakiyeyle; --account ya da --all "
                                     "(bakiyesi sıfır olmayan bütün cariler) ile."),
                      QStringLiteral("tarih")});
    parser.addOption({QStringLiteral("aging"),
                      QStringLiteral("Açık bakiyelerin --date tarihindeki yaşlandırması: -o DOSYA.csv, .xlsx ya da .pdf "
                                     "(rapor/Yaslandirma.fr3, ya da --template).")});
    parser.addOption({QStringLiteral("o"), QStringLiteral("Yazılacak PDF."), QStringLiteral("dosya")});
    // process handles --help and unknown options itself, exiting before run.
    parser.process(app);
    // Starts as failure, so a caught exception leaves exit code 1.
    int result = 1;
    try {
        result = run(parser);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "velkora-report: %s\n", error.what());
    }
    // Runs on both the success and the failure path, and before the client shutdown.
    delete dm;
    fb::shutdownClient();
    // A scheduled run reads the exit code: output that could not be written is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        result = 1;
    return result;
}
