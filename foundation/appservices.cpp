#include "foundation/appservices.h"

namespace {
AppServices *theApp = nullptr;
}

AppServices::~AppServices() = default;

AppServices *App()
{
    return theApp;
}

void RegisterApp(AppServices *app)
{
    theApp = app;
}
