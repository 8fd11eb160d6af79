#pragma once

#include <QString>

namespace ui {

// Capitals as a Turkish typist expects them: i -> İ, ı -> I, every other letter to its capital.
QString turkishUpper(const QString &text);
// The Turkish i rule alone, for a typed key: i -> İ, ı -> I.
QString turkishKeyRule(const QString &typed);
// Capitals by the plain rule: a-z only; every other character unchanged.
QString asciiUpper(const QString &text);

// A number as a Turkish user types it: "1.234,56", "1234,56", "1234", "-5". Grouping dots must
// stand every three digits, so "12.34" is refused rather than read as 1234.
struct ParsedNumber
{
    bool ok = false;
    double value = 0;
    // Why the text was refused, in Turkish; empty when ok or when the text is empty.
    QString problem;
    // Refused only because the last group of digits is not complete yet ("1.2" on the way to "1.234").
    bool incomplete = false;
    // Digits after the comma that count ("1,50" has 1).
    int decimals = 0;
};
// More digits than a double keeps exactly would be stored changed; they are refused.
constexpr int kMaxNumberDigits = 15;
ParsedNumber parseTurkishNumber(const QString &text);

}
