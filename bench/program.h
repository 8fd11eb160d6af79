#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace bench {

// The data module on the book at path, as a login leaves it: connected, the transaction
// started, AYAR and NUM open.
void openBook(const QString &path);

// Shows window and returns once it is painted for the first time: what a user waits for (on
// the offscreen platform, painted into its backing store).
void showUntilPainted(QWidget &window);
// Runs change, then returns once widget, or a widget in it, is painted again.
void untilRepainted(QWidget &widget, const std::function<void()> &change);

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
