#pragma once

#include <data/aging.h>

#include <QStringList>

// The aging's columns as files name them: CARI_KODU;CARI_ADI;TARAF;BAKIYE;VADESI_GELMEMIS;G1_30;…;
// ORT_GECIKME_GUN;EN_ESKI_TARIH, the bucket names following the limits.
QStringList agingColumns(const data::AgingLimits &limits);

namespace db {
class Query;
}

// The aging table's columns that are shown, in the order of agingColumns (G1-G5: the buckets
// after "not yet due").
QStringList agingTableColumns();

// What the buckets are called on screen and in the report: "Vadesi gelmemiş", "1-30", …, "180+".
QStringList agingBucketCaptions(const data::AgingLimits &limits);
// The limits the user chose last (ini/Yaslandirma.ini beside the program), or the usual ones;
// and keeping them. Limits must rise: others are refused with why, in Turkish.
data::AgingLimits rememberedAgingLimits();
void rememberAgingLimits(const data::AgingLimits &limits);
QString agingLimitsProblem(const data::AgingLimits &limits);

// Loads the aging template (rapor/Yaslandirma.fr3 beside the executable unless templatePath is
// given) into dm->Report over rows, the open aging table: variables Yaslandirma.Tarih and
// Yaslandirma.B0 to B5 (the buckets' captions).
void prepareAgingReport(db::Query *rows, const QDate &asOf, const data::AgingLimits &limits, const QString &templatePath = {});

// Writes the aging as of a date as CSV in the export's form (UTF-8 with a byte-order mark, ";",
// decimal comma, two decimals, dates dd.MM.yyyy): a row per account whose balance is not closed,
// amounts positive with the side in TARAF ("BORCLU": it owes us, "ALACAKLI": we owe it), then a
// "TOPLAM" row per side. Returns the accounts written; the file is replaced only when whole.
int writeAgingCsv(fb::Connection &connection, const QDate &asOf, const data::AgingLimits &limits, const QString &path);
