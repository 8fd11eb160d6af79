#pragma once

#include <QString>

namespace fb {

// The folder the embedded engine keeps its lock files in: FIREBIRD_LOCK when the user set it,
// else a folder only this user can reach ($XDG_RUNTIME_DIR/velkora-firebird, or
// TMPDIR/velkora-firebird-UID made with mode 0700). A folder of that name that belongs to someone
// else, is open to others or is a link is refused with fb::Error: another user could block or
// tamper with every book's locks there.
QString privateLockFolder();

}
