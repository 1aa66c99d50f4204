#pragma once

#include <QString>

// The user's link-sharing choice, as the application object holds it.
class LinkSharing
{
public:
    virtual ~LinkSharing() = default;

    virtual bool GetIsSharing() const = 0;
    virtual void SwitchSharing() = 0;
    // Hands over a link pattern the user started; it is neither kept nor sent.
    virtual void AddLink(const QString &link) = 0;
};
