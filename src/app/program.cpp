#include "program.h"

#include "termination.h"
#include "u_L_AnaMenu.h"

#include <about/u_F_Help.h>
#include <fb/client.h>
#include <ui/errorreport.h>
#include <ui/look.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int runVelkora(int &argc, char **argv, const std::function<void(QApplication &)> &started)
{
    blockTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkora"));
    // The desktop entry's name ties the windows to the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velkora.Velkora"));
    QIcon appIcon(QStringLiteral(":/velkora/velkora-256.png"));
    appIcon.addFile(QStringLiteral(":/velkora/velkora-64.png"));
    QApplication::setWindowIcon(appIcon);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QTranslator qtTurkish;
    if (qtTurkish.load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTurkish);
    ui::installLook();
    if (started)
        started(app);

    QApplication::setQuitOnLastWindowClosed(false);
    L_AnaMenu = new TL_AnaMenu;
    QObject::connect(L_AnaMenu, &TL_AnaMenu::ended, &app, &QApplication::quit, Qt::QueuedConnection);
    watchTerminationSignals(&app);
    // After a lost connection nothing can be saved any more: the program closes as on a signal.
    ui::setConnectionLostAction(closeEverything);
    // Made at start and never shown; "Yardım" makes its own.
    F_Help = new TF_Help(nullptr);
    L_AnaMenu->showMaximized();
    const int result = app.exec();
    delete F_Help;
    delete L_AnaMenu;
    fb::shutdownClient();
    return result;
}
