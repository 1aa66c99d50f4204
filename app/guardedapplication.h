#pragma once

#include <exception>
#include <functional>

#include <QApplication>

// The Qt application whose event dispatch stops every exception that an event handler
// lets escape and hands it to the application's unhandled-exception path, so that no
// exception ever unwinds through Qt.
class GuardedApplication final : public QApplication
{
    Q_OBJECT

public:
    using Handler = std::function<void(std::exception_ptr)>;

    GuardedApplication(int &argc, char **argv);

    void SetUnhandledExceptionHandler(Handler handler) { myHandler = std::move(handler); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    Handler myHandler;
};
