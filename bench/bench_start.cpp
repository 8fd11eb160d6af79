// Start-up until the login window is on screen: Velkora on a small embedded book, against a bare
// Qt program that shows the same two windows (a maximised main window with its tool bar, then the
// login dialog with its editors) after the same attach and the two reads the login makes.
#include "common.h"

#include <app/program.h>

#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Ends the process the moment a window of the given name is painted, saying so.
class LoginWatch : public QObject
{
public:
    explicit LoginWatch(const QString &name)
        : m_name(name)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_name) {
            std::puts("login shown");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    QString m_name;
};

int bare(int argc, char **argv, const QString &book, bool withData)
{
    QApplication app(argc, argv);
    QIcon::setThemeName(QStringLiteral("oxygen"));
    QMainWindow main;
    auto *bar = new QToolBar(&main);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const char *caption : {"Cari", "Cari Hareketler", "İşlem Parametreleri", "Rapor", "Ayarlar", "Yardım", "Çıkış"}) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromUtf8(caption));
        button->setIcon(QIcon::fromTheme(QStringLiteral("configure")));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->addWidget(button);
    }
    main.addToolBar(Qt::LeftToolBarArea, bar);
    main.setCentralWidget(new QLabel(QStringLiteral("Cari Hesap Takibi"), &main));
    main.showMaximized();
    QTimer::singleShot(0, &main, [&] {
        fb::Connection connection;
        if (withData) {
            connection.setDatabaseName(book);
            connection.ensureTransaction();
            bench::rawFirstRows(connection, QStringLiteral("SELECT * FROM AYAR"), 1);
            bench::rawFirstRows(connection, QStringLiteral("SELECT * FROM KULLANICI"), 100);
        }
        QDialog login(&main);
        login.setFixedSize(617, 382);
        new QLabel(QStringLiteral("Velkora Free"), &login);
        auto *books = new QComboBox(&login);
        books->setEditable(true);
        books->setGeometry(127, 55, 442, 35);
        books->addItem(book);
        for (int i = 0; i < 2; ++i)
            (new QLineEdit(&login))->setGeometry(127, 96 + 40 * i, 121, 35);
        (new QCheckBox(QStringLiteral("Beni hatırla"), &login))->setGeometry(24, 184, 249, 30);
        (new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("Giriş"), &login))->setGeometry(24, 224, 113, 65);
        (new QPushButton(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("Çıkış"), &login))->setGeometry(152, 224, 113, 65);
        auto *image = new QLabel(&login);
        image->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-password")).pixmap(128, 128));
        login.setObjectName(QStringLiteral("login"));
        app.installEventFilter(new LoginWatch(QStringLiteral("login")));
        login.exec();
    });
    return app.exec();
}

// The program itself, as its main runs it, watched from here: the moment its login is painted
// the line is written and the process ends.
int runOurs(int argc, char **argv)
{
    return runVelkora(argc, argv, [](QApplication &app) { app.installEventFilter(new LoginWatch(QStringLiteral("F_Giris"))); });
}

// Wall time from starting the program until it says the login is shown.
double timeToLogin(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (process.canReadLine() && process.readLine().startsWith("login shown")) {
            const double ms = timer.nsecsElapsed() / 1e6;
            process.waitForFinished(5000);
            return ms;
        }
        process.waitForReadyRead(5000);
    }
    std::fprintf(stderr, "%s did not show its login: %s\n", qPrintable(program), process.readAllStandardError().constData());
    std::exit(1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

}

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--ours") {
        int programArgc = 1;
        return runOurs(programArgc, argv);
    }
    if (argc >= 3 && QByteArray(argv[1]) == "--bare")
        return bare(argc, argv, QString::fromLocal8Bit(argv[2]), true);
    if (argc >= 3 && QByteArray(argv[1]) == "--bare-nodata")
        return bare(argc, argv, QString::fromLocal8Bit(argv[2]), false);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The program reads Database.txt beside itself: this one, copied to a folder of its own,
    // runs it.
    const QString program = dir.filePath(QStringLiteral("velkora"));
    QFile::copy(QCoreApplication::applicationFilePath(), program);
    const QString book = bench::makeBook(dir.path(), 100, 2);
    QFile list(dir.filePath(QStringLiteral("Database.txt")));
    list.open(QIODevice::WriteOnly);
    list.write(book.toUtf8() + "\n");
    list.close();

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> ours, withData, nodata;
    for (int i = 0; i < 21; ++i) {
        ours.push_back(timeToLogin(program, {QStringLiteral("--ours")}));
        withData.push_back(timeToLogin(self, {QStringLiteral("--bare"), book}));
        nodata.push_back(timeToLogin(self, {QStringLiteral("--bare-nodata"), book}));
    }
    bench::figure(QStringLiteral("start until the login is shown, vs bare Qt + same reads"), median(ours), median(withData),
                  1.5, QStringLiteral("ms (wall)"));
    std::printf("the bare program without opening the book: %.1f ms (ours %.2fx of it)\n", median(nodata),
                median(ours) / median(nodata));
    return 0;
}
