#pragma once

#include "online/reportwindow.h"

class QCheckBox;

// The "Bug Reporter" window that the application opens when a failure nothing else handled
// ends the program. The application fills its read-only fields ErrorCode and ErrorMessage
// with SetError, then calls ShowModal and quits when finished() comes; the person may add
// their details and a description and choose whether the system profile goes with the
// report.
class SendBugReport final : public ReportWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendBugReport)

public:
    SendBugReport();
    ~SendBugReport() override;

    // The one window, made when none is open.
    static SendBugReport *Get();

    // The texts of the failure's fields, which the report sends as they stand.
    void SetError(const QString &code, const QString &message);

    // Shows the window modal to the whole application and returns at once, so the event
    // loop and the cooperative threads go on; finished() follows when it has been closed.
    void ShowModal();

protected:
    HTTPSocket::FormFields ReportFields(const QDateTime &sentAt) const override;

private:
    void makeErrorFields(WindowLayout &layout);
    void makeProfileChoice(WindowLayout &layout);

    QLineEdit *ErrorMessage = nullptr;
    QLineEdit *ErrorCode = nullptr;
    QCheckBox *IncludeSystemProfileCheckBox = nullptr;
};
