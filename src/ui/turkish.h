#pragma once

#include <QString>

namespace ui {

// Capitals as a Turkish typist expects them: i -> İ, ı -> I, every other letter to its capital.
QString turkishUpper(const QString &text);
// The Turkish i rule alone, for a typed key: i -> İ, ı -> I.
QString turkishKeyRule(const QString &typed);
// Capitals by the plain rule: a-z only; every other character unchanged.
QString asciiUpper(const QString &text);
// An SQL string literal: in single quotes, each inner quote doubled.
QString quotedLiteral(const QString &text);

}
