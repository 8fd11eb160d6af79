#include "errorreport.h"

#include "dialogs.h"

#include <fb/error.h>

#include <QApplication>
#include <QTimer>

namespace ui {

QString errorText(const std::exception &error)
{
    const auto *fbError = dynamic_cast<const fb::Error *>(&error);
    if (!fbError)
        return QString::fromUtf8(error.what());
    if (fbError->isLockConflict())
        return QStringLiteral("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; "
                              "değişikliğiniz kaydedilmedi. Biraz sonra yeniden deneyin.");
    if (fbError->isConnectionLost())
        return QStringLiteral("Veritabanı bağlantısı koptu; son kaydedilmemiş işlem veritabanına ulaşmadı. "
                              "Program şimdi kapanacak: sunucuya yeniden ulaşılınca programı yeniden başlatın; "
                              "kaydedilmiş olan her şey veritabanındadır.");
    // Firebird's own texts are English: a plain Turkish sentence goes first, the text stays for support.
    if (fbError->isFromServer() && !fbError->isConnectFailure() && fbError->details().isEmpty())
        return QStringLiteral("Veritabanı bu işlemi kabul etmedi; işlem yapılmadı.\n\n") + fbError->message();
    return fbError->message();
}

QString errorDetails(const std::exception &error)
{
    const auto *fbError = dynamic_cast<const fb::Error *>(&error);
    if (!fbError)
        return {};
    // The engine's words about a conflict or a lost line tell the user nothing; support may need them.
    if ((fbError->isLockConflict() || fbError->isConnectionLost()) && fbError->details().isEmpty())
        return fbError->message();
    return fbError->details();
}

namespace {
std::function<void()> g_connectionLost;
}

void setConnectionLostAction(std::function<void()> action)
{
    g_connectionLost = std::move(action);
}

void reportError(QWidget *parent, const std::exception &error)
{
    dialogs().error(parent, errorText(error), errorDetails(error));
    // Every later command would fail the same way: the program ends, after the report was read.
    const auto *fbError = dynamic_cast<const fb::Error *>(&error);
    if (fbError && fbError->isConnectionLost() && g_connectionLost)
        QTimer::singleShot(0, g_connectionLost);
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

NotBusy::NotBusy()
{
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++m_lifted;
    }
}

NotBusy::~NotBusy()
{
    for (int i = 0; i < m_lifted; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

}
