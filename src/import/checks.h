#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

namespace fb {
class Connection;
}

// What importing accounts and importing vouchers check alike.
namespace import {

// A cell's text for a column of size characters (0: no limit): refused for a character code page
// 1254 cannot hold, and when longer, cut (and said) or refused; caption and column name the place.
struct FittedText
{
    QString text;
    QString refused;
    QString cut;
};
FittedText fitText(const QVariant &cell, const QString &caption, int column, int size, bool mayCut);

// A number cell, or a text in Turkish form ("1.234,56", "-5"); nothing for an empty cell, and
// then why in problem when the text is no number.
std::optional<double> amountOf(const QVariant &cell, QString *problem);

// A side as written: +1 for B, Borç, Borçlu; -1 for A, Alacak, Alacaklı; nothing otherwise.
std::optional<int> sideSign(const QString &text);

// The book's active accounts by code.
QHash<QString, int> accountCodes(fb::Connection &connection);

// Transaction types made on demand: a voucher's type the book lacks is added for its kind
// (1 debit, 2 credit).
class TypeMaker
{
public:
    explicit TypeMaker(fb::Connection &connection);
    void ensure(int kind, const QString &name);

private:
    fb::Connection &m_connection;
    QSet<QString> m_known;
};

}
