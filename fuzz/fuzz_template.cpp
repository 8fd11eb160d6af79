// A template file as the program reads it: parsed, its expressions compiled, laid out.
#include <report/engine.h>
#include <report/error.h>
#include <report/template.h>

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    try {
        report::Template tpl;
        tpl.loadXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        report::prepareReport(tpl, {});
        tpl.toXml();
    } catch (const report::Error &) {
        // Refused with a message: what a damaged or hostile template must get.
    }
    return 0;
}
