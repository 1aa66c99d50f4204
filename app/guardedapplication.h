#pragma once

#include <QApplication>

// The Qt application whose event dispatch stops every exception that an event handler
// lets escape and reports it as a failure that nothing handled, so that no exception ever
// unwinds through Qt.
class GuardedApplication final : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
