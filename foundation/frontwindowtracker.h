#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Names the window that counts as the front one for menus and keys: the active window when
// there is one that counts, else the first visible one that counts in the order in which the
// windows were last shown or activated. A global floating window (a tool window that stays on
// top of every application's windows) never counts, nor does a window that never takes
// activation, such as the Activity window: showing it must not take the menus and keys away
// from the window the person is typing in.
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
    static bool NeverActivates(const QWidget *window);

Q_SIGNALS:
    // The front window changed; emitted from the event loop, after the change.
    void FrontChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FrontWindowTracker(QObject *parent);

    // Visible, and neither a global floating window nor one that never takes activation.
    static bool counts(const QWidget *window);
    void bringToFront(QWidget *window);
    void scheduleCheck();
    void check();

    QList<QPointer<QWidget>> myOrder;
    QPointer<QWidget> myLastFront;
    bool myHadFront = false;
    bool myCheckPending = false;
};
