#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

#include "crawler/discoverwindowinterface.h"

namespace crawlertest {

// A control of the window as the crawler writes it: every change is kept in order, as
// "text <value>", "enabled", "disabled", "shown" or "hidden".
class RecordingControl final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)

public:
    RecordingControl(const char *name, QObject *window)
        : QObject(window)
    {
        setObjectName(QLatin1String(name));
    }

    QString text() const { return myText; }
    void setText(const QString &text)
    {
        myText = text;
        history.append(QStringLiteral("text ") + text);
    }
    bool isEnabled() const { return myEnabled; }
    void setEnabled(bool enabled)
    {
        myEnabled = enabled;
        history.append(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    bool isVisible() const { return myVisible; }
    void setVisible(bool visible)
    {
        myVisible = visible;
        history.append(visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
    }

    QStringList history;

private:
    QString myText;
    bool myEnabled = false;
    bool myVisible = false;
};

// The Site Crawler window as the crawler sees it.
class FakeDiscoverWindow final : public QObject, public DiscoverWindowInterface
{
    Q_OBJECT

public:
    FakeDiscoverWindow()
    {
        for (const char *name : { "StartButton", "LocalityOptionControl", "MainChasingArrows",
                 "CurrentURLField", "InnerURLField", "CounterInfoField" })
            new RecordingControl(name, this);
    }

    void AddToListbox(const QString &link) override
    {
        listed.append(link);
        if (onAdd)
            onAdd();
    }

    RecordingControl &control(const char *name) const
    {
        return *findChild<RecordingControl *>(QLatin1String(name));
    }

    QStringList listed;
    std::function<void()> onAdd;
};

} // namespace crawlertest
