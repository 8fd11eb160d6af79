#pragma once

#include <QString>
#include <QStringList>

namespace fb {

class Connection;

// Splits an SQL script into statements at its terminator, honouring SET TERM and skipping
// comments and quoted text.
QStringList splitScript(const QString &script);

// Runs every statement of the script, committing after each so that later ones see the schema.
void runScript(Connection &connection, const QString &script);

}
