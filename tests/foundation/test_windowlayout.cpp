#include <memory>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/windowlayout.h"
#include "tests/support/qtprinters.h"

namespace {

// A container laid out at 200 by 100 pixels, shown, then made 50 wider and 30 taller.
class WindowLayoutTest : public ::testing::Test
{
protected:
    QRect grown(Qt::Edges anchors)
    {
        window->resize(200, 100);
        window->show();
        auto *control = layout.Place<QWidget>("Control", { 10, 20, 30, 40 }, anchors);
        EXPECT_EQ(control->geometry(), QRect(10, 20, 30, 40));
        window->resize(250, 130);
        return control->geometry();
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WindowLayout layout { window.get(), QSize(200, 100) };
};

} // namespace

TEST_F(WindowLayoutTest, ControlsKeepTheirDistancesToTheAnchoredEdges)
{
    EXPECT_EQ(grown(WindowLayout::LeftTop), QRect(10, 20, 30, 40));
    EXPECT_EQ(grown(WindowLayout::RightBottom), QRect(60, 50, 30, 40));
    EXPECT_EQ(grown(WindowLayout::LeftTopRight), QRect(10, 20, 80, 40));
    EXPECT_EQ(grown(WindowLayout::AllEdges), QRect(10, 20, 80, 70));
    EXPECT_EQ(grown(Qt::Edges()), QRect(10, 20, 30, 40));
}

TEST_F(WindowLayoutTest, TheContainerOpensAtItsLayoutSize)
{
    EXPECT_EQ(window->size(), QSize(200, 100));
    EXPECT_EQ(window->minimumSize(), QSize(64, 64));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
}

TEST_F(WindowLayoutTest, CommonControlsCarryTheirLayoutNamesAndLooks)
{
    QLineEdit *field = layout.EditField("EditField1", { 0, 0, 100, 22 }, WindowLayout::LeftTop);
    EXPECT_EQ(field->objectName(), "EditField1");
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::white));
    QPushButton *button
        = layout.PushButton("PushButton1", { 0, 30, 60, 20 }, "Close", WindowLayout::LeftTop);
    EXPECT_EQ(button->text(), "Close");
    EXPECT_FALSE(button->autoDefault());
    QLabel *text = layout.StaticText(
        "StaticText1", { 0, 60, 60, 20 }, "<b>x</b>", Qt::AlignRight, WindowLayout::LeftTop);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// Qt's fields cut at 32767 characters unless told otherwise.
TEST_F(WindowLayoutTest, EditFieldsTakeTextsOfAnyLength)
{
    class OwnField final : public QLineEdit
    {
    public:
        using QLineEdit::QLineEdit;
    };
    const QString text(100000, 'x');
    const QList<QLineEdit *> fields = { layout.EditField("EditField1", { 0, 0, 100, 22 }, {}),
        layout.Place<QLineEdit>("EditField2", { 0, 30, 100, 22 }, {}),
        layout.Place<OwnField>("EditField3", { 0, 60, 100, 22 }, {}) };
    for (QLineEdit *field : fields) {
        field->setText(text);
        EXPECT_EQ(field->text().size(), text.size()) << field->objectName().toStdString();
    }
}

TEST_F(WindowLayoutTest, ASeparatorRunsAlongTheLongerSideOfItsRectangle)
{
    EXPECT_EQ(layout.Separator("Across", { 0, 50, 200, 4 }, {})->frameShape(), QFrame::HLine);
    EXPECT_EQ(layout.Separator("Down", { 100, 0, 2, 100 }, {})->frameShape(), QFrame::VLine);
}

TEST_F(WindowLayoutTest, LabelsShowTextFromElsewhereAsPlainText)
{
    auto *label = layout.Place<QLabel>("Label", { 0, 0, 100, 20 }, WindowLayout::LeftTop);
    label->setText("<img src=\"/etc/passwd\"><b>name</b>.jpg");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(WindowLook, GivesTheWindowsBackgroundAndTextSize)
{
    QWidget window;
    WindowLayout::SetWindowLook(&window);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xE3, 0xE3, 0xE3));
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.font().pixelSize(), 12);
}
