#include <gtest/gtest.h>

#include <QUrl>

#include "foundation/appversion.h"
#include "foundation/makerserver.h"
#include "foundation/programuseragent.h"
#include "tests/support/qtprinters.h"

TEST(ProgramUserAgent, NamesTheProgramAndTheMakersInformationPage)
{
    qunsetenv("HARROWIN_SERVER");
    EXPECT_EQ(ProgramUserAgent(),
        "Mozilla/5.0 (compatible; Harrowin/" + AppVersion::ShortVersion().toUtf8()
            + "; +http://www.quorvel.example/harrowin/bot.html)");
    qputenv("HARROWIN_SERVER", "http://127.0.0.1:8080/");
    EXPECT_EQ(MakerServer::Address(), QUrl("http://127.0.0.1:8080"));
    EXPECT_EQ(MakerServer::Link("/emu.php"), QUrl("http://127.0.0.1:8080/emu.php"));
    EXPECT_TRUE(ProgramUserAgent().endsWith("; +http://127.0.0.1:8080/harrowin/bot.html)"));
    // A setting that names no server is refused, never replaced by the built-in address.
    for (const char *refused :
        { "not a server", "127.0.0.1:19500", "ftp://127.0.0.1/", "http://" }) {
        qputenv("HARROWIN_SERVER", refused);
        EXPECT_TRUE(MakerServer::Address().isEmpty()) << refused;
        EXPECT_TRUE(MakerServer::Link("/emu.php").isEmpty()) << refused;
        EXPECT_EQ(MakerServer::SettingError(),
            QStringLiteral("HARROWIN_SERVER is no http or https link: \"%1\"")
                .arg(QLatin1String(refused)));
        EXPECT_EQ(ProgramUserAgent(),
            "Mozilla/5.0 (compatible; Harrowin/" + AppVersion::ShortVersion().toUtf8() + ")");
    }
    qunsetenv("HARROWIN_SERVER");
    EXPECT_EQ(MakerServer::SettingError(), "");
}
