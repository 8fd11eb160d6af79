/*
 * Cuts an SQL script into statements and runs them one at a time. splitScript reads the text once.
 * It copies quoted runs whole, turns block comments into a space, drops line comments and cuts at
 * the current terminator. A piece that is a SET TERM line changes the terminator and does not
 * become a statement.
 */
#include "script.h"

#include "connection.h"

#include <QRegularExpression>

namespace fb {

QStringList splitScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto flush = [&](const QString &text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return;
        // Example: "SET TERM ^ ;" is cut at ";" into "SET TERM ^", so later statements end at "^"
        // until "SET TERM ; ^" switches back.
        const auto match = setTerm.match(trimmed);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements.append(trimmed);
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = script.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            current += script.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += u' ';
        } else if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (script.mid(i, terminator.size()) == terminator) {
            flush(current);
            current.clear();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    flush(current);
    return statements;
}

void runScript(Connection &connection, const QString &script)
{
    for (const QString &statement : splitScript(script)) {
        connection.execute(statement);
        connection.commitRetaining();
    }
}

}
