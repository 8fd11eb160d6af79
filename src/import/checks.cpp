/*
 * Checks and conversions shared by the account and voucher imports. fitText, amountOf and sideSign
 * turn one cell into a stored value or a Turkish message saying why it is refused. accountCodes
 * loads the book's active codes once, for lookups without further queries. TypeMaker loads the
 * existing transaction types in its constructor, then ensure adds only the missing ones.
 */
#include "checks.h"

#include "sheet.h"

#include <data/statements.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <ui/turkish.h>

namespace import {

FittedText fitText(const QVariant &cell, const QString &caption, int column, int size, bool mayCut)
{
    // The text comes from cellText, so a number cell is checked as its digits; both messages start
    // empty.
    FittedText fitted {cellText(cell), {}, {}};
    // The character check returns at once, so a cell refused for a character is never also
    // measured for length.
    if (const QString bad = fb::cp1254::firstUnmappableCharacter(fitted.text); !bad.isEmpty()) {
        fitted.refused = QStringLiteral("%1 (%2 sütunu): \"%3\" karakteri Türkçe kod sayfasında (1254) yok.")
                             .arg(caption, columnLetters(column), bad);
        return fitted;
    }
    if (size > 0 && fitted.text.size() > size) {
        const QString said = QStringLiteral("%1 (%2 sütunu) %3 karakter; en çok %4 olabilir")
                                 .arg(caption, columnLetters(column))
                                 .arg(fitted.text.size())
                                 .arg(size);
        if (mayCut)
            fitted.cut = said + QStringLiteral(", %1 karakteri kesildi.").arg(fitted.text.size() - size);
        else
            fitted.refused = said + u'.';
        // The text is cut to size whether it was cut or refused, so callers always get at most
        // size characters: 45 characters with size 40 and mayCut reports 5 characters cut.
        fitted.text.truncate(size);
    }
    return fitted;
}

std::optional<double> amountOf(const QVariant &cell, QString *problem)
{
    // An empty or invalid cell gives nothing and leaves problem untouched, so callers can tell a
    // missing amount from a bad one.
    if (!cell.isValid() || cellText(cell).isEmpty())
        return std::nullopt;
    // A cell already numeric (xlsx gives these; the CSV reader gives only text) is taken as is,
    // without parsing.
    if (cell.typeId() == QMetaType::Double)
        return cell.toDouble();
    const ui::ParsedNumber number = ui::parseTurkishNumber(cellText(cell));
    // problem is written only here, so it must point somewhere whenever a cell may hold text; a
    // failure without its own reason is reported as no number.
    if (!number.ok) {
        *problem = QStringLiteral("\"%1\": %2").arg(cellText(cell), number.problem.isEmpty() ? QStringLiteral("sayı değil.") : number.problem);
        return std::nullopt;
    }
    return number.value;
}

std::optional<int> sideSign(const QString &text)
{
    // Normalizing drops case, Turkish letters and spaces: "Borçlu" becomes BORCLU and matches the
    // BORC prefix, and "a" becomes A.
    const QString side = normalizedHeading(text);
    if (side == QLatin1String("B") || side.startsWith(QLatin1String("BORC")))
        return 1;
    if (side == QLatin1String("A") || side.startsWith(QLatin1String("ALACAK")))
        return -1;
    return std::nullopt;
}

QHash<QString, int> accountCodes(fb::Connection &connection)
{
    connection.ensureTransaction();
    fb::Statement codes(&connection, QStringLiteral("SELECT CARI_KODU, CARI_ID FROM CARI WHERE AKTIFLIK = %1").arg(data::kActive));
    codes.open();
    QHash<QString, int> accounts;
    while (codes.fetch())
        accounts.insert(codes.value(0).toString().trimmed(), codes.value(1).toInt());
    return accounts;
}

TypeMaker::TypeMaker(fb::Connection &connection)
    : m_connection(connection)
{
    // Every existing type is loaded once as "kind|name", so ensure needs no query per voucher.
    fb::Statement known(&connection, QStringLiteral("SELECT ID, ISLEM_TIPI FROM ISLEM_TIPI"));
    known.open();
    while (known.fetch())
        m_known.insert(known.value(0).toString() + u'|' + known.value(1).toString());
}

void TypeMaker::ensure(int kind, const QString &name)
{
    const QString key = QString::number(kind) + u'|' + name;
    // An empty name is never added, and a pair already known costs nothing.
    if (name.isEmpty() || m_known.contains(key))
        return;
    fb::Statement add(&m_connection, QStringLiteral(
        "INSERT INTO ISLEM_TIPI (SN, ID, ISLEM_TIPI, FIS_TIPI) VALUES (GEN_ID(ISLEM_TIPI_SN_GEN, 1), :ID, :AD, :FIS)"));
    add.setParameter(QStringLiteral("ID"), kind);
    add.setParameter(QStringLiteral("AD"), name);
    // Kind 1 gets voucher side B; any other kind gets A.
    add.setParameter(QStringLiteral("FIS"), kind == 1 ? QStringLiteral("B") : QStringLiteral("A"));
    add.execute();
    // Recorded after the insert, so a type asked for twice in one import is inserted only once.
    m_known.insert(key);
}

}
