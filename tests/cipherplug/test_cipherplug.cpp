#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QCoreApplication>
#include <QDir>

#include "cipherplug/encrypttolvaabi.h"
#include "cipherplug/fieldcipher.h"
#include "platform/pluginhost.h"
#include "platform/pluginstring.h"

namespace {

std::span<std::uint8_t> bytesOf(QByteArray &bytes)
{
    return { reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size()) };
}

std::span<const std::uint8_t> bytesOf(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

std::uint32_t littleEndianWord(const QByteArray &bytes, qsizetype at)
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | std::uint8_t(bytes[at + i]);
    return word;
}

fieldcipher::KeyTable tableFor(const QByteArray &password)
{
    fieldcipher::KeyTable table {};
    fieldcipher::KeyWords key = fieldcipher::hashPassword(bytesOf(password));
    fieldcipher::expandKey(table, key);
    return table;
}

QByteArray randomBytes(std::mt19937 &random, int length)
{
    QByteArray bytes(length, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xFF);
    return bytes;
}

QByteArray encoded(const fieldcipher::KeyTable &table, QByteArray data)
{
    fieldcipher::encipher(table, bytesOf(data));
    return data;
}

QByteArray decoded(const fieldcipher::KeyTable &table, QByteArray data)
{
    fieldcipher::decipher(table, bytesOf(data));
    return data;
}

} // namespace

// With the key words taken straight from the key, the core is RC5-32: these are the
// RC5-32/12/16 examples of the RC5 paper, each block written as its bytes.
TEST(FieldCipher, ReproducesPublishedRc5Vectors)
{
    struct Case
    {
        const char *key;
        const char *plain;
        const char *cipher;
    };
    const Case cases[] = {
        { "00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d" },
        { "915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952" },
        { "783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92" },
        { "dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc" },
        { "5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QByteArray key = QByteArray::fromHex(c.key);
        std::array<std::uint32_t, 4> keyWords {};
        for (std::size_t i = 0; i < keyWords.size(); ++i)
            keyWords[i] = littleEndianWord(key, qsizetype(4 * i));
        std::array<std::uint32_t, 2 * 12 + 2> table {};
        fieldcipher::expandKey(table, keyWords);

        QByteArray block = QByteArray::fromHex(c.plain);
        fieldcipher::encipher(table, bytesOf(block));
        EXPECT_EQ(block.toHex(), c.cipher);
        fieldcipher::decipher(table, bytesOf(block));
        EXPECT_EQ(block.toHex(), c.plain);
    }
}

TEST(FieldCipher, DecodeInvertsEncodeForEveryLength)
{
    std::mt19937 random(20240613);
    const fieldcipher::KeyTable tables[]
        = { {}, tableFor("copperGate"), tableFor(randomBytes(random, 40)) };
    for (const fieldcipher::KeyTable &table : tables) {
        for (int length = 0; length <= 64; ++length) {
            SCOPED_TRACE(length);
            const QByteArray plain = randomBytes(random, length);
            const QByteArray cipher = encoded(table, plain);
            ASSERT_EQ(cipher.size(), plain.size());
            EXPECT_EQ(decoded(table, cipher), plain);
        }
    }
}

TEST(FieldCipher, EnciphersWholeBlocksOnlyAndEachOnItsOwn)
{
    const fieldcipher::KeyTable table = tableFor("copperGate");
    for (const QByteArray &shortValue : { QByteArray("a"), QByteArray("Unnamed") }) {
        EXPECT_EQ(encoded(table, shortValue), shortValue);
        EXPECT_EQ(decoded(table, shortValue), shortValue);
    }

    const QByteArray fifteen = "0123456789abcde";
    const QByteArray cipher = encoded(table, fifteen);
    EXPECT_EQ(cipher.size(), 15);
    EXPECT_NE(cipher.left(8), fifteen.left(8));
    EXPECT_EQ(cipher.mid(8), fifteen.mid(8));

    const QByteArray repeated = encoded(table, "sameblk!othrblk!sameblk!");
    EXPECT_EQ(repeated.mid(0, 8), repeated.mid(16, 8));
    EXPECT_NE(repeated.mid(0, 8), repeated.mid(8, 8));
}

// The password's whole length counts: none of these may key the table like the other.
TEST(FieldCipher, HashesEveryByteOfThePassword)
{
    const QByteArray pairs[][2] = {
        { QByteArray(256, 'a'), QByteArray() },
        { QByteArray(257, 'a'), QByteArray(1, 'a') },
        { QByteArray(300, 'x'), QByteArray(44, 'x') },
        { QByteArray("copperGate"), QByteArray("copperGatf") },
        { QByteArray("ab"), QByteArray("ba") },
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair[0].size());
        EXPECT_NE(fieldcipher::hashPassword(bytesOf(pair[0])),
            fieldcipher::hashPassword(bytesOf(pair[1])));
    }
}

class CipherPlug : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myHost.load(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("cipherplug"));
        ASSERT_TRUE(myHost.pluginClass(ENCRYPT_TOLVA_CLASS));
    }

    template <typename Function> Function method(const QByteArray &signature) const
    {
        return reinterpret_cast<Function>(myHost.method(signature));
    }

    PluginObject newObject() const
    {
        return PluginObject(*myHost.pluginClass(ENCRYPT_TOLVA_CLASS));
    }

    void init(const PluginObject &object, const QByteArray &password) const
    {
        const PluginString argument(password);
        method<EncryptTolvaInit>("EncryptTolva.Init(password as string)")(
            object.data(), argument.get());
    }

    QByteArray key(const PluginObject &object) const
    {
        return PluginString::adopt(
            method<EncryptTolvaKey>("EncryptTolva.Key as string")(object.data()))
            .bytes();
    }

    PluginHost myHost;
};

TEST_F(CipherPlug, RegistersTheClassUnderItsFiveSignatureTexts)
{
    const QByteArray known[] = {
        "EncryptTolva.Init(password as string)",
        "EncryptTolva.Encode(data as string) as string",
        "EncryptTolva.Decode(data as string) as string",
        "EncryptTolva.Key as string",
        "EncryptTolva.Close",
    };
    for (const QByteArray &signature : known)
        EXPECT_NE(myHost.method(signature), nullptr) << signature.constData();
    const QByteArray unknown[] = {
        "EncryptTolva.Encode(data as string)",
        "EncryptTolva.Init(password as String)",
        "EncryptTolva.Key",
        "EncryptTolva.Close()",
    };
    for (const QByteArray &signature : unknown)
        EXPECT_EQ(myHost.method(signature), nullptr) << signature.constData();
    EXPECT_EQ(myHost.pluginClass(ENCRYPT_TOLVA_CLASS)->instanceSize, sizeof(fieldcipher::KeyTable));
}

TEST_F(CipherPlug, InitBuildsTheTableFromTheWholePasswordAndFromScratch)
{
    auto keyAfter = [this](std::initializer_list<QByteArray> passwords) {
        const PluginObject object = newObject();
        for (const QByteArray &password : passwords)
            init(object, password);
        return key(object);
    };
    const QByteArray zero(128, '\0');
    const fieldcipher::KeyTable expected = tableFor("copperGate");
    const QByteArray copperGate(reinterpret_cast<const char *>(expected.data()), 128);

    EXPECT_EQ(keyAfter({}), zero);
    EXPECT_EQ(keyAfter({ "" }), zero);
    EXPECT_EQ(keyAfter({ "copperGate" }), copperGate);
    EXPECT_EQ(keyAfter({ "another", "copperGate" }), copperGate);
    EXPECT_EQ(keyAfter({ "copperGate", "" }), copperGate);
    EXPECT_NE(keyAfter({ QByteArray(256, 'a') }), zero);
    EXPECT_NE(keyAfter({ QByteArray(257, 'a') }), keyAfter({ "a" }));
}

TEST_F(CipherPlug, CodesIntoANewStringOfTheSameLengthWithoutEncoding)
{
    const auto encode = method<EncryptTolvaCode>("EncryptTolva.Encode(data as string) as string");
    const auto decode = method<EncryptTolvaCode>("EncryptTolva.Decode(data as string) as string");
    const PluginObject object = newObject();
    init(object, "copperGate");
    const fieldcipher::KeyTable table = tableFor("copperGate");

    for (const QByteArray &plain :
        { QByteArray(), QByteArray("short"), QByteArray("seventeen bytes!!") }) {
        SCOPED_TRACE(plain.constData());
        const PluginString argument(plain, HARROWIN_ENCODING_SYSTEM);
        const PluginString cipher = PluginString::adopt(encode(object.data(), argument.get()));
        ASSERT_FALSE(cipher.isNull());
        EXPECT_NE(cipher.get(), argument.get());
        EXPECT_EQ(cipher.encoding(), HARROWIN_ENCODING_NONE);
        EXPECT_EQ(cipher.bytes(), encoded(table, plain));
        EXPECT_EQ(argument.bytes(), plain);
        const PluginString back = PluginString::adopt(decode(object.data(), cipher.get()));
        EXPECT_EQ(back.bytes(), plain);
        EXPECT_EQ(back.encoding(), HARROWIN_ENCODING_NONE);
    }
    const PluginString none = PluginString::adopt(encode(object.data(), nullptr));
    ASSERT_FALSE(none.isNull());
    EXPECT_TRUE(none.bytes().isEmpty());
}
