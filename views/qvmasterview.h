#pragma once

class QVSlaveView;

// What a bound control tells the list that controls it.
class QVMasterView
{
public:
    virtual ~QVMasterView();

    // The user changed the slave's value. The slave passes itself; the master finds it
    // among its slaves by identity and writes its value into the model.
    virtual void NotifySlaveChanged(QVSlaveView *control) = 0;
};
