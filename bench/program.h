#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

namespace bench {

// The data module on the book at path, as a login leaves it: connected, the transaction
// started, AYAR and NUM open.
void openBook(const QString &path);

// What a benchmark of the windows runs in: the offscreen platform, the program's look, and a
// folder of its own that stands for the program's folder.
class WindowBench
{
public:
    WindowBench(int &argc, char **argv);
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    static int &offscreen(int &argc);

    QApplication m_app;
    QTemporaryDir m_dir;
};

}
