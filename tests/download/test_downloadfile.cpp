#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "download/downloadfile.h"
#include "tests/support/qtprinters.h"

namespace {

class DownloadFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void write(const QString &name, const QByteArray &bytes = "old")
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString created(const QString &name)
    {
        const std::unique_ptr<QFile> file = DownloadFile::Create(folder.path(), name);
        return file ? QFileInfo(file->fileName()).fileName() : QStringLiteral("<none>");
    }

    QTemporaryDir folder;
};

} // namespace

TEST(DownloadFileName, LinkNameIsTheTextAfterTheLastSlash)
{
    EXPECT_EQ(DownloadFile::LinkName("http://h/a/b.jpg?x=1&y=/2"), "2");
    EXPECT_EQ(DownloadFile::LinkName("http://h/a/my%20pic.jpg?s=1"), "my%20pic.jpg?s=1");
    EXPECT_EQ(DownloadFile::LinkName("http://h/dir/"), "");
    EXPECT_EQ(DownloadFile::LinkName("no-slash.png"), "no-slash.png");
}

TEST(DownloadFileName, LocalNamesAreSafeFileNames)
{
    const QString longStem(300, QLatin1Char('x'));
    const QString longWide = QString(200, QChar(0xE9)) + QStringLiteral(".png"); // 404 bytes
    const QString longEmoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80); // 320 bytes
    struct Case
    {
        QString linkName;
        QString local;
    };
    const Case cases[] = {
        { "my%20pic.jpg", "my pic.jpg" },
        { "a:b:c.jpg", "a-b-c.jpg" },
        { "%2F%2e%2e%3A.jpg", "%2F%2e%2e%3A.jpg" }, // nothing else is decoded
        { "", "unnamed" },
        { ".", "unnamed" },
        { "..", "unnamed" },
        { "...", "..." },
        { QString::fromUtf8("a\tb\nc\x7f"
                            "d\0e.jpg",
              13),
            "a-b-c-d-e.jpg" },
        { longStem + ".jpg", QString(DownloadFile::MaxNameBytes - 4, QLatin1Char('x')) + ".jpg" },
        { longStem, QString(DownloadFile::MaxNameBytes, QLatin1Char('x')) },
        { "a." + longStem, QString("a." + longStem).left(DownloadFile::MaxNameBytes) },
        { longWide, QString(123, QChar(0xE9)) + ".png" },
        { longEmoji, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linkName.left(40).toStdString());
        EXPECT_EQ(DownloadFile::LocalName(c.linkName), c.local);
        EXPECT_LE(DownloadFile::LocalName(c.linkName).toUtf8().size(), DownloadFile::MaxNameBytes);
    }
}

TEST_F(DownloadFileTest, NumbersAClashingNameBeforeItsLastPart)
{
    write("a.jpg");
    EXPECT_EQ(created("a.jpg"), "a.-1.jpg");
    EXPECT_EQ(created("a.jpg"), "a.-2.jpg");
    write("photo");
    EXPECT_EQ(created("photo"), "-1.photo");
    write("a.b.jpg");
    EXPECT_EQ(created("a.b.jpg"), "a.b.-1.jpg");
    write("unnamed");
    EXPECT_EQ(created("unnamed"), "-1.unnamed");
    EXPECT_EQ(created("new.png"), "new.png");
    QFile old(folder.filePath("a.jpg"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST_F(DownloadFileTest, NeverOpensAnExistingLinkAndGivesUpAfterNinetyNineNumbers)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("outside.txt");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep");
    target.close();
    ASSERT_TRUE(QFile::link(outside, folder.filePath("evil.png")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("nowhere"), folder.filePath("dangling.png")));

    EXPECT_EQ(created("evil.png"), "evil.-1.png");
    EXPECT_EQ(created("dangling.png"), "dangling.-1.png");
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("nowhere")));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep");

    write("full.png");
    for (int i = 1; i <= 99; ++i)
        write(QStringLiteral("full.-%1.png").arg(i));
    EXPECT_EQ(created("full.png"), "<none>");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 100 + 4);
}

TEST_F(DownloadFileTest, AFolderThatIsNotThereGivesNoFile)
{
    EXPECT_EQ(created("a.jpg"), "a.jpg");
    EXPECT_EQ(DownloadFile::Create(folder.filePath("missing"), "a.jpg"), nullptr);
    EXPECT_EQ(DownloadFile::Create(folder.filePath("a.jpg"), "b.jpg"), nullptr);
}
