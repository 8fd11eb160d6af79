#include "aging.h"

#include <db/field.h>
#include <fb/error.h>
#include <ui/gridexport.h>

#include <QSaveFile>

#include <cmath>

QStringList agingColumns(const data::AgingLimits &limits)
{
    QStringList columns {QStringLiteral("CARI_KODU"), QStringLiteral("CARI_ADI"), QStringLiteral("TARAF"),
                         QStringLiteral("BAKIYE"), QStringLiteral("VADESI_GELMEMIS")};
    int from = 1;
    for (const int limit : limits) {
        columns << QStringLiteral("G%1_%2").arg(from).arg(limit);
        from = limit + 1;
    }
    columns << QStringLiteral("G%1_USTU").arg(limits.back()) << QStringLiteral("ORT_GECIKME_GUN") << QStringLiteral("EN_ESKI_TARIH");
    return columns;
}

namespace {

QString amount(double value)
{
    return db::formatNumber(value, QStringLiteral("0.00"));
}

// A side's sums, for its total row.
struct SideTotal
{
    double balance = 0;
    std::array<double, data::kAgingBuckets> buckets {};
    double weightedDays = 0;
    QDate oldest;
};

}

int writeAgingCsv(fb::Connection &connection, const QDate &asOf, const data::AgingLimits &limits, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fb::Error(QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()));
    const auto line = [&](const QStringList &fields) { file.write(fields.join(u';').toUtf8() + "\r\n"); };
    file.write("\xEF\xBB\xBF");
    line(agingColumns(limits));
    const auto row = [&](const QString &code, const QString &name, bool debit, double balance,
                         const std::array<double, data::kAgingBuckets> &buckets, double days, const QDate &oldest) {
        QStringList fields {ui::csvText(code), ui::csvText(name), debit ? QStringLiteral("BORCLU") : QStringLiteral("ALACAKLI"),
                            amount(balance)};
        for (const double bucket : buckets)
            fields << amount(bucket);
        fields << amount(days) << oldest.toString(QStringLiteral("dd.MM.yyyy"));
        line(fields);
    };
    SideTotal debits, credits;
    int written = 0;
    data::ageAccounts(connection, asOf, limits, [&](const data::AccountAging &account) {
        const bool debit = account.balance > 0;
        const double balance = std::abs(account.balance);
        row(account.code, account.name, debit, balance, account.buckets, account.averageDaysPastDue, account.oldest);
        SideTotal &side = debit ? debits : credits;
        side.balance += balance;
        for (int i = 0; i < data::kAgingBuckets; ++i)
            side.buckets[size_t(i)] += account.buckets[size_t(i)];
        side.weightedDays += account.averageDaysPastDue * balance;
        if (account.oldest.isValid() && (!side.oldest.isValid() || account.oldest < side.oldest))
            side.oldest = account.oldest;
        ++written;
    });
    for (const bool debit : {true, false}) {
        const SideTotal &side = debit ? debits : credits;
        row(QString(), QStringLiteral("TOPLAM"), debit, side.balance, side.buckets,
            side.balance > 0 ? side.weightedDays / side.balance : 0, side.oldest);
    }
    if (!file.commit())
        throw fb::Error(QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()));
    return written;
}
