#pragma once

#include <exception>

#include <QMainWindow>
#include <QStringList>
#include <QTest>

#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/menurouter.h"
#include "platform/unhandledfailure.h"

// Shows a window and lets the front-window tracker and the menu router catch up.
inline void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    QTest::qWait(20);
}

// A window with the menu bar whose handlers write "name: item" into a shared journal.
class StubWindow final : public QMainWindow
{
public:
    StubWindow(const QString &name, QStringList &journal)
        : myJournal(journal)
    {
        setObjectName(name);
        MenuBar1::Get()->InstallOn(this);
    }

    void Serve(const QString &item)
    {
        MenuHandlers::Of(this).Add(
            item, [this, item] { myJournal.append(objectName() + ": " + item); });
    }

private:
    QStringList &myJournal;
};

// Stands in for the application object: serves items after the front window and takes
// the exceptions of failing commands.
class StubApplication final : public QObject
{
public:
    explicit StubApplication(QStringList &journal)
        : myJournal(journal)
    {
        MenuBar1::Get()->Router().SetApplication(&MenuHandlers::Of(this));
        UnhandledFailure::Install([this](std::exception_ptr e) { failure = e; });
    }
    ~StubApplication() override
    {
        MenuBar1::Get()->Router().SetApplication(nullptr);
        UnhandledFailure::Install({});
    }

    void Serve(const QString &item)
    {
        MenuHandlers::Of(this).Add(item, [this, item] { myJournal.append("app: " + item); });
    }

    std::exception_ptr failure;

private:
    QStringList &myJournal;
};
