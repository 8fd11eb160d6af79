#pragma once

#include "statement.h"

#include <QStringList>

class QWidget;

// Statements of every account in the account list (its current search), for one period.
struct BatchOptions
{
    StatementPeriod period;
    // One PDF, each account from a new page with its own page numbers; else a PDF per account.
    bool onePdf = true;
    // Accounts with no voucher in the period are left out.
    bool skipQuiet = false;
};

// The window that asks for the period and the options.
bool askBatchOptions(QWidget *parent, BatchOptions &options);

// Writes the statements to target (a PDF file, or a folder for one PDF per account, named by
// account code and name). Files already in the folder are overwritten or skipped as the user
// answers, or nothing is written; each file replaces the old one only once it is whole. A
// progress bar can cancel; the accounts' current row is kept.
// Returns how many statements were written; -1 when cancelled: the files this run made are gone
// then, and every file that was there before is as it was or wholly replaced.
int writeBatchStatements(QWidget *parent, StatementSource &source, const BatchOptions &options, const QString &target,
                         int *skippedExisting = nullptr);

// "C12 Şahin Yapı / Tic." -> "C12 Şahin Yapı _ Tic..pdf": what a file name cannot hold is replaced.
QString statementFileName(const QString &code, const QString &name);
// The names made unique, in order, regardless of letter case: a second "C1 Ali.pdf" becomes
// "C1 Ali (2).pdf".
QStringList uniqueFileNames(const QStringList &names);
