// Makes the program's preferences store in the folder that XDG_CONFIG_HOME names, changes one
// setting and prints what the store then holds. The tests run it as a child, so that a file
// that would block or flood the store cannot take the test program with it.
#include <cstdio>

#include <QCoreApplication>

#include "foundation/qvapppreferences.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QVAppPreferences preferences;
    preferences.SetProperty(QStringLiteral("probe"), QStringLiteral("set"));
    std::printf("numberOfWorkers=%s probe=%s\n",
        qPrintable(preferences.GetProperty(QStringLiteral("numberOfWorkers")).StringValue()),
        qPrintable(preferences.GetProperty(QStringLiteral("probe")).StringValue()));
    return 0;
}
