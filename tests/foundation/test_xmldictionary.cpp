#include <unistd.h>

#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "foundation/fuzz/xmldictionaryroundtrip.h"
#include "foundation/xmldictionary.h"
#include "tests/foundation/describevalue.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/qtprinters.h"
#include "tests/support/unprivilegedrerun.h"

namespace {

const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
const QByteArray xmldictHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE xmldict PUBLIC \"-//Harrowin//DTD XMLDICT 1.1//EN\" "
                               "\"xmldict-1.1.dtd\">\n";

// A property list whose top-level dictionary holds the given entries.
QByteArray plist(const QByteArray &entries)
{
    return head + "<plist version=\"1.0\">\n<dict>\n" + entries + "\n</dict>\n</plist>\n";
}

std::shared_ptr<Dictionary> firstStart()
{
    auto d = std::make_shared<Dictionary>();
    d->SetValue("enableUpdateCheck", false);
    d->SetValue("localDownloadFolder", QString());
    d->SetValue("numberOfWorkers", std::int32_t { 20 });
    d->SetValue("fastScrollThumbnail", false);
    return d;
}

QByteArray exported(const Dictionary &d, bool plistMode)
{
    return XMLDictionary::ExportXMLString(d, plistMode).value_or("(refused)");
}

QByteArray bytesUpTo(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// ---- writer: the document, byte for byte

TEST(XMLDictionaryWriter, WritesTheDocumentLineByLine)
{
    struct Case
    {
        const char *name;
        std::function<std::shared_ptr<Dictionary>()> make;
        bool plistMode;
        QByteArray expected;
    };
    const auto nested = [] {
        auto inner = std::make_shared<Dictionary>();
        inner->SetValue("deep", true);
        auto middle = std::make_shared<Dictionary>();
        middle->SetValue("inner", inner);
        auto d = std::make_shared<Dictionary>();
        d->SetValue("middle", middle);
        return d;
    };
    const auto data40 = [] {
        auto d = std::make_shared<Dictionary>();
        d->SetValue("blob", std::make_shared<MemoryBlock>(QByteArray(40, 'x')));
        return d;
    };
    const auto listOfDict = [] {
        auto inner = std::make_shared<Dictionary>();
        inner->SetValue("a", std::int32_t { 1 });
        auto list = std::make_shared<Collection>();
        list->Add(inner);
        list->Add("s");
        auto d = std::make_shared<Dictionary>();
        d->SetValue("list", list);
        d->SetValue(std::int32_t { 5 }, std::make_shared<Collection>());
        return d;
    };
    const auto unsupported = [] {
        auto d = std::make_shared<Dictionary>();
        d->SetValue("nil", Value());
        d->SetValue("color", Color { 0xFF0000 });
        d->SetValue("blue", Color { 0xFF });
        d->SetValue("file", std::make_shared<FolderItem>("/tmp/a"));
        return d;
    };
    const Case cases[] = {
        { "empty", [] { return std::make_shared<Dictionary>(); }, true,
            head + "<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n" },
        { "first start", firstStart, true,
            plist("\t<key>enableUpdateCheck</key>\n\t<false/>\n"
                  "\t<key>localDownloadFolder</key>\n\t<string></string>\n"
                  "\t<key>numberOfWorkers</key>\n\t<integer>20</integer>\n"
                  "\t<key>fastScrollThumbnail</key>\n\t<false/>") },
        { "first start, xmldict", firstStart, false,
            xmldictHead
                + "<xmldict version=\"1.1\">\n"
                  "\t<key>enableUpdateCheck</key>\n\t<false/>\n"
                  "\t<key>localDownloadFolder</key>\n\t<string></string>\n"
                  "\t<key>numberOfWorkers</key>\n\t<integer>20</integer>\n"
                  "\t<key>fastScrollThumbnail</key>\n\t<false/>\n</xmldict>\n" },
        { "nested", nested, true,
            plist("\t<key>middle</key>\n\t<dict>\n\t\t<key>inner</key>\n\t\t<dict>\n"
                  "\t\t\t<key>deep</key>\n\t\t\t<true/>\n\t\t</dict>\n\t</dict>") },
        { "data in lines of 45", data40, true,
            plist("\t<key>blob</key>\n\t<data>\n\t" + QByteArray(40, 'x').toBase64().left(45)
                + "\n\t" + QByteArray(40, 'x').toBase64().mid(45) + "\n\t</data>") },
        { "collection of a dictionary, key of another kind", listOfDict, true,
            plist("\t<key>list</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>a</key>\n"
                  "\t\t\t<integer>1</integer>\n\t\t</dict>\n\t\t<string>s</string>\n"
                  "\t</array>\n\t<key>5</key>\n\t<array>\n\t</array>") },
        { "what a property list cannot hold", unsupported, true,
            plist("\t<key>nil</key>\n\t<false/>\n\t<key>color</key>\n\t<false/>\n"
                  "\t<key>blue</key>\n\t<false/>\n\t<key>file</key>\n\t<false/>") },
        { "what xmldict keeps", unsupported, false,
            xmldictHead
                + "<xmldict version=\"1.1\">\n"
                  "\t<key>nil</key>\n\t<null/>\n\t<key>color</key>\n\t<color>#FF0000</color>\n"
                  "\t<key>blue</key>\n\t<color>#FF</color>\n"
                  "\t<key>file</key>\n\t<file>\n\tL3RtcC9h\n\t</file>\n</xmldict>\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exported(*c.make(), c.plistMode), c.expected);
    }
}

TEST(XMLDictionaryWriter, WritesNumbersAndTextsInTheirForms)
{
    struct Case
    {
        Value value;
        QByteArray element;
    };
    const Case cases[] = {
        { 20.0, "<real>20.0</real>" },
        { 0.5, "<real>.5</real>" },
        { -2.25, "<real>-2.25</real>" },
        { 0.0, "<real>.0</real>" },
        { 1.0 / 3.0, "<real>.333333333333333</real>" },
        { 1e-20, "<real>.0</real>" },
        { 1e20, "<real>100000000000000000000.0</real>" },
        { std::int32_t { -7 }, "<integer>-7</integer>" },
        { "A&B <c> d>e", "<string>A&amp;B &lt;c&gt; d&gt;e</string>" },
        { "a\r\nb\tc", "<string>a&#13;\nb\tc</string>" },
        // The property-list form of a date: UTC, to the second.
        { QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250), Qt::UTC),
            "<date>2024-02-29T13:05:07Z</date>" },
        { QDateTime(QDate(2024, 2, 29), QTime(8, 5, 7), QTimeZone(-5 * 3600)),
            "<date>2024-02-29T13:05:07Z</date>" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        Dictionary d;
        d.SetValue("v", c.value);
        EXPECT_EQ(exported(d, true), plist("\t<key>v</key>\n\t" + c.element));
    }
}

TEST(XMLDictionaryWriter, RefusesTextsThatXmlCannotCarry)
{
    const QString bad[] = {
        QStringLiteral("bell \a"),
        QString(QChar(0xFFFE)),
        QString(QChar(0xD800)) + QStringLiteral("x"), // a lone surrogate
        QString(QChar(0)),
    };
    for (const QString &text : bad) {
        Dictionary asValue;
        asValue.SetValue("k", text);
        EXPECT_FALSE(XMLDictionary::ExportXMLString(asValue, true));
        Dictionary asKey;
        asKey.SetValue(text, true);
        EXPECT_FALSE(XMLDictionary::ExportXMLString(asKey, false));
    }
    Dictionary astral;
    astral.SetValue("k", QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_TRUE(XMLDictionary::ExportXMLString(astral, true));
}

// ---- round trips

TEST(XMLDictionary, RoundTripGivesBackEveryKindInBothModes)
{
    auto inner = std::make_shared<Dictionary>();
    inner->SetValue("n", std::int32_t { 1 });
    auto list = std::make_shared<Collection>();
    list->Add(inner);
    list->Add("x");
    list->Add(std::make_shared<Collection>());
    auto outer = std::make_shared<Dictionary>();
    outer->SetValue("list", list);

    struct Entry
    {
        QString key;
        Value value;
        // What a property list gives back when it is not the value: the boolean false for
        // what it cannot hold, a date in UTC to the second.
        std::optional<Value> plistGives = std::nullopt;
    };
    const QDateTime local(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
    const QDateTime offset(QDate(2001, 1, 1), QTime(1, 2, 3), QTimeZone(-5 * 3600));
    const Entry entries[] = {
        { "int", std::int32_t { -7 } },
        { "max", std::numeric_limits<std::int32_t>::max() },
        { "min", std::numeric_limits<std::int32_t>::min() },
        { "half", 0.5 },
        { "negative", -2.25 },
        { "huge", 1.5e300 },
        { "infinite", -std::numeric_limits<double>::infinity() },
        { "utc", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC) },
        { "milliseconds", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250), Qt::UTC),
            QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC) },
        { "local", local, local.toUTC() },
        { "offset", offset, offset.toUTC() },
        { "special",
            QString::fromUtf8("A&B <c> d>e ]]> \r\n\r x\ty \xC3\xA9 \xF0\x9F\x98\x80 &amp;") },
        { "empty", QString() },
        { "blanks", "   " },
        { "yes", true },
        { "no", false },
        { "nested", outer },
        { "bytes", std::make_shared<MemoryBlock>(bytesUpTo(256)) },
        { "no bytes", std::make_shared<MemoryBlock>() },
        { "nil", Value(), Value(false) },
        { "color", Color { 0x00FF80 }, Value(false) },
        { "black", Color { 0 }, Value(false) },
        { "file", std::make_shared<FolderItem>("/tmp/some folder/\xC3\xA9.txt"), Value(false) },
    };
    Dictionary written;
    Dictionary expectedPlist;
    for (const Entry &e : entries) {
        written.SetValue(e.key, e.value);
        expectedPlist.SetValue(e.key, e.plistGives.value_or(e.value));
    }
    for (const bool plistMode : { true, false }) {
        SCOPED_TRACE(plistMode ? "plist" : "xmldict");
        const std::optional<QByteArray> document
            = XMLDictionary::ExportXMLString(written, plistMode);
        ASSERT_TRUE(document);
        Dictionary read;
        ASSERT_TRUE(XMLDictionary::LoadXML(read, *document));
        const Dictionary &expected = plistMode ? expectedPlist : written;
        EXPECT_EQ(describeObject(&read), describeObject(&expected));
        for (const Entry &e : entries) {
            const Value value = read.Lookup(e.key, "(absent)");
            if (value.kind() != Value::Kind::Object) {
                EXPECT_EQ(value, expected.Lookup(e.key)) << e.key.toStdString();
            }
        }
    }
}

TEST(XMLDictionary, ContainerMetTwiceComesBackWholeAndACycleEnds)
{
    auto shared = std::make_shared<Collection>();
    shared->Add("item");
    auto self = std::make_shared<Dictionary>();
    self->SetValue("a", std::int32_t { 1 });
    self->SetValue("self", self);
    Dictionary d;
    d.SetValue("first", shared);
    d.SetValue("second", shared);
    d.SetValue("cycle", self);
    for (const bool plistMode : { true, false }) {
        SCOPED_TRACE(plistMode ? "plist" : "xmldict");
        Dictionary read;
        ASSERT_TRUE(XMLDictionary::LoadXML(read, exported(d, plistMode)));
        EXPECT_EQ(describeObject(&read),
            R"({"first": ["item"], "second": ["item"], "cycle": {"a": 1, "self": {}}})");
    }
    self->SetValue("self", Value()); // break the cycle, so the test leaks nothing
}

// ---- reader: acceptance and the pending key

TEST(XMLDictionaryReader, FollowsItsAcceptanceAndEntryRules)
{
    struct Case
    {
        const char *name;
        QByteArray document;
        bool accepted;
        QString result; // of a dictionary that held {"keep": 1, "inner": {"a": 1}}
    };
    const QString untouched = R"({"keep": 1, "inner": {"a": 1}})";
    const auto with
        = [&](const QString &added) { return untouched.chopped(1) + ", " + added + "}"; };
    // Elements nested n deep, counting the root and its dict.
    const auto nested = [](int n) {
        return QByteArray("<plist><dict><key>k</key>") + QByteArray("<array>").repeated(n - 2)
            + QByteArray("</array>").repeated(n - 2) + "</dict></plist>";
    };
    const QByteArray laughs
        = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
          "<plist><dict><key>k</key><string>&d;</string></dict></plist>";
    const Case cases[] = {
        // roots and versions
        { "plist 0.9",
            "<plist version=\"0.9\"><dict><key>n</key><integer>2</integer></dict></plist>", true,
            with(R"("n": 2)") },
        { "plist without version", "<plist><dict/></plist>", true, untouched },
        { "plist 1.1",
            "<plist version=\"1.1\"><dict><key>n</key><integer>2</integer></dict></plist>", false,
            untouched },
        { "plist with nothing in it", "<plist version=\"1.0\"></plist>", false, untouched },
        { "plist with blanks only", "<plist version=\"1.0\">\n  \n</plist>", false, untouched },
        { "plist of an array", "<plist version=\"1.0\"><array/><dict/></plist>", false, untouched },
        { "comment before the dict", "<plist><!-- c --><dict><key>n</key><true/></dict></plist>",
            true, with(R"("n": true)") },
        { "xmldict 1.1", "<xmldict version=\"1.1\"><key>n</key><integer>3</integer></xmldict>",
            true, with(R"("n": 3)") },
        { "xmldict 1.2", "<xmldict version=\"1.2\"><key>n</key><integer>3</integer></xmldict>",
            false, untouched },
        { "other root", "<foo><key>n</key><null/></foo>", true, with(R"("n": nil)") },
        { "other empty root", "<foo/>", true, untouched },
        // texts that are no document
        { "not XML", "hello", false, untouched },
        { "empty", "", false, untouched },
        { "truncated", plist("\t<key>n</key>\n\t<integer>5</integer>").chopped(20), false,
            untouched },
        { "two roots", "<plist><dict/></plist><plist/>", false, untouched },
        { "nested 256 deep", nested(256), true,
            with("\"k\": " + QString("[").repeated(254) + QString("]").repeated(254)) },
        { "nested 257 deep", nested(257), false, untouched },
        { "nested far too deeply", nested(100000), false, untouched },
        { "undeclared entity", "<plist><dict><key>k</key><string>&x;</string></dict></plist>",
            false, untouched },
        { "entity expansion", laughs, false, untouched },
        // entries
        { "integer", plist("<key>n</key><integer>42</integer>"), true, with(R"("n": 42)") },
        { "integers out of range or not numbers",
            plist(
                "<key>a</key><integer>2147483647</integer><key>b</key><integer>2147483648</integer>"
                "<key>c</key><integer>-2147483648</integer><key>d</key><integer>-2147483649</"
                "integer>"
                "<key>e</key><integer>12abc</integer><key>f</key><integer>1.5</integer>"
                "<key>g</key><integer> 7 </integer><key>h</key><integer></integer>"),
            true, with(R"("a": 2147483647, "c": -2147483648, "g": 7)") },
        { "reals",
            plist("<key>r</key><real>.5</real><key>s</key><real>x</real><key>t</key><real>1e999</"
                  "real>"),
            true, with(R"("r": 0.5d)") },
        { "two keys", plist("<key>a</key><key>b</key><string>v</string>"), true, untouched },
        { "value without key", plist("<string>v</string>"), true, untouched },
        { "unknown element clears the key", plist("<key>a</key><foo>x</foo><string>v</string>"),
            true, untouched },
        { "key left at the end", plist("<key>a</key>"), true, untouched },
        { "blanks and comments", plist("<!--c--><key>w</key><!--c-->\n<string>   </string>"), true,
            with(R"("w": "   ")") },
        { "markup in a string",
            plist("<key>m</key><string>a<b>c</b><!--d--><![CDATA[<e>]]></string>"), true,
            with(R"("m": "a<b>c</b><!--d--><![CDATA[<e>]]>")") },
        { "references", plist("<key>r</key><string>a&#13;b&#10;c&amp;&lt;&gt;</string>"), true,
            with("\"r\": \"a\rb\nc&<>\"") },
        { "empty key and empty string", plist("<key></key><string/><key>e</key><string></string>"),
            true, with(R"("": "", "e": "")") },
        { "dict merges into a dictionary",
            plist("<key>inner</key><dict><key>b</key><integer>2</integer></dict>"), true,
            R"({"keep": 1, "inner": {"a": 1, "b": 2}})" },
        { "dict replaces another value", plist("<key>keep</key><dict/>"), true,
            R"({"keep": {}, "inner": {"a": 1}})" },
        { "array takes values without keys",
            plist("<key>l</key><array><string>v</string><key>k</key><integer>1</integer><dict/>"
                  "<foo/></array>"),
            true, with(R"("l": ["v", 1, {}])") },
        { "colours",
            plist("<key>c</key><color>#FF0000</color><key>d</key><color>xFF</color>"
                  "<key>e</key><color>#zz</color>"),
            true, with(R"("c": #FF0000, "d": #FF)") },
        { "booleans, null and dates with and without milliseconds",
            plist("<key>t</key><true/><key>f</key><false></false><key>n</key><null/>"
                  "<key>d</key><date>2024-02-29T13:05:07.250Z</date><key>x</key><date>never</date>"
                  "<key>s</key><date>2024-02-29T13:05:07Z</date>"),
            true,
            with(R"("t": true, "f": false, "n": nil, "d": date(2024-02-29T13:05:07.250Z), )"
                 R"("s": date(2024-02-29T13:05:07.000Z))") },
        { "data and file",
            plist("<key>d</key><data>\n\tAAEC\n\t</data><key>b</key><data>!!</data>"
                  "<key>f</key><file>L3RtcC9h</file><key>g</key><file>cmVsYXRpdmU=</file>"),
            true, with(R"("d": data(000102), "f": file(/tmp/a), "g": nil)") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary d;
        d.SetValue("keep", std::int32_t { 1 });
        auto inner = std::make_shared<Dictionary>();
        inner->SetValue("a", std::int32_t { 1 });
        d.SetValue("inner", inner);
        EXPECT_EQ(XMLDictionary::LoadXML(d, c.document), c.accepted);
        EXPECT_EQ(describeObject(&d), c.result);
    }
}

TEST(XMLDictionaryReader, NeverReadsAnExternalEntity)
{
    QTemporaryDir folder;
    const QString secret = folder.filePath("secret.txt");
    ASSERT_TRUE(writeFile(secret, "secret"));
    const QByteArray document = "<!DOCTYPE plist [<!ENTITY s SYSTEM \"file://" + secret.toUtf8()
        + "\">]><plist><dict><key>k</key><string>[&s;]</string></dict></plist>";
    Dictionary d;
    XMLDictionary::LoadXML(d, document);
    EXPECT_FALSE(describeObject(&d).contains("secret"));
}

TEST(XMLDictionaryReader, ReadsFilesAndRefusesWhatIsNoFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("p.plist");
    ASSERT_TRUE(writeFile(path, plist("<key>n</key><integer>20</integer>")));
    Dictionary d;
    EXPECT_TRUE(XMLDictionary::LoadXML(d, FolderItem(path)));
    EXPECT_EQ(describeObject(&d), R"({"n": 20})");
    EXPECT_FALSE(XMLDictionary::LoadXML(d, FolderItem(folder.filePath("absent"))));
    EXPECT_FALSE(XMLDictionary::LoadXML(d, FolderItem(folder.path())));
}

// Inputs the fuzz target has been run on (and any it found failing) keep passing its check.
TEST(XMLDictionaryReader, FuzzCorpusRoundTripsStably)
{
    QDirIterator files(
        QStringLiteral(HARROWIN_FUZZ_CORPUS), QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(XMLDictionaryCheck::roundTripProblem(readFile(path)), QString());
        ++count;
    }
    EXPECT_GT(count, 0);
}

// ---- saving: the old file stays whole on every failure

class XMLDictionarySave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(writeFile(path(), old));
    }
    QString path() const { return folder.filePath("prefs.plist"); }
    bool save(const Dictionary &d) const
    {
        return XMLDictionary::SaveXML(d, FolderItem(path()), true);
    }
    // The old file, byte for byte, and no temporary file left beside it.
    void expectOldFileWhole() const
    {
        EXPECT_EQ(readFile(path()), old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "prefs.plist" });
    }

    QTemporaryDir folder;
    const QByteArray old = plist("<key>old</key><string>" + QByteArray(5000, 'o') + "</string>");
};

TEST_F(XMLDictionarySave, ReplacesTheWholeFile)
{
    const auto d = firstStart();
    ASSERT_TRUE(save(*d));
    EXPECT_EQ(readFile(path()), exported(*d, true));
}

TEST_F(XMLDictionarySave, FailsIntoAFolderThatDoesNotExist)
{
    EXPECT_FALSE(
        XMLDictionary::SaveXML(*firstStart(), FolderItem(folder.filePath("none/p.plist")), true));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("none")));
}

TEST_F(XMLDictionarySave, FailsOnATextXmlCannotCarry)
{
    Dictionary d;
    d.SetValue("k", QStringLiteral("escape \x1b"));
    EXPECT_FALSE(save(d));
    expectOldFileWhole();
}

TEST_F(XMLDictionarySave, FailsIntoAReadOnlyFolder)
{
    if (testsupport::RerunUnprivilegedWhenRoot())
        return;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool writable = writeFile(folder.filePath("probe"), "x");
    if (writable) {
        QFile::remove(folder.filePath("probe"));
        QFile::setPermissions(
            folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as root: permissions do not stop writing";
    }
    EXPECT_FALSE(save(*firstStart()));
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    expectOldFileWhole();
}

// A file size limit makes every write past it fail, as a full disk does, for root as well,
// once the program lets such writes fail rather than end it (as its start-up does).
TEST_F(XMLDictionarySave, FailsWhenTheDiskIsFull)
{
    const bool saved = [this] {
        const testsupport::FileSizeLimit limit(100);
        return save(*firstStart());
    }();
    EXPECT_FALSE(saved);
    expectOldFileWhole();
}
