#include "app/guardedapplication.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!myHandler)
            std::terminate();
        myHandler(std::current_exception());
        return false;
    }
}
