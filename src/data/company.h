#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

namespace fb {
class Connection;
}

namespace data {

// One of the business's own details: the variable templates read ("Firma." + name), its column
// in FIRMA, its caption in the window and its width.
struct CompanyField
{
    const char *name;
    const char *column;
    const char *caption;
    int size;
};
inline constexpr CompanyField kCompanyFields[] = {
    {"Unvan", "UNVAN", "Unvan", 150},
    {"Adres1", "ADRES1", "Adres", 100},
    {"Adres2", "ADRES2", "Adres (2. satır)", 100},
    {"VergiDairesi", "VERGI_DAIRESI", "Vergi dairesi", 40},
    {"VergiNo", "VERGI_NO", "Vergi no", 20},
    {"Telefon", "TELEFON", "Telefon", 40},
    {"Eposta", "EPOSTA", "E-posta", 80},
    {"Web", "WEB", "Web", 80},
    {"MersisNo", "MERSIS_NO", "MERSİS no", 20},
};

struct Company
{
    QHash<QString, QString> text;  // by column
    QByteArray logo;               // PNG or JPEG as chosen; empty for none
};

// Whether the book has the table (made or upgraded by this version).
bool hasCompanyTable(fb::Connection &connection);
// The details; all empty in a book without the table or before they were first saved.
Company readCompany(fb::Connection &connection);
// Saves them (not committed); a book without the table is refused with the command that adds it.
void writeCompany(fb::Connection &connection, const Company &company);
// What templates read: "Firma.Unvan" and the others as text, "Firma.Logo" as the image's bytes.
QVariantMap companyVariables(const Company &company);

}
