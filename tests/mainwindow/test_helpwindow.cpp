/*
 * Holds the help window to its fixed layout and wording, and holds the link examples in its texts
 * to what LinkPatternExpansion::Expand really gives. The fixture shows a fresh window for each
 * test and reads its three text fields as lists of lines. Fixed wording is checked by looking for
 * expected lines in order. The samples, counts and patterns are instead parsed out of the text and
 * compared with the expansion, so a change to either side alone makes a test fail.
 */
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "download/linkpatternexpansion.h"
#include "mainwindow/helpwindow.h"
#include "tests/support/qtprinters.h"

namespace {

// Owns the window for one test. The member initialiser fetches the window before the constructor's
// body shows it, and the destructor deletes whichever window the pointer holds by then. QPointer
// turns null when the window is destroyed elsewhere, so that delete then does nothing.
class Help : public ::testing::Test
{
protected:
    Help() { window->show(); }
    ~Help() override { delete window; }

    // Looks up a text field by its number, counted from 1. The check is an EXPECT because the
    // ASSERT macros return without a value and so cannot stand in a function that returns a
    // pointer. A missing field is therefore reported with its number, and null is returned.
    QPlainTextEdit *field(int number)
    {
        auto *found
            = window->findChild<QPlainTextEdit *>(QStringLiteral("EditField%1").arg(number));
        EXPECT_NE(found, nullptr) << number;
        return found;
    }
    // Blank lines stay in the list as empty strings, so an index is a true line number and
    // neighbours can be reached by adding to it.
    QStringList lines(int number) { return field(number)->toPlainText().split('\n'); }
    QTabWidget *tabs() { return window->findChild<QTabWidget *>("TabPanel1"); }

    QPointer<HelpWindow> window = HelpWindow::Get();
};

// Each expected line stands whole in the text, after the one before it.
void expectLinesInOrder(const QStringList &text, const QStringList &expected)
{
    // Lines may stand between two expected ones, but each match must come after the last. An empty
    // string in the expected list thus needs a blank line of its own further down.
    qsizetype from = 0;
    for (const QString &line : expected) {
        const qsizetype at = text.indexOf(line, from);
        EXPECT_GE(at, from) << "missing or out of order: " << line.toStdString();
        // A missing line gives -1, and the maximum then leaves the starting point where it was, so
        // the remaining lines are still checked.
        from = std::max(from, at + 1);
    }
}

// Gives the text of an indented line without its surrounding white space. A line that starts at
// the margin gives an empty string, so a sample link that lost its indent fails the comparisons of
// the callers.
QString indented(const QString &line)
{
    return line.startsWith('\t') || line.startsWith(' ') ? line.trimmed() : QString();
}

} // namespace

TEST_F(Help, OpensOnTheFirstTabAndTheTextsGrowWithTheWindow)
{
    EXPECT_EQ(window->windowTitle(), "Help");
    EXPECT_EQ(window->size(), QSize(455, 445));
    EXPECT_EQ(window->minimumSize(), QSize(64, 64));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(tabs()->geometry(), QRect(-1, 1, 457, 444));
    ASSERT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->tabText(0), "Why?");
    EXPECT_EQ(tabs()->tabText(1), "Link Formatting");
    EXPECT_EQ(tabs()->tabText(2), "Formats");
    EXPECT_EQ(tabs()->currentIndex(), 0);

    // Tabs count from 0 and fields from 1, so on tab 0 field 1 must be visible and fields 2 and 3
    // hidden. The other properties are checked for hidden fields too.
    for (int tab = 0; tab < 3; ++tab) {
        tabs()->setCurrentIndex(tab);
        for (int number = 1; number <= 3; ++number) {
            QPlainTextEdit *text = field(number);
            EXPECT_EQ(text->geometry(), QRect(27, 37, 401, 388));
            EXPECT_EQ(text->isVisible(), number == tab + 1) << number << " on tab " << tab;
            EXPECT_FALSE(text->isReadOnly());
            EXPECT_TRUE(text->tabChangesFocus());
            EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));
            EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
        }
    }

    // The window grows by 100 by 50, and so must the panel and the fields: 401 by 388 becomes 501
    // by 438. The third tab is current after the loop, so fields 1 and 2 have to follow while they
    // are hidden.
    window->resize(555, 495);
    EXPECT_EQ(tabs()->geometry(), QRect(-1, 1, 557, 494));
    for (int number = 1; number <= 3; ++number)
        EXPECT_EQ(field(number)->geometry(), QRect(27, 37, 501, 438));
}

TEST_F(Help, TheTextsSayWhatTheProgramIsForAndHowToWriteALink)
{
    expectLinesInOrder(lines(1),
        { "Why not use Harrowin?", "",
            "Harrowin helps to download tons of files - and it searches for files sharing a "
            "common name and downloads them too.",
            "",
            "Simply copy the link of a file into Harrowin's URL field, replace some text with "
            "some special pattern symbols and let Harrowin do the rest.",
            "",
            "Once started, Harrowin generates similar URLs and begins downloading your files "
            "and saves them to disc.",
            "", "Example sites to use Harrowin for:" });
    const QStringList why = lines(1);
    const qsizetype sites = why.indexOf("Example sites to use Harrowin for:");
    ASSERT_GE(sites, 0);
    // Three sites of two lines each, a title and then its indented address. The call to mid
    // returns fewer lines when the text ends early, so the size is asserted before the entries are
    // indexed.
    const QStringList entries = why.mid(sites + 1, 6);
    ASSERT_EQ(entries.size(), 6);
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_TRUE(entries[2 * entry].startsWith("- ")) << entries[2 * entry].toStdString();
        EXPECT_TRUE(entries[2 * entry + 1].startsWith("\thttp://"))
            << entries[2 * entry + 1].toStdString();
    }

    expectLinesInOrder(lines(2),
        { "How to format links?", "",
            "Suppose, your would like to download files, which share the common name "
            "image<commonPart>.gif:",
            "",
            "Copy one sample URL to Harrowen's URL field and replace the variable part of the "
            "original URL with the - in this case - so called match string %3d. You'll see this "
            "link:",
            "",
            "%3d will be replaced by the values 000, 001, 002 and so on. Harrowin checks and "
            "downloads 1000 files for you.",
            "",
            "Don't worry, Harrowin continues it's work, even if some files don't exist or can't "
            "be downloaded." });
}

// The sample links are three of the pattern's links, and it gives as many links as the text
// promises.
TEST_F(Help, TheLinkFormattingExampleAgreesWithTheExpansion)
{
    const QStringList text = lines(2);
    // The two introducing sentences serve as landmarks. Just their beginning and the closing colon
    // are fixed, so the wording between can change without breaking the search.
    const qsizetype samples = text.indexOf(QRegularExpression("^Suppose, .*:$"));
    const qsizetype seen = text.indexOf(QRegularExpression("^Copy one sample URL .*:$"));
    ASSERT_GE(samples, 0);
    ASSERT_GT(seen, samples);
    // Asking for a value past the end of the list gives an empty string, which the next assertion
    // then rejects.
    const QString pattern = indented(text.value(seen + 1));
    ASSERT_TRUE(pattern.endsWith("/image%3d.gif")) << pattern.toStdString();
    const QRegularExpressionMatch promised
        = QRegularExpression("downloads (\\d+) files").match(text.join('\n'));
    ASSERT_TRUE(promised.hasMatch());
    // The promised number is read from the text and not written here. With %3d the text promises
    // 1000 files, so the expansion has to give 1000 links.
    const QStringList links = LinkPatternExpansion::Expand(pattern).links;
    EXPECT_EQ(links.size(), promised.captured(1).toInt());
    // The three lines below the sentence must end in image001.gif, image002.gif and image003.gif,
    // the number being the distance from the sentence. Each must also be among the expanded links,
    // which checks the part of the address before the file name.
    for (qsizetype line = samples + 1; line <= samples + 3; ++line) {
        const QString sample = indented(text.value(line));
        EXPECT_TRUE(sample.endsWith(QStringLiteral("/image00%1.gif").arg(line - samples)));
        EXPECT_TRUE(links.contains(sample)) << sample.toStdString();
    }
}

TEST_F(Help, TheFormatsTableAndItsExamplesAgreeWithTheExpansion)
{
    const QStringList text = lines(3);
    expectLinesInOrder(text,
        { "Available match patterns", "",
            "Insert exactly one of the following format strings in your search URL:" });
    // Gathers the table rows from the whole text. Several tabs in a row count as one separator,
    // because empty parts are skipped, and a line joins the table when it has two columns and
    // starts with a percent sign or is the heading. Comparing the lists also fixes the order of
    // the rows.
    QList<QStringList> table;
    for (const QString &line : text) {
        const QStringList columns = line.split('\t', Qt::SkipEmptyParts);
        if (columns.size() == 2 && (columns[0].startsWith('%') || columns[0] == "Format"))
            table << columns;
    }
    const QList<QStringList> expected = { { "Format", "Replaced by" }, { "%1d", "0 - 9" },
        { "%2d", "00 - 99" }, { "%3d", "000 - 999" }, { "%4d", "0000 - 9999" },
        { "%1c", "a-z, A-Z" }, { "%2c", "%1c%1c" }, { "%3c", "%1c%2c" } };
    EXPECT_EQ(table, expected);
    // The digit rows and the letter rows are apart.
    EXPECT_EQ(text.value(text.indexOf("%1c\ta-z, A-Z") - 1), "");

    // Each example: "The link ", the pattern, how many links, the first, "...", the last.
    qsizetype examples = 0;
    // Matches the whole line, including its trailing space, and goes on from the line after each
    // hit.
    for (qsizetype at = text.indexOf("The link "); at >= 0;
         at = text.indexOf("The link ", at + 1)) {
        ++examples;
        const QString pattern = indented(text.value(at + 1));
        const QRegularExpressionMatch count
            = QRegularExpression("(\\d+) links").match(text.value(at + 2));
        ASSERT_TRUE(count.hasMatch()) << text.value(at + 2).toStdString();
        const QString first = indented(text.value(at + 3));
        // The number of "..." lines is free as long as there is at least one. The loop ends at the
        // end of the text too, since a value past the end is empty.
        qsizetype end = at + 4;
        while (indented(text.value(end)) == "...")
            ++end;
        EXPECT_GT(end, at + 4) << "no \"...\" between the first and the last link";
        const QString last = indented(text.value(end));

        // The example names the first and the last link fetched; the workers take the
        // expanded links from the end.
        const QStringList links = LinkPatternExpansion::Expand(pattern).links;
        EXPECT_EQ(links.size(), count.captured(1).toInt()) << pattern.toStdString();
        ASSERT_FALSE(links.isEmpty());
        EXPECT_EQ(first, links.last());
        EXPECT_EQ(last, links.first());
    }
    // Without this count the loop above would pass on a text with no example in it.
    EXPECT_EQ(examples, 2);
    EXPECT_TRUE(text.contains("\thttp://www.example.com/pictures/image%2d.gif"));
    EXPECT_TRUE(text.contains("\thttp://www.example.com/pictures/image00.gif"));
    EXPECT_TRUE(text.contains("\thttp://www.example.com/pictures/image99.gif"));
}

TEST_F(Help, TypedTextIsGoneInTheNextWindow)
{
    const QString written = field(1)->toPlainText();
    QTest::keyClicks(field(1), "scribbled");
    // Shows that the typing really changed the field; otherwise the comparison at the end would
    // prove nothing.
    ASSERT_NE(field(1)->toPlainText(), written);
    window->close();
    // No event loop runs here, so a deletion put off until later has to be delivered by hand. The
    // assertion that follows makes sure the old window is gone before another is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    // Kept in the fixture's pointer so that the destructor deletes the new window as well.
    window = HelpWindow::Get();
    EXPECT_EQ(field(1)->toPlainText(), written);
}
