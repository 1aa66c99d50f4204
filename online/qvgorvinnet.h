#pragma once

#include <QString>

#include "foundation/linksharing.h"

// The user's link-sharing switch. It lives in memory only, so every start begins with
// sharing off, and nothing of it goes over the network: links handed to it are dropped.
class QVGorvinNet final : public LinkSharing
{
public:
    bool GetIsSharing() const override { return myDoShareLinks; }
    // Flips the switch, then tells the user the new state in a message box.
    void SwitchSharing() override;
    void AddLink(const QString &link) override;

private:
    bool myDoShareLinks = false;
};
