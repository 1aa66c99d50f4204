/*
 * Points the XDG variables at subfolders of one temporary folder, each named after its variable.
 */
#include "tests/support/testhome.h"

TestHome::TestHome()
{
    for (const char *name :
        { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(name, (myHome.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
}
