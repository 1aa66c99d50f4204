#include "online/reportform.h"

#include "foundation/appversion.h"
#include "foundation/makerserver.h"
#include "online/networkfailure.h"

namespace {

// Major, ".", minor and the stage code with nothing between the last two: 2, 0 and 3 give
// "2.03". The maker's server reads it in this form.
QString appVersion()
{
    return QString::number(AppVersion::MajorVersion) + QLatin1Char('.')
        + QString::number(AppVersion::MinorVersion) + QString::number(AppVersion::StageCode);
}

} // namespace

HTTPSocket::FormFields ReportForm::common(
    const QString &type, const Client &client, const QDateTime &sentAt)
{
    return {
        { QStringLiteral("Feedback-Type"), type },
        { QStringLiteral("App-Name"), QStringLiteral("Harrowin ") },
        { QStringLiteral("App-Version"), appVersion() },
        { QStringLiteral("App-Long Version"), AppVersion::LongVersion() },
        { QStringLiteral("App-Short Version"), AppVersion::ShortVersion() },
        { QStringLiteral("Client-Email"), client.email },
        { QStringLiteral("Client-Name"), client.name },
        { QStringLiteral("Client-Company"), client.company },
        { QStringLiteral("Client-Date"), sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) },
        { QStringLiteral("Client-System"), QStringLiteral("Harrowin") },
    };
}

HTTPSocket::FormFields ReportForm::Feedback(
    const Client &client, const QString &message, const QDateTime &sentAt)
{
    HTTPSocket::FormFields form = common(QStringLiteral("*** In app feedback ***"), client, sentAt);
    form.append({ QStringLiteral("Client-Message"), message });
    return form;
}

HTTPSocket::FormFields ReportForm::BugReport(
    const Client &client, const Bug &bug, const QString &message, const QDateTime &sentAt)
{
    HTTPSocket::FormFields form
        = common(QStringLiteral("*** In app bug report ***"), client, sentAt);
    form.append({ QStringLiteral("Bug-Code"), bug.code });
    form.append({ QStringLiteral("Bug-Message"), bug.message });
    form.append({ QStringLiteral("Client-Message"), message });
    if (bug.systemProfile)
        form.append({ QStringLiteral("System-Profile"), *bug.systemProfile });
    return form;
}

QCoro::Task<ReportForm::Outcome> ReportForm::Post(HTTPSocket &socket, HTTPSocket::FormFields form)
{
    const QString refused = MakerServer::SettingError();
    if (!refused.isEmpty())
        co_return Outcome { false, refused };
    const QUrl link = MakerServer::Link(QStringLiteral("/emu.php"));
    const HttpResult result = co_await socket.post(link, form, TimeoutSeconds, MaxAnswerBytes);
    if (!result.ok()) {
        NetworkFailure::Log(QStringLiteral("Report"), result.errorNumber(), result.message);
        co_return failure(result);
    }
    // An error page is an answer too, but the server did not take the report.
    if (result.status < 200 || result.status > 299)
        co_return Outcome { false,
            QStringLiteral("The server answered with status %1, not with success.")
                .arg(result.status) };
    co_return Outcome { true, QString() };
}

// A form that went out whole and got no answer may have arrived: the person hears so, since
// sending it again could deliver it twice.
ReportForm::Outcome ReportForm::failure(const HttpResult &result)
{
    if (result.formSent && result.error == HttpError::ConnectionClosed)
        return { false,
            QStringLiteral("The message went out, but the server closed or reset the connection "
                           "without an answer. It may have arrived, so it is not sent again."),
            true };
    if (result.formSent && result.error == HttpError::TimedOut)
        return { false,
            QStringLiteral("The message went out, but no answer came within %1 seconds. It may "
                           "have arrived, so it is not sent again.")
                .arg(TimeoutSeconds),
            true };
    QString reason = NetworkFailure::Words(result.error, result.message);
    if (NetworkFailure::MayBeOffline(result.error))
        reason += QStringLiteral(" You might wish to enable your internet connection.");
    return { false, reason };
}
