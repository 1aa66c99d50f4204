#pragma once

#include <QTemporaryDir>

// Moves the user's folders (configuration, data, cache, state) into a temporary folder for
// the life of a test program, so that no test touches the real ones.
class TestHome final
{
public:
    TestHome();

    bool IsValid() const { return myHome.isValid(); }

private:
    QTemporaryDir myHome;
};
