// A grid layout file (ini/*.ini) as a window restores it.
#include <db/datasource.h>
#include <db/query.h>
#include <ui/datagrid.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Made once, kept for the whole run and never deleted.
QTemporaryDir *g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The offscreen platform is set before QApplication exists, so widgets can be made without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("L.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // A query without a connection feeds the grid, whose three columns are the ones the layout
    // file may change.
    db::Query query(nullptr, QStringLiteral("Q"));
    db::DataSource source(&query, QStringLiteral("S"));
    ui::DataGrid grid(&source);
    grid.setColumns({{QStringLiteral("CARI_ID")}, {QStringLiteral("CARI_ADI"), 120}, {QStringLiteral("BT"), 20}});
    grid.restoreLayout(path);
    return 0;
}
