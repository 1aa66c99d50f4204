#include <gtest/gtest.h>

#include "crawler/pagetext.h"
#include "tests/support/qtprinters.h"

namespace {

struct Case
{
    const char *what;
    QByteArray body;
    QString contentType;
    QString expected;
};

QByteArray utf16WithMark(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (const QChar c : text)
        bytes += QByteArray(1, char(c.unicode() & 0xff)) + QByteArray(1, char(c.unicode() >> 8));
    return bytes;
}

} // namespace

TEST(PageText, ReadsThePageInTheCharacterSetItNames)
{
    const QString cafe = QStringLiteral("caf\u00e9.jpg");
    const QByteArray metaLatin2 = "<meta charset=\"iso-8859-2\">";
    const QByteArray equivLatin1
        = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">";
    const Case cases[] = {
        { "UTF-8, nothing named", "caf\xc3\xa9.jpg", "text/html", cafe },
        { "not UTF-8, nothing named: Latin-1", "caf\xe9.jpg", "", cafe },
        { "the header's charset", "caf\xe9.jpg", "text/html; charset=ISO-8859-1", cafe },
        { "a quoted charset after other parameters", "\x80",
            "text/html;a=b; Charset=\"windows-1252\"", QStringLiteral("\u20ac") },
        { "a meta charset", metaLatin2 + "\xe6", "text/html",
            metaLatin2 + QStringLiteral("\u0107") },
        { "an http-equiv meta", equivLatin1 + "caf\xe9.jpg", "", equivLatin1 + cafe },
        { "the header before the meta", metaLatin2 + "caf\xc3\xa9.jpg", "text/html; charset=utf-8",
            metaLatin2 + cafe },
        { "an unknown charset falls back", "caf\xe9.jpg", "text/html; charset=x-no-such-set",
            cafe },
        { "a meta past the first 1024 bytes is not looked for",
            QByteArray(1024, ' ') + metaLatin2 + "\xe6", "",
            QString(1024, ' ') + metaLatin2 + QStringLiteral("\u00e6") },
        { "a byte-order mark before all", utf16WithMark(cafe), "text/html; charset=ISO-8859-1",
            cafe },
        { "empty", "", "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageText::Decode(c.body, c.contentType), c.expected) << c.what;
}
