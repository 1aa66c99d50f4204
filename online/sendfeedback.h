#pragma once

#include "online/reportwindow.h"

class QCheckBox;

// The "Send Report" window in which the person writes to the maker. At most one exists; a
// window that was closed comes back empty.
class SendFeedback final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendFeedback)

public:
    SendFeedback();
    ~SendFeedback() override;

    // The one window, made when none is open; the caller shows it.
    static SendFeedback *Get();

protected:
    HTTPSocket::FormFields ReportFields(const QDateTime &sentAt) const override;

private:
    void centreOnMainScreen();
};
