/*
 * Keeps the business's own details as the single FIRMA row with ID 1, one column per
 * kCompanyFields entry plus the LOGO bytes, and turns them into the variables templates read.
 * readCompany and writeCompany build their column lists from kCompanyFields through detailColumns,
 * so a field added there enters both statements. Values are held in Company::text by column name
 * and exposed to templates by field name.
 */
#include "company.h"

#include "statements.h"

#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QStringList>

namespace data {
namespace {

QStringList detailColumns()
{
    QStringList columns;
    for (const CompanyField &field : kCompanyFields)
        columns.append(QString::fromLatin1(field.column));
    return columns;
}

}

bool hasCompanyTable(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("FIRMA"));
}

Company readCompany(fb::Connection &connection)
{
    Company company;
    if (!hasCompanyTable(connection))
        return company;
    const QStringList columns = detailColumns();
    // The detail columns come first in kCompanyFields order, so value(i) matches columns.at(i) and
    // LOGO sits at index columns.size().
    fb::Statement read(&connection, QStringLiteral("SELECT %1, LOGO FROM FIRMA WHERE ID = 1").arg(columns.join(QStringLiteral(", "))));
    read.open();
    if (!read.fetch())
        return company;
    for (int i = 0; i < columns.size(); ++i)
        company.text.insert(columns.at(i), read.value(i).toString());
    company.logo = read.value(int(columns.size())).toByteArray();
    return company;
}

void writeCompany(fb::Connection &connection, const Company &company)
{
    if (!hasCompanyTable(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("firma bilgileri"), connection.databaseName()));
    const QStringList columns = QStringList{QStringLiteral("ID")} + detailColumns() + QStringList{QStringLiteral("LOGO")};
    // For ID, UNVAN, ..., LOGO the two joins give "ID, UNVAN, ..., LOGO" and, after the template's
    // leading colon, ":ID, :UNVAN, ..., :LOGO".
    fb::Statement write(&connection, QStringLiteral("UPDATE OR INSERT INTO FIRMA (%1) VALUES (:%2) MATCHING (ID)")
                                         .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :"))));
    write.setParameter(QStringLiteral("ID"), 1);
    for (const QString &column : detailColumns()) {
        const QString value = company.text.value(column).trimmed();
        // Blank or missing text is stored as NULL, which readCompany reads back as an empty
        // string.
        write.setParameter(column, value.isEmpty() ? QVariant() : QVariant(value));
    }
    write.setParameter(QStringLiteral("LOGO"), company.logo.isEmpty() ? QVariant() : QVariant(company.logo));
    write.execute();
}

QVariantMap companyVariables(const Company &company)
{
    QVariantMap variables;
    for (const CompanyField &field : kCompanyFields)
        variables.insert(QStringLiteral("Firma.") + QString::fromLatin1(field.name), company.text.value(QString::fromLatin1(field.column)));
    variables.insert(QStringLiteral("Firma.Logo"), company.logo);
    return variables;
}

}
