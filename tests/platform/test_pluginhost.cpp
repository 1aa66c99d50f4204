#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/exceptions.h"
#include "platform/pluginhost.h"
#include "platform/pluginstring.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

using StringMethod = HarrowinString *(*)(void *self, const HarrowinString *text);
using CountMethod = std::int32_t (*)(void *self);

const QByteArray shoutSignature = "Echo.Shout(text as string) as string";
const QByteArray sameSignature = "Echo.Same(text as string) as string";
const QByteArray callsSignature = "Echo.Calls as integer";

// The test libraries are built beside the test program.
QString library(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(name));
}

template <typename Function> Function method(const PluginHost &host, const QByteArray &signature)
{
    const HarrowinMethod found = host.method(signature);
    EXPECT_NE(found, nullptr) << signature.constData();
    return reinterpret_cast<Function>(found);
}

} // namespace

TEST(PluginHost, ResolvesOnlyTheExactSignatureTexts)
{
    PluginHost host;
    host.load(library("testplug"));
    for (const QByteArray &signature : { shoutSignature, sameSignature, callsSignature })
        EXPECT_NE(host.method(signature), nullptr) << signature.constData();
    const QByteArray unknown[] = {
        "Echo.Shout",
        "echo.shout(text as string) as string",
        "Echo.Shout(text as string)  as string",
        "Echo.Shout(text as string) as string ",
        "Echo.Missing as string",
        "",
    };
    for (const QByteArray &signature : unknown)
        EXPECT_EQ(host.method(signature), nullptr) << '"' << signature.constData() << '"';
    ASSERT_TRUE(host.pluginClass("Echo"));
    EXPECT_EQ(host.pluginClass("Echo")->instanceSize, sizeof(std::int32_t));
    EXPECT_FALSE(host.pluginClass("echo"));
}

TEST(PluginHost, CallsMethodsOnZeroFilledObjectsOfTheirOwn)
{
    PluginHost host;
    host.load(library("testplug"));
    const PluginObject first(*host.pluginClass("Echo"));
    const PluginObject second(*host.pluginClass("Echo"));
    const auto shout = method<StringMethod>(host, shoutSignature);
    const auto calls = method<CountMethod>(host, callsSignature);

    const QByteArray text = "Quiet, please";
    const PluginString argument(text, HARROWIN_ENCODING_SYSTEM);
    const PluginString result = PluginString::adopt(shout(first.data(), argument.get()));
    EXPECT_NE(result.get(), argument.get());
    EXPECT_EQ(result.bytes(), "QUIET, PLEASE");
    EXPECT_EQ(result.encoding(), HARROWIN_ENCODING_SYSTEM);
    EXPECT_EQ(argument.bytes(), "Quiet, please");
    EXPECT_EQ(text, "Quiet, please");

    EXPECT_EQ(calls(first.data()), 1);
    EXPECT_EQ(calls(second.data()), 0);
}

// Run under the leak and address checkers: a reference too few is a leak, one too many a
// use after free.
TEST(PluginHost, StringReferencesBalance)
{
    PluginHost host;
    host.load(library("testplug"));
    const PluginObject echo(*host.pluginClass("Echo"));
    const auto same = method<StringMethod>(host, sameSignature);
    PluginString argument(QByteArray("kept"));
    PluginString kept = PluginString::adopt(same(echo.data(), argument.get()));
    ASSERT_EQ(kept.get(), argument.get());
    argument = PluginString();
    EXPECT_EQ(kept.bytes(), "kept");

    // Shared, a string cannot be changed in place; alone, it can, without touching the
    // bytes that the program handed over.
    PluginString second = PluginString::adopt(pluginstring::retain(kept.get()));
    EXPECT_EQ(pluginstring::writableBytes(kept.get()), nullptr);
    second = PluginString();
    unsigned char *bytes = pluginstring::writableBytes(kept.get());
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 'K';
    EXPECT_EQ(kept.bytes(), "Kept");

    const QByteArray source = "source";
    PluginString handedOver(source);
    pluginstring::writableBytes(handedOver.get())[0] = 'S';
    EXPECT_EQ(source, "source");
    EXPECT_EQ(handedOver.bytes(), "Source");
}

TEST(PluginString, CreateCopiesTheBytesAndRefusesNone)
{
    char bytes[] = { 'a', '\0', 'b' };
    const PluginString string
        = PluginString::adopt(pluginstring::create(bytes, sizeof bytes, HARROWIN_ENCODING_NONE));
    bytes[0] = 'z';
    EXPECT_EQ(string.bytes(), QByteArray("a\0b", 3));
    EXPECT_EQ(string.encoding(), HARROWIN_ENCODING_NONE);
    EXPECT_EQ(pluginstring::create(nullptr, 1, HARROWIN_ENCODING_NONE), nullptr);
    const PluginString empty
        = PluginString::adopt(pluginstring::create(nullptr, 0, HARROWIN_ENCODING_NONE));
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(pluginstring::length(empty.get()), 0u);
    EXPECT_FALSE(empty.bytes().isNull());
}

TEST(PluginHost, ReportsALibraryThatCannotServe)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    struct Case
    {
        QString fileName;
        QString inMessage;
    };
    const Case cases[] = {
        { QDir(empty.path()).absoluteFilePath("testplug"), "could not be loaded" },
        { library("testplug_noentry"), HARROWIN_PLUGIN_ENTRY_NAME },
        { library("testplug_broken"), "\"Echo.Same(text as string) as string\" twice" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        PluginHost host;
        EXPECT_THAT([&] { host.load(c.fileName); },
            ThrowsMessage<PluginException>(AllOf(HasSubstr(c.inMessage.toStdString()),
                HasSubstr(QFileInfo(c.fileName).fileName().toStdString()))));
        // A plug-in that failed leaves nothing behind.
        EXPECT_FALSE(host.pluginClass("Echo"));
        EXPECT_EQ(host.method(shoutSignature), nullptr);
    }
}

TEST(PluginHost, KeepsTheFirstOfTwoRegistrationsOfOneClass)
{
    PluginHost host;
    host.load(library("testplug"));
    EXPECT_THAT([&] { host.load(library("testplug")); },
        ThrowsMessage<PluginException>(HasSubstr("\"Echo\" twice")));
    EXPECT_NE(host.method(shoutSignature), nullptr);
}

TEST(PluginObject, StartsZeroFilledAndAligned)
{
    for (const std::size_t size : { 0, 1, 17, 100 }) {
        SCOPED_TRACE(size);
        const PluginObject object(PluginClass { "Any", size });
        ASSERT_NE(object.data(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object.data()) % alignof(std::max_align_t), 0u);
        const auto *bytes = static_cast<const unsigned char *>(object.data());
        EXPECT_EQ(std::count(bytes, bytes + size, 0), std::ptrdiff_t(size));
    }
}
