#pragma once

#include <QString>

#include <optional>

// What "Beni hatırla" keeps: a person's name and password for one book, on their own computer in
// a file only they can read. The shared book never holds them.
struct RememberedLogin
{
    QString user;
    QString password;
};

std::optional<RememberedLogin> rememberedLogin(const QString &book);
// Keeps login for book, or forgets it (nullopt). Failing to keep a preference loses nothing.
void rememberLogin(const QString &book, const std::optional<RememberedLogin> &login);
