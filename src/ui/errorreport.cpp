#include "errorreport.h"

#include "dialogs.h"

#include <fb/error.h>

namespace ui {

QString errorText(const std::exception &error)
{
    const auto *fbError = dynamic_cast<const fb::Error *>(&error);
    if (!fbError)
        return QString::fromUtf8(error.what());
    if (fbError->isLockConflict())
        return QStringLiteral("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; "
                              "değişikliğiniz kaydedilmedi. Biraz sonra yeniden deneyin.\n\n")
               + fbError->message();
    if (fbError->isConnectionLost())
        return QStringLiteral("Veritabanı bağlantısı koptu; son kaydedilmemiş işlem veritabanına ulaşmadı.\n\n")
               + fbError->message();
    // Firebird's own texts are English: a plain Turkish sentence goes first, the text stays for support.
    if (fbError->isFromServer() && !fbError->isConnectFailure())
        return QStringLiteral("Veritabanı bu işlemi kabul etmedi; işlem yapılmadı.\n\n") + fbError->message();
    return fbError->message();
}

void reportError(QWidget *parent, const std::exception &error)
{
    dialogs().error(parent, errorText(error));
}

}
