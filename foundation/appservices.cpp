#include "foundation/appservices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/systemlog.h"

namespace {
AppServices *theApp = nullptr;
}

AppServices::~AppServices() = default;

void AppServices::ShowError(const QString &reason, const QString &explanation)
{
    SystemLog::Write(1, reason + QLatin1Char(' ') + explanation);
}

bool AppServices::HasMenuBar() const
{
    return false;
}

AppServices *App()
{
    return theApp;
}

void RegisterApp(AppServices *app)
{
    theApp = app;
}

QString ApplicationFileName()
{
    if (theApp)
        return theApp->ApplicationName();
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
