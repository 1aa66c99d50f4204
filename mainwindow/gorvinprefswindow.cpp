#include "mainwindow/gorvinprefswindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "foundation/windowlayout.h"
#include "mainwindow/tabpanel.h"
#include "platform/exceptions.h"
#include "platform/singleinstance.h"
#include "platform/unhandledfailure.h"
#include "platform/value.h"

namespace {

const QSize layoutSize(512, 296);
constexpr std::int32_t workersWithoutRow = 5;

QVAppPreferences &preferences()
{
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!preferences)
        throw NilObjectException(QStringLiteral("The preferences do not exist yet"));
    return *preferences;
}

// The number that a row's text reads as, the way every text converts to a number.
double rowNumber(const QString &text)
{
    return Value(text).DoubleValue();
}

} // namespace

// The layout's values (the row "30", the unticked boxes) are set before the handlers are
// connected, so they never reach the preferences; loading then replaces them.
GorvinPrefsWindow::GorvinPrefsWindow()
{
    setObjectName(QStringLiteral("GorvinPrefsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Preferences"));
    WindowLayout::SetWindowLook(this);
    WindowLayout layout(this, layoutSize);
    Tabs = layout.Place<TabPanel>("TabPanel1", { 20, 14, 472, 232 }, WindowLayout::AllEdges);
    makeButtons(layout);
    makeTabs(layout);
    setFixedSize(layoutSize);
    connectControls();
    LoadValuesFromDisc();
}

GorvinPrefsWindow::~GorvinPrefsWindow() = default;

GorvinPrefsWindow *GorvinPrefsWindow::Get()
{
    static SingleInstance<GorvinPrefsWindow> instance;
    return instance.Get();
}

void GorvinPrefsWindow::makeButtons(WindowLayout &layout)
{
    SaveButton = layout.PushButton(
        "SaveButton", { 389, 258, 103, 20 }, QStringLiteral("Close"), WindowLayout::RightBottom);
    SaveButton->setDefault(true);
    RevertButton = layout.PushButton("PushButton1", { 20, 258, 133, 20 },
        QStringLiteral("Revert to Defaults"), WindowLayout::LeftBottom);
}

void GorvinPrefsWindow::makeTabs(WindowLayout &layout)
{
    UpdateCheckBox
        = layout.Place<QCheckBox>("CheckBox1", { 48, 50, 429, 20 }, WindowLayout::LeftTop);
    UpdateCheckBox->setText(QStringLiteral("Check for updates when application starts"));
    QLabel *connectionNote = layout.StaticText("StaticText12", { 42, 221, 428, 15 },
        QStringLiteral("Requires an active internet connection."), Qt::AlignLeft,
        WindowLayout::LeftRightBottom);
    QFrame *line
        = layout.Separator("Separator3", { 42, 205, 428, 4 }, WindowLayout::LeftRightBottom);
    QLabel *workersLabel = layout.StaticText("StaticText1", { 48, 50, 188, 20 },
        QStringLiteral("Number of paralllel Downloads"), Qt::AlignLeft, Qt::Edges());
    NrOfWorkersPopup
        = layout.Place<QComboBox>("NrOfWorkersPopup", { 248, 50, 101, 20 }, Qt::Edges());
    NrOfWorkersPopup->addItems({ "5", "10", "20", "30" });
    NrOfWorkersPopup->setCurrentIndex(3);
    FastThumnailScrollCheckBox = layout.Place<QCheckBox>(
        "FastThumnailScrollCheckBox", { 48, 50, 416, 20 }, WindowLayout::LeftTopRight);
    FastThumnailScrollCheckBox->setText(QStringLiteral("Fast scrolling of thumbnail view."));
    FastThumnailScrollCheckBox->setToolTip(QStringLiteral("If checked, doubles the scroll speed."));
    Tabs->AddTab(QStringLiteral("User Interface"), { FastThumnailScrollCheckBox });
    Tabs->AddTab(QStringLiteral("Internet"), { workersLabel, NrOfWorkersPopup });
    Tabs->AddTab(QStringLiteral("Updates"), { UpdateCheckBox, line, connectionNote });
}

// Boxes and the popup report changes made from code as well, as their handlers expect.
void GorvinPrefsWindow::connectControls()
{
    connect(UpdateCheckBox, &QCheckBox::toggled, this,
        [this] { RunGuarded([this] { CheckBox1_Action(); }); });
    connect(FastThumnailScrollCheckBox, &QCheckBox::toggled, this,
        [this] { RunGuarded([this] { FastThumnailScrollCheckBox_Action(); }); });
    connect(NrOfWorkersPopup, &QComboBox::currentIndexChanged, this,
        [this] { RunGuarded([this] { NrOfWorkersPopup_Change(); }); });
    connect(SaveButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { SaveButton_Action(); }); });
    connect(RevertButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { PushButton1_Action(); }); });
}

// The file is read first, so that the window shows what another program changed in it.
void GorvinPrefsWindow::LoadValuesFromDisc()
{
    QVAppPreferences &stored = preferences();
    stored.Load();
    CheckBox1_Open();
    FastThumnailScrollCheckBox->setChecked(stored.FastScrollThumbnail());
    selectWorkersRow(stored.NumberOfWorkers());
}

// A stored number that no row offers shows, and so stores, the first row.
void GorvinPrefsWindow::selectWorkersRow(int workers)
{
    NrOfWorkersPopup->setCurrentIndex(-1);
    for (int row = 0; row < NrOfWorkersPopup->count(); ++row) {
        if (workers == rowNumber(NrOfWorkersPopup->itemText(row)))
            NrOfWorkersPopup->setCurrentIndex(row);
    }
    if (NrOfWorkersPopup->currentIndex() < 0)
        NrOfWorkersPopup->setCurrentIndex(0);
}

void GorvinPrefsWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SaveButton->click();
    else
        QWidget::keyPressEvent(event);
}

// The window has no close box, though a window manager may draw one, and Alt+F4 asks for a
// close as well: "Close" closes the window, and so does the program's end.
void GorvinPrefsWindow::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void GorvinPrefsWindow::CheckBox1_Open()
{
    UpdateCheckBox->setChecked(preferences().EnableUpdateCheck());
}

void GorvinPrefsWindow::CheckBox1_Action()
{
    preferences().SetEnableUpdateCheck(UpdateCheckBox->isChecked());
}

void GorvinPrefsWindow::FastThumnailScrollCheckBox_Action()
{
    preferences().SetFastScrollThumbnail(FastThumnailScrollCheckBox->isChecked());
}

// A row stores its number as a double; no row at all stores the integer 5.
void GorvinPrefsWindow::NrOfWorkersPopup_Change()
{
    const QString text = NrOfWorkersPopup->currentText();
    if (text.isEmpty())
        preferences().SetNumberOfWorkers(workersWithoutRow);
    else
        preferences().SetNumberOfWorkers(rowNumber(text));
}

void GorvinPrefsWindow::SaveButton_Action()
{
    close();
}

// No confirmation; this also forgets the download folder, which main windows then ask for.
void GorvinPrefsWindow::PushButton1_Action()
{
    preferences().ResetDefaults();
    LoadValuesFromDisc();
}
