#include "program.h"

#include <data/u_dm.h>
#include <ui/appfolder.h>
#include <ui/look.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace bench {

namespace {

// Watches for a paint of a widget or of any widget inside it.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
        : m_widget(widget)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Everything dirty is painted in the same pass as the first paint, so the first one ends it.
    void wait()
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_painted && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == m_widget || m_widget->isAncestorOf(static_cast<QWidget *>(watched))))
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

}

void showUntilPainted(QWidget &window)
{
    PaintWatch watch(&window);
    window.show();
    watch.wait();
}

void untilRepainted(QWidget &widget, const std::function<void()> &change)
{
    PaintWatch watch(&widget);
    change();
    watch.wait();
}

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
