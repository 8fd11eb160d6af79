#include "program.h"

#include <data/u_dm.h>

namespace bench {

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
