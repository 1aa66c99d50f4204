#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "linkstore/encrypttolva.h"
#include "linkstore/qvcrypt.h"
#include "platform/exceptions.h"

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::ThrowsMessage;

// Every stored link database depends on these bytes: the cipher's constants, its block
// byte order and the hash of the whole password.
TEST(QVCrypt, StoresTheKnownFormUnderTheLinkStorePassword)
{
    EncryptTolva::loadPlugin();
    QVCrypt crypt;
    crypt.Init("copperGate");
    struct Case
    {
        QByteArray plain;
        QByteArray stored;
    };
    const Case cases[] = {
        { "", "" },
        { "Unnamed", "Unnamed" },
        { "Sample link 1", QByteArray::fromHex("00258eb4b5448c22") + "ink 1" },
        { "https://www.example.com/gallery/img%3d.jpg",
            QByteArray::fromHex(
                "2299a198ac45ab26b9a18d7c174e0b4fd68eecf3b260841b2996c0d68760797de388f1"
                "2e174e7ac07067") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain.constData());
        EXPECT_EQ(crypt.Encode(c.plain), c.stored);
        EXPECT_EQ(crypt.Decode(c.stored), c.plain);
    }

    // A block boundary may fall inside a character; the bytes come back whole.
    const QString text = QStringLiteral("Käse, Brötchen und Grüße – 日本語");
    EXPECT_EQ(QString::fromUtf8(crypt.Decode(crypt.Encode(text.toUtf8()))), text);
}

TEST(EncryptTolva, ForwardsKeyAndClose)
{
    EncryptTolva::loadPlugin();
    EncryptTolva cipher;
    EXPECT_EQ(cipher.Key(), QByteArray(128, '\0'));
    cipher.Init("copperGate");
    const QByteArray key = cipher.Key();
    EXPECT_NE(key, QByteArray(128, '\0'));
    cipher.Close();
    EXPECT_EQ(cipher.Key(), key);
}

// Without the plug-in nothing is stored in the clear: the cipher cannot even be made.
TEST(QVCrypt, RefusesToWorkWithoutThePlugin)
{
    const auto makeCrypt = [] { QVCrypt crypt; };
    EXPECT_THAT(makeCrypt, ThrowsMessage<PluginException>(HasSubstr("EncryptTolva")));

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_THAT([&] { EncryptTolva::loadPlugin(empty.path()); },
        ThrowsMessage<PluginException>(
            AllOf(HasSubstr("cipherplug"), HasSubstr("could not be loaded"))));
    EXPECT_THAT(makeCrypt, ThrowsMessage<PluginException>(HasSubstr("EncryptTolva")));
}

TEST(EncryptTolva, ReportsEveryMethodThatThePluginLacksOrFails)
{
    const QString folder
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("partialcipherplug");
    EXPECT_THAT([&] { EncryptTolva::loadPlugin(folder); },
        ThrowsMessage<PluginException>(
            AllOf(HasSubstr("EncryptTolva.Decode(data as string) as string"),
                HasSubstr("EncryptTolva.Key as string"), HasSubstr("EncryptTolva.Close"),
                Not(HasSubstr("EncryptTolva.Init")))));

    EncryptTolva cipher;
    cipher.Init("copperGate");
    EXPECT_THAT([&] { cipher.Decode("data"); },
        ThrowsMessage<PluginException>(HasSubstr("is not available")));
    EXPECT_THAT(
        [&] { cipher.Close(); }, ThrowsMessage<PluginException>(HasSubstr("EncryptTolva.Close")));
    EXPECT_THAT([&] { cipher.Encode("sixteen bytes!!!"); },
        ThrowsMessage<PluginException>(HasSubstr("returned no string")));
}

TEST(QVCrypt, PassesValuesThroughOnlyWhenMadeWithoutACipher)
{
    QVCrypt crypt(nullptr);
    crypt.Init("copperGate");
    const QByteArray text = "sixteen bytes!!!";
    EXPECT_EQ(crypt.Encode(text), text);
    EXPECT_EQ(crypt.Decode(text), text);
}
