#pragma once

#include <QPointer>

// The accessor of a window of which at most one exists: it returns the open window, or
// makes a new one when none is open, also after the last one was closed and deleted.
template<typename Window>
class SingleInstance final
{
public:
    Window *Get()
    {
        if (!myWindow)
            myWindow = new Window();
        return myWindow;
    }
    Window *Existing() const { return myWindow; }

private:
    QPointer<Window> myWindow;
};
