#pragma once

// A window that may refuse to close says so before anything closes: quitting asks every
// window first and is refused whole, instead of closing some windows and then stopping at
// the one that refuses.
class CloseGuard
{
public:
    virtual ~CloseGuard() = default;

    virtual bool RefusesToClose() const = 0;
};
