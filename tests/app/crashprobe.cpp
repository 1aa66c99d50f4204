// Starts the program's real start-up with a default window whose first timer event
// throws, or a thread body that throws, as the first argument says ("event" or "thread").
// It prints what the bug report shows and closes the report as a person would. With "start"
// it prints "started" where the default window would open and quits with 0.
#include <cstdio>
#include <stdexcept>

#include <QApplication>
#include <QLineEdit>

#include <QTimer>

#include "app/guardedapplication.h"
#include "app/startup.h"
#include "platform/cothread.h"
#include "platform/exceptions.h"

namespace {

class FailingThread final : public CoThread
{
protected:
    QCoro::Task<> Run() override
    {
        co_await yieldNow();
        throw std::runtime_error("thread failure");
    }
};

class ProbeStartup final : public Startup
{
public:
    explicit ProbeStartup(QString where)
        : myWhere(std::move(where))
    { }

protected:
    void OpenDefaultWindow() override
    {
        if (myWhere == QLatin1String("start")) {
            std::puts("started");
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            return;
        }
        closeTheBugReportWhenItShows();
        if (myWhere == QLatin1String("thread"))
            myThread.Start();
        else
            QTimer::singleShot(0, [] { throw NilObjectException(QStringLiteral("probe")); });
    }

private:
    void closeTheBugReportWhenItShows()
    {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *message = window->findChild<QLineEdit *>(QStringLiteral("ErrorMessage"));
                if (window->isVisible() && message) {
                    std::printf("bug report: %s\n", qPrintable(message->text()));
                    std::fflush(stdout);
                    window->close();
                }
            }
        });
        poll->start(20);
    }

    QString myWhere;
    FailingThread myThread;
};

} // namespace

int main(int argc, char **argv)
{
    GuardedApplication application(argc, argv);
    ProbeStartup startup(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    return startup.Run();
}
