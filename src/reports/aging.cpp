/*
 * Builds the account aging's column names and bucket captions from the day limits, keeps the
 * chosen limits in an ini file, loads the aging report template with its variables, and writes the
 * aging directly to CSV. The limits drive all of it: agingColumns and agingBucketCaptions turn
 * each limit into a range that starts one day after the previous one, and agingLimitsProblem
 * checks that the limits rise before stored ones are accepted.
 */
#include "aging.h"

#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <db/field.h>
#include <db/query.h>
#include <fb/error.h>
#include <ui/appfolder.h>
#include <ui/gridexport.h>

#include <QSaveFile>
#include <QSettings>


QStringList agingColumns(const data::AgingLimits &limits)
{
    QStringList columns {QStringLiteral("CARI_KODU"), QStringLiteral("CARI_ADI"), QStringLiteral("TARAF"),
                         QStringLiteral("BAKIYE"), QStringLiteral("VADESI_GELMEMIS")};
    // Each bucket starts one past the previous limit: limits 30, 60, 90, 180 give G1_30, G31_60,
    // G61_90, G91_180, then G180_USTU for everything beyond the last limit.
    int from = 1;
    for (const int limit : limits) {
        columns << QStringLiteral("G%1_%2").arg(from).arg(limit);
        from = limit + 1;
    }
    columns << QStringLiteral("G%1_USTU").arg(limits.back()) << QStringLiteral("ORT_GECIKME_GUN") << QStringLiteral("EN_ESKI_TARIH");
    return columns;
}

QStringList agingTableColumns()
{
    // These are fixed names that do not follow the limits, unlike agingColumns.
    return {QStringLiteral("CARI_KODU"), QStringLiteral("CARI_ADI"), QStringLiteral("TARAF"), QStringLiteral("BAKIYE"),
            QStringLiteral("VADESI_GELMEMIS"), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"),
            QStringLiteral("G4"), QStringLiteral("G5"), QStringLiteral("ORT_GECIKME_GUN"), QStringLiteral("EN_ESKI_TARIH")};
}

QStringList agingBucketCaptions(const data::AgingLimits &limits)
{
    QStringList captions {QStringLiteral("Vadesi gelmemiş")};
    int from = 1;
    for (const int limit : limits) {
        captions << QStringLiteral("%1-%2").arg(from).arg(limit);
        from = limit + 1;
    }
    // With limits 30, 60, 90, 180 the captions are Vadesi gelmemiş, 1-30, 31-60, 61-90, 91-180 and
    // 180+.
    captions << QStringLiteral("%1+").arg(limits.back());
    return captions;
}

namespace {

QString limitsFile()
{
    return ui::appFolder() + QStringLiteral("/ini/Yaslandirma.ini");
}

}

data::AgingLimits rememberedAgingLimits()
{
    QSettings settings(limitsFile(), QSettings::IniFormat);
    data::AgingLimits limits = data::kDefaultAgingLimits;
    const QStringList stored = settings.value(QStringLiteral("Dilimler")).toStringList();
    // A stored list of the wrong length is ignored entirely and the defaults are used.
    if (stored.size() != int(limits.size()))
        return limits;
    for (size_t i = 0; i < limits.size(); ++i)
        limits[i] = stored.at(qsizetype(i)).toInt();
    // A file edited by hand into nonsense is not followed.
    return agingLimitsProblem(limits).isEmpty() ? limits : data::kDefaultAgingLimits;
}

void rememberAgingLimits(const data::AgingLimits &limits)
{
    QSettings settings(limitsFile(), QSettings::IniFormat);
    QStringList stored;
    for (const int limit : limits)
        stored << QString::number(limit);
    // Stored without any check; rememberedAgingLimits does the checking when it reads them back.
    settings.setValue(QStringLiteral("Dilimler"), stored);
}

QString agingLimitsProblem(const data::AgingLimits &limits)
{
    // Starting from 0 means the first limit must be at least 1; 30, 30, 90 fails with a message
    // naming 30 and 30.
    int previous = 0;
    for (const int limit : limits) {
        if (limit <= previous)
            return QStringLiteral("Gün dilimleri büyüyerek gitmeli (örnek: 30, 60, 90, 180); %1 gününden sonra %2 gelemez.")
                .arg(previous)
                .arg(limit);
        previous = limit;
    }
    return {};
}

void prepareAgingReport(db::Query *rows, const QDate &asOf, const data::AgingLimits &limits, const QString &templatePath)
{
    dm->dataset1->setDataSet(rows);
    // The chosen path is stored in ScratchText1 and the template is loaded from there.
    ScratchText1 = templatePath.isEmpty() ? ui::appFolder() + QStringLiteral("/rapor/Yaslandirma.fr3") : templatePath;
    dm->Report->loadFromFile(ScratchText1, false);
    dm->Report->setSubject(asOf.toString(QStringLiteral("dd.MM.yyyy")));
    dm->Report->setVariable(QStringLiteral("Yaslandirma.Tarih"), asOf.toString(QStringLiteral("dd.MM.yyyy")));
    const QStringList captions = agingBucketCaptions(limits);
    // Variables are numbered from B0, the not-yet-due caption, so four limits give B0 to B5.
    for (int i = 0; i < captions.size(); ++i)
        dm->Report->setVariable(QStringLiteral("Yaslandirma.B%1").arg(i), captions.at(i));
}

namespace {

QString amount(double value)
{
    return db::formatNumber(value, QStringLiteral("0.00"));
}

}

int writeAgingCsv(fb::Connection &connection, const QDate &asOf, const data::AgingLimits &limits, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fb::Error(QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()));
    const auto line = [&](const QStringList &fields) { file.write(fields.join(u';').toUtf8() + "\r\n"); };
    // The UTF-8 byte-order mark is written first, before the header line.
    file.write("\xEF\xBB\xBF");
    line(agingColumns(limits));
    int written = 0;
    data::agingRows(connection, asOf, limits, [&](const data::AgingRow &row) {
        QStringList fields {ui::csvText(row.code), ui::csvText(row.name), row.side(), amount(row.balance)};
        for (const double bucket : row.buckets)
            fields << amount(bucket);
        fields << amount(row.averageDaysPastDue) << row.oldest.toString(QStringLiteral("dd.MM.yyyy"));
        line(fields);
        // Only rows with a nonzero accountId are counted; rows without one are still written to
        // the file.
        if (row.accountId)
            ++written;
    });
    // QSaveFile remembers a failed write and then refuses to commit, so the old file is kept
    // whenever anything went wrong, including an exception thrown from agingRows.
    if (!file.commit())
        throw fb::Error(QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()));
    return written;
}
