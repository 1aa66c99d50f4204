#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Keeps the program's windows in front-to-back order, as the windows were last shown or
// activated, and names the window that counts as the front one: the first visible window
// that is not a global floating window. A global floating window is a tool window that stays
// on top of every application's windows; an ordinary tool window, such as the Activity
// window, is not skipped.
class FrontWindowTracker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrontWindowTracker)

public:
    // The one tracker, made on first use and kept until the application object goes.
    static FrontWindowTracker &Get();

    // The front window, or nil when no window counts.
    QWidget *Front() const;

    static bool IsGlobalFloatingWindow(const QWidget *window);

Q_SIGNALS:
    // The front window changed; emitted from the event loop, after the change.
    void FrontChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FrontWindowTracker(QObject *parent);

    void bringToFront(QWidget *window);
    void scheduleCheck();
    void check();

    QList<QPointer<QWidget>> myOrder;
    QPointer<QWidget> myLastFront;
    bool myHadFront = false;
    bool myCheckPending = false;
};
