#pragma once

#include <QString>

namespace ui {

// A new folder for a file to be mailed, under the temporary folder: the mail program reads the
// file at its own pace, after we have handed it over, so it is left there. Folders of earlier
// mails older than a week are removed.
QString newMailFolder();

// Hands file to the user's mail program the desktop way (xdg-email), as the attachment of a new
// message with subject, to address when one is given. Throws ui::Error, in Turkish, when the
// desktop offers no way or the address could be read as an option.
void mailFile(const QString &file, const QString &subject, const QString &address);

}
