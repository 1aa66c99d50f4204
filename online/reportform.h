#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform/httpsocket.h"

// The report form that the feedback and bug-report windows post to the maker's server: its
// fields in their fixed order, and the post itself.
class ReportForm final
{
public:
    // What the person wrote about themselves, taken as it stands.
    struct Client
    {
        QString email;
        QString name;
        QString company;
    };

    // A bug report adds the failure that ended the program and, only when the person asked
    // for it, the system profile.
    struct Bug
    {
        QString code;
        QString message;
        std::optional<QString> systemProfile;
    };

    // The 11 fields of a feedback report.
    static HTTPSocket::FormFields Feedback(
        const Client &client, const QString &message, const QDateTime &sentAt);
    // The 13 fields of a bug report, or 14 with the system profile last.
    static HTTPSocket::FormFields BugReport(
        const Client &client, const Bug &bug, const QString &message, const QDateTime &sentAt);

    // How a post ended. Unless it was sent, the reason tells why in words: a failure of the
    // network, or one that is not the network's, such as an answer whose status is not a
    // success. Unanswered: the form went out whole, but the connection ended, or nothing
    // came for TimeoutSeconds, without an answer, so the server may have taken it.
    struct Outcome
    {
        bool sent = false;
        QString reason;
        bool unanswered = false;
    };

    // Posts the form to the maker's report address; it is sent when the server answered
    // with a 2xx status. The answer is not kept, and one of more than MaxAnswerBytes fails
    // the post; a refused server setting fails it before anything is sent. The form goes out
    // once at most.
    static QCoro::Task<Outcome> Post(HTTPSocket &socket, HTTPSocket::FormFields form);

    static constexpr int TimeoutSeconds = 10;
    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;

private:
    static HTTPSocket::FormFields common(
        const QString &type, const Client &client, const QDateTime &sentAt);
    static Outcome failure(const HttpResult &result);
};
