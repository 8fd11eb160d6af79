#pragma once

#include <QString>

namespace bench {

// The data module on the book at path, as a login leaves it: connected, the transaction
// started, AYAR and NUM open.
void openBook(const QString &path);

}
