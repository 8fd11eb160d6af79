#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Names compared and ordered by Turkish rules inside the database. Text is code page 1254 under
// character set NONE, where the engine's UPPER knows a-z only, so the Turkish letters are mapped
// by REPLACE first. The expressions are those of the schema's indexes, so searches and the list
// order stay index-driven; db/schema.sql spells them out and a test holds the two together.

// The column in Turkish capitals: i -> İ, ı -> I, ş ğ ü ö ç -> Ş Ğ Ü Ö Ç, then a-z -> A-Z.
QString turkishFoldedColumn(const QString &column);
// A key whose byte order is the Turkish alphabet, case-insensitive:
// A B C Ç D E F G Ğ H I İ J K L M N O Ö P R S Ş T U Ü V Y Z.
QString turkishSortKey(const QString &column);
// The bytes turkishSortKey gives for a value, for ordering rows on this side: compared byte by
// byte (trailing blanks aside, as the engine compares) they sort as the engine sorts the key.
QByteArray turkishSortKeyOf(const QString &text);
// Typed text folded as turkishFoldedColumn folds the column.
QString turkishFolded(const QString &text);
// An SQL string literal: in single quotes, each inner quote doubled.
QString quotedLiteral(const QString &text);

// Folded to the base letters as well, for columns that hold Turkish words in ASCII ("BORC",
// "BORCLU"): ç ğ ı i ö ş ü, small or capital, become C G I I O S U, then a-z -> A-Z.
QString baseFoldedColumn(const QString &column);
QString baseFolded(const QString &text);

enum class TextMatch { Prefix, Contains };
// "expression LIKE '…' ESCAPE '\'" that finds text as typed: "%" and "_" match only themselves.
// text is already folded as expression is. A text longer than maxLength (the column's size) can
// match no value: "1 = 0", and no over-long key reaches an index.
QString likeCondition(const QString &expression, const QString &text, TextMatch match, int maxLength);

}
