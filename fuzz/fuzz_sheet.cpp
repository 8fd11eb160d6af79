// Spreadsheets as the import reads them: the input as a CSV file, and split at the first two zero
// bytes into the shared strings and the sheet of an .xlsx workbook made around them.
#include <import/sheet.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <zip.h>

namespace {

const QString &folder()
{
    // Made once per process; the process ID in the name keeps parallel fuzzing processes apart.
    static const QString path = [] {
        const QString made = QDir::temp().filePath(QStringLiteral("fuzz_sheet_%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(made);
        return made;
    }();
    return path;
}

void readAll(import::SheetReader &reader)
{
    QList<QVariant> cells;
    // Stops after 100000 rows, so input that keeps yielding rows still ends; rowNumber is called
    // on every row.
    for (int rows = 0; rows < 100000 && reader.next(cells); ++rows)
        (void)reader.rowNumber();
}

void addPart(zipFile zip, const char *name, const QByteArray &bytes)
{
    zip_fileinfo info {};
    // A part that cannot be opened is skipped, and the rest of the workbook is still written.
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return;
    zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
    zipCloseFileInZip(zip);
}

}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString csv = folder() + QStringLiteral("/in.csv");
    {
        QFile file(csv);
        // When the file cannot be opened, the CSV reader meets whatever the path held before.
        if (file.open(QIODevice::WriteOnly))
            file.write(input);
    }
    try {
        auto reader = import::openCsv(csv);
        readAll(*reader);
    } catch (const import::SheetError &) {
    }

    // For example "A\0\0B" gives the strings "A" and the sheet "B"; without two zero bytes the
    // whole input is the sheet and the strings part is empty.
    const qsizetype split = input.indexOf(QByteArray("\0\0", 2));
    const QByteArray strings = split < 0 ? QByteArray() : input.left(split);
    const QByteArray sheet = split < 0 ? input : input.mid(split + 2);
    const QString xlsx = folder() + QStringLiteral("/in.xlsx");
    // APPEND_STATUS_CREATE starts a new archive on each input, over the last one.
    zipFile zip = zipOpen(QFile::encodeName(xlsx).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return 0;
    addPart(zip, "xl/workbook.xml",
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    addPart(zip, "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // Two styles, the second with the built-in date format 14, so style indexes 0 and 1 both
    // resolve.
    addPart(zip, "xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>");
    addPart(zip, "xl/sharedStrings.xml", strings);
    addPart(zip, "xl/worksheets/sheet1.xml", sheet);
    zipClose(zip, nullptr);
    try {
        auto reader = import::openXlsx(xlsx);
        readAll(*reader);
    } catch (const import::SheetError &) {
    }
    return 0;
}
