#pragma once

#include <QString>

namespace fb {
class Connection;
}

namespace data {

// An account's e-mail address lives beside CARI (in CARI_EK), whose columns other programs share.
inline constexpr int kEmailSize = 100;

// Whether the book keeps e-mail addresses (made or upgraded by this version).
bool hasAccountEmails(fb::Connection &connection);
// The account's address; empty when it has none or the book keeps none.
QString accountEmail(fb::Connection &connection, int accountId);
// Saves it (not committed); empty clears it. A book without the table is refused with the
// command that adds it.
void setAccountEmail(fb::Connection &connection, int accountId, const QString &email);
// The account's payment term in days (0: due at once), beside the address; books without the
// terms' tables read 0 and refuse a term with the command that adds them.
bool hasPaymentTerms(fb::Connection &connection);
int accountTerm(fb::Connection &connection, int accountId);
void setAccountTerm(fb::Connection &connection, int accountId, int days);

// Why the text is no e-mail address, in Turkish; empty when it is one or is empty.
QString emailProblem(const QString &email);

}
