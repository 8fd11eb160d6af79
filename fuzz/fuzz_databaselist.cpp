// Database.txt as the login reads it: UTF-8 with or without a mark, else code page 1254.
#include <app/booklist.h>

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    booklist::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
