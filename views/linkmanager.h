#pragma once

#include <functional>

#include <QMainWindow>

class QLabel;
class QPushButton;
class QVBevelButton;
class QVEditField;
class QVListBox;
class QVStaticText;
class WindowLayout;

// The window in which the user keeps link patterns: the stored links on the left, the
// title, link and comment of the selected one on the right, buttons to add, delete and
// clone links, and "Get..." to open a main download window for the selected link. The list
// and its bound fields do the work; the window places and binds them, opens main windows
// and keeps its position in the preferences. It is the default window: it has no close
// button, refuses a close asked for by the window manager, and closes only with the program.
class LinkManager final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkManager)

public:
    LinkManager();
    ~LinkManager() override;

    // The one window, made and shown when there is none.
    static LinkManager *Get();

    // Opens a new main download window, which owns itself (it deletes itself on close),
    // with the link in its link field. The main window is built above this folder, so
    // start-up registers the opener; "Get..." calls it with the selected link. Without an
    // opener "Get..." only beeps.
    using GorvinWindowOpener = std::function<void(const QString &link)>;
    static void SetGorvinWindowOpener(GorvinWindowOpener opener);

protected:
    // The first show restores the saved position; every move saves it.
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void makeList(WindowLayout &layout);
    void makeListButtons(WindowLayout &layout);
    void makeHelpText(WindowLayout &layout);
    void makeFields(WindowLayout &layout);
    void makeCommandButtons(WindowLayout &layout);
    void makeComment(WindowLayout &layout);
    void setTabOrderAsLaidOut();

    void QueriesListBox_Open();
    void BevelButton2_Action();
    void FileBackupDatabase_Action();

    QVListBox *myList = nullptr;
    QVBevelButton *myAddButton = nullptr;
    QVBevelButton *myDeleteButton = nullptr;
    QVBevelButton *myCloneButton = nullptr;
    QVStaticText *myCountField = nullptr;
    QLabel *myHelpText = nullptr;
    QVEditField *myTitleField = nullptr;
    QVEditField *myURLField = nullptr;
    QVEditField *myCommentField = nullptr;
    QPushButton *myGetButton = nullptr;
    bool myOpened = false;
};
