#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/collection.h"
#include "platform/decodetext.h"
#include "platform/dictionary.h"
#include "platform/exceptions.h"
#include "platform/folderitem.h"
#include "platform/md5.h"
#include "platform/memoryblock.h"
#include "tests/support/qtprinters.h"

TEST(Value, ConvertsBetweenScalarKinds)
{
    struct Case
    {
        Value value;
        std::int32_t integer;
        double number;
        QString text;
        bool boolean;
    };
    const Case cases[] = {
        { Value(), 0, 0, "", false },
        { Value(20), 20, 20, "20", true },
        { Value(5.75), 5, 5.75, "5.75", true },
        { Value("12abc"), 12, 12, "12abc", false },
        { Value("  -3.5e1x"), -35, -35, "  -3.5e1x", false },
        { Value("true"), 0, 0, "true", true },
        { Value(true), 1, 1, "True", true },
        { Value(1e12), std::numeric_limits<std::int32_t>::max(), 1e12, "1000000000000", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.value.IntegerValue(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.DoubleValue(), c.number);
        EXPECT_EQ(c.value.StringValue(), c.text);
        EXPECT_EQ(c.value.BooleanValue(), c.boolean);
    }
}

TEST(Value, EqualityKeepsKindsApartAndObjectsByIdentity)
{
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value("a"), Value(QStringLiteral("a")));
    auto a = std::make_shared<Dictionary>();
    auto b = std::make_shared<Dictionary>();
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_NE(Value(a), Value(b));
    EXPECT_TRUE(Value(std::shared_ptr<Dictionary>()).IsNil());
    EXPECT_EQ(Value(a).As<Dictionary>(), a);
    EXPECT_EQ(Value(a).As<Collection>(), nullptr);
}

TEST(Dictionary, KeepsInsertionOrderAcrossReplaceAndRemove)
{
    Dictionary d;
    d.SetValue("b", 1);
    d.SetValue(5, "five");
    d.SetValue("a", 2);
    d.SetValue("b", 3); // keeps its place
    d.Remove(5);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Key(0), Value("b"));
    EXPECT_EQ(d.ValueAt(0), Value(3));
    EXPECT_EQ(d.Key(1), Value("a"));
    EXPECT_EQ(d.Lookup("a"), Value(2)); // the index follows the removal
    EXPECT_FALSE(d.HasKey("5"));
    EXPECT_EQ(d.Lookup("missing", "fallback"), Value("fallback"));
    EXPECT_THROW(d.Lookup("missing"), KeyNotFoundException);
    EXPECT_THROW(d.Remove("missing"), KeyNotFoundException);
    EXPECT_THROW(d.Key(2), OutOfBoundsException);
    EXPECT_THROW(d.ValueAt(-1), OutOfBoundsException);
}

TEST(Collection, CountsFromOne)
{
    Collection c;
    c.Add("first");
    c.Add(2);
    EXPECT_EQ(c.Item(1), Value("first"));
    EXPECT_EQ(c.Item(2), Value(2));
    EXPECT_THROW(c.Item(0), OutOfBoundsException);
    EXPECT_THROW(c.Item(3), OutOfBoundsException);
    c.Remove(1);
    EXPECT_EQ(c.Item(1), Value(2));
}

TEST(Base64, CutsLinesAndDecodesAcrossLineEndsAndTabs)
{
    const QByteArray bytes(60, '\xAB');
    const QByteArray encoded = EncodeBase64(bytes, 45);
    const QList<QByteArray> lines = encoded.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], encoded.left(45) + '\r');
    EXPECT_EQ(lines[1].size(), 80 - 45);
    EXPECT_EQ(DecodeBase64("\t" + encoded + "\r\n\t"), bytes);
    EXPECT_EQ(EncodeBase64({}, 76), QByteArray());
    EXPECT_EQ(DecodeBase64(""), QByteArray());
    EXPECT_FALSE(DecodeBase64("QUJD RA==").has_value()); // a blank is not a line end
    EXPECT_FALSE(DecodeBase64("QU*D").has_value());
}

TEST(MD5, MatchesPublishedDigests)
{
    EXPECT_EQ(MD5("").toHex(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5("abc").toHex(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5("abc").size(), 16);
}

TEST(FolderItem, SaveInfoRoundTripsAndRejectsRelativePaths)
{
    FolderItem folder("/tmp/some folder/../x");
    EXPECT_EQ(folder.Path(), "/tmp/x");
    EXPECT_EQ(FolderItem::FromSaveInfo(folder.SaveInfo())->Path(), "/tmp/x");
    EXPECT_EQ(folder.Child("a.png")->Path(), "/tmp/x/a.png");
    EXPECT_EQ(FolderItem::FromSaveInfo("relative/path"), nullptr);
    EXPECT_EQ(FolderItem::FromSaveInfo(""), nullptr);
}

// UTF-8 is read as UTF-8; any other bytes as Windows-1252, one character each, so that an
// older text shows as its characters and nothing is replaced by U+FFFD.
TEST(DecodeText, ReadsUtf8AsItIsAndOtherBytesAsWindows1252)
{
    const std::pair<QByteArray, QString> cases[] = {
        { "plain", "plain" },
        { "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", QString::fromUtf8("Café € 🙂") },
        { "Caf\xe9 \xdc"
          "bersicht",
            QString::fromUtf8("Café Übersicht") },
        { "\x80\x8a\x9f \x81\x8d\x8f\x90\x9d",
            QString::fromUtf8("€ŠŸ ") + QChar(0x81) + QChar(0x8d) + QChar(0x8f) + QChar(0x90)
                + QChar(0x9d) },
        { "ends in half a character \xc3", QString::fromUtf8("ends in half a character Ã") },
        { "\xef\xbb\xbfmarked", QChar(0xfeff) + QStringLiteral("marked") },
        { QByteArray("nul\0\x1b\x0c", 6), QString::fromLatin1("nul\0\x1b\x0c", 6) },
        { QByteArray(), QString() },
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(DecodeText(bytes), text) << bytes.toHex().toStdString();
}
