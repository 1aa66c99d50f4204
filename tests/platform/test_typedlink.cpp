#include <chrono>

#include <gtest/gtest.h>

#include "platform/httpsocket.h"
#include "platform/typedlink.h"
#include "tests/platform/httpfetchways.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace std::chrono_literals;
using testsupport::runTask;
using testsupport::TestHttpServer;

// What goes out on the wire for a link as typed: a valid link as it stands, the rest encoded
// the way an address bar does it, every "%" that begins no escape encoded once.
TEST(TypedLink, IsRequestedAsTypedWithOnlyWhatCannotGoOutEncoded)
{
    struct Case
    {
        QString typed; // path and query after the server's address
        QByteArray target; // what the server receives
    };
    const Case cases[] = {
        { "/my%20pic.jpg", "/my%20pic.jpg" },
        { "/my pic.jpg", "/my%20pic.jpg" },
        { "/my%20pic%.jpg", "/my%20pic%25.jpg" },
        { "/100%", "/100%25" },
        { "/%zz%4%%41", "/%25zz%254%25A" },
        { "/a%25b.jpg", "/a%25b.jpg" },
        { QString::fromUtf8("/caf\xc3\xa9 \xe2\x82\xac.jpg"), "/caf%C3%A9%20%E2%82%AC.jpg" },
        { "/a%3Fb%23c%2F.jpg", "/a%3Fb%23c%2F.jpg" },
        { "/a.jpg#part", "/a.jpg" },
        { "/show.php?id=7&name=a b&x=%2F&y=%", "/show.php?id=7&name=a%20b&x=%2F&y=%25" },
        { "/!$&'()*+,;=:@-._~.jpg", "/!$&'()*+,;=:@-._~.jpg" },
    };
    TestHttpServer server;
    HTTPSocket socket;
    for (const httptest::FetchWay way : { httptest::FetchWay::IntoResult,
             httptest::FetchWay::IntoDevice, httptest::FetchWay::IntoFile }) {
        for (const Case &c : cases) {
            const QUrl url = TypedLink::ToUrl(server.url().toString(QUrl::RemovePath) + c.typed);
            const qsizetype before = server.requests().size();
            runTask(httptest::fetchBy(way, socket, url, 5, 1024));
            ASSERT_EQ(server.requests().size(), before + 1) << c.typed.toStdString();
            EXPECT_EQ(server.requests().constLast().target, c.target)
                << httptest::wayName(way) << " " << c.typed.toStdString();
        }
    }
}
