#pragma once

class QVModel;

// What a record model tells the one view that shows it. The model keeps the view as a
// back reference that owns nothing; every call runs to its end inside the change that
// caused it.
class QVView
{
public:
    virtual ~QVView();

    // Records were added, cloned or deleted: read all records again. The model passes
    // itself (it may be nil); a view may ignore it and use the model that it holds.
    virtual void NotifyModelChanged(QVModel *model) = 0;
    // A field of the model's current record got a new value: read that record again.
    virtual void NotifyModelSelectedDataChanged(QVModel *model) = 0;
};
