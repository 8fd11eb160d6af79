#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace fb {
class Connection;
}

// Program users and passwords, and the members of an office sharing a book through a server.
namespace office {

// The role a member attaches with; one name for every book and tool.
inline const QString kRole = QStringLiteral("VELKORA_KULLANICI");
// PBKDF2-SHA256 rounds of a new digest; each digest keeps its own count.
constexpr int kDigestRounds = 200000;

// The hex digest of password with a hex salt.
QString digestOf(const QString &password, const QString &saltHex, int rounds);

// Whether the attachment works as an office member (with the role).
bool isMember(fb::Connection &connection);

// The ID of the user of that name whose password it is; nothing for a wrong password. The name
// must exist (the caller says "Kullanıcı tanımsız" before). Runs where a member cannot read the
// stored values when the book has the procedures; compares KULLANICI.SIFRE otherwise.
std::optional<int> checkPassword(fb::Connection &connection, const QString &name, const QString &password);

// Whether the book keeps passwords as digests (converted, or made by the book tool).
bool keepsDigests(fb::Connection &connection);

// Gives a user a password the way the book keeps them; in a book without the procedures, in
// KULLANICI.SIFRE. Not committed.
void setPassword(fb::Connection &connection, int userId, const QString &password);

// Replaces every plain password with its digest and empties KULLANICI.SIFRE (the book's
// administrator; other programs then no longer log in). Committed; the number of users.
int convertPasswords(fb::Connection &connection);

// A member's name: the server login and the program user of the same name. Letters a–z, digits and
// "_", beginning with a letter, at most 20 characters (KULLANICI's width); empty when valid,
// otherwise why not, in Turkish.
QString memberNameProblem(const QString &name);

// Through the administrator's attachment to a book with the role: makes the server login (SRP)
// or gives an existing one this password, grants the role, and adds the program user with the
// same name and password (or gives an existing one this password). Committed.
void addMember(fb::Connection &admin, const QString &name, const QString &password);

// Removes the program user and the role's grant in this book; the server login too with
// dropLogin. Refuses the book's last user. Committed.
void removeMember(fb::Connection &admin, const QString &name, bool dropLogin);

// The book's program users, by ID; the first of them manages the others.
struct User
{
    int id = 0;
    QString name;
};
QList<User> users(fb::Connection &connection);
// Why a user may not have this name (empty, too long, blanks at either end, taken by another
// user; exceptId is the user being renamed), in Turkish; empty when it may.
QString userNameProblem(fb::Connection &connection, const QString &name, int exceptId = 0);
// These refuse with fb::Error what userNameProblem names, a user's own removal and the last
// user's. Not committed.
int addUser(fb::Connection &connection, const QString &name, const QString &password);
void renameUser(fb::Connection &connection, int id, const QString &name);
void removeUser(fb::Connection &connection, int id, int currentUserId);

// Changes the server password of the attachment's own login (a member changing their own);
// committed at once, apart from the attachment's transaction.
void changeOwnLoginPassword(fb::Connection &connection, const QString &password);

}
