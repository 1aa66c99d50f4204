#pragma once

#include <QString>

#include "views/qvmasterview.h"
#include "views/qvslaveview.h"

class QWidget;

// What the bound controls share, over the Qt control that each extends: the master and
// data key that binding gives them, and the notification switch. The switch goes with the
// enabled state, so that a control takes input exactly while it reports it.
template <typename Control> class QVSlaveControl : public Control, public QVSlaveView
{
public:
    explicit QVSlaveControl(QWidget *parent)
        : Control(parent)
    { }

    void AttachMasterView(QVMasterView *master, const QString &key) override
    {
        myMasterView = master;
        myDataKey = key;
    }
    QString GetDataKey() const override { return myDataKey; }

    void EnableNotifications() override
    {
        this->setEnabled(true);
        mySendNotifications = true;
    }
    void DisableNotifications() override
    {
        this->setEnabled(false);
        mySendNotifications = false;
    }
    // Most controls show no record as an empty value.
    void ShowNoRecord() override { ShowValue(QString()); }

protected:
    // Tells the master that the value changed; nothing before binding or while
    // notifications are off, so the master's own writes never come back to it.
    void ReportChange()
    {
        if (mySendNotifications && myMasterView)
            myMasterView->NotifySlaveChanged(this);
    }

private:
    // A back reference: the window that places the control owns its master too.
    QVMasterView *myMasterView = nullptr;
    QString myDataKey;
    bool mySendNotifications = false;
};
