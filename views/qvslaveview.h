#pragma once

#include <QString>

class QVMasterView;

// What a master list needs of every bound control (a slave): to be bound to the master
// and to the data key ("link.title") of the value that it shows, and to show, give back
// and silence that value, so that the master fills every kind of slave alike.
class QVSlaveView
{
public:
    virtual ~QVSlaveView();

    // Keeps the master, a back reference that owns nothing, and the key, replacing the
    // earlier ones.
    virtual void AttachMasterView(QVMasterView *master, const QString &key) = 0;
    // The key of the last AttachMasterView; "" before any binding.
    virtual QString GetDataKey() const = 0;

    // Turns the control's input and its reports to the master on or off together.
    virtual void EnableNotifications() = 0;
    virtual void DisableNotifications() = 0;
    // Shows a record's value, in the control's own way.
    virtual void ShowValue(const QString &value) = 0;
    // Shows that no record is selected.
    virtual void ShowNoRecord() = 0;
    // The value that the control holds, as the master stores it.
    virtual QString CurrentValue() const = 0;
};
