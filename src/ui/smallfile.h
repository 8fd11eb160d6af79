#pragma once

#include <QByteArray>
#include <QString>

namespace ui {

// A file the program reads whole (Database.txt, a template, a grid layout, a picture). Only a
// regular file is opened, without blocking (a FIFO or a device would hang or never end), and at
// most limit bytes are read: one more means the file is too large.
struct SmallFile
{
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;
    // Why it was not read, in Turkish, naming the file; empty when read.
    QString problem;
    bool ok() const { return status == Status::Read; }
};
SmallFile readSmallFile(const QString &path, qint64 limit);

// A title as a file's name (without extension): what no file name can hold becomes "_", and a
// name may not start with a dot.
QString fileNameOf(const QString &title);

}
