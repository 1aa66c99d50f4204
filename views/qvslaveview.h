#pragma once

#include <QString>

class QVMasterView;

// What a master list needs of every bound control (a slave): to be bound to the master
// and to the data key ("link.title") of the value that it shows.
class QVSlaveView
{
public:
    virtual ~QVSlaveView();

    // Keeps the master, a back reference that owns nothing, and the key, replacing the
    // earlier ones.
    virtual void AttachMasterView(QVMasterView *master, const QString &key) = 0;
    // The key of the last AttachMasterView; "" before any binding.
    virtual QString GetDataKey() const = 0;
};
