#pragma once

#include <QString>

namespace fb {

// A folder for the embedded engine's lock files (when the user set no FIREBIRD_LOCK) that only
// this user can reach: $XDG_RUNTIME_DIR/velkora-firebird, or TMPDIR/velkora-firebird-UID made
// with mode 0700. A folder of that name that belongs to someone else, is open to others or is a
// link is refused with fb::Error: another user could block or tamper with every book's locks there.
QString privateLockFolder();

}
