#include "program.h"

#include <data/u_dm.h>
#include <ui/appfolder.h>
#include <ui/look.h>

namespace bench {

int &WindowBench::offscreen(int &argc)
{
    // Before the application exists: the platform is chosen as it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

WindowBench::WindowBench(int &argc, char **argv)
    : m_app(offscreen(argc), argv)
{
    ui::installLook();
    ui::setAppFolder(m_dir.path());
}

void openBook(const QString &path)
{
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(path);
    dm->IBDatabase->connect();
    dm->IBTransaction->start();
    dm->Ayar->open();
    dm->Num->open();
}

}
