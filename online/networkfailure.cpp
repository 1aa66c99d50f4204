#include "online/networkfailure.h"

#include <QDebug>

QString NetworkFailure::Words(HttpError error, const QString &message)
{
    switch (error) {
    case HttpError::None:
        return {};
    case HttpError::TimedOut:
        return QStringLiteral("The connection timed out.");
    case HttpError::Aborted:
        return QStringLiteral("The request was stopped.");
    case HttpError::UnsupportedUrl:
        return QStringLiteral("The link is not an http or https link.");
    case HttpError::ConnectionClosed:
        return QStringLiteral("The server closed or reset the connection.");
    case HttpError::ConnectionRefused:
        return QStringLiteral("The server refused the connection.");
    case HttpError::HostNotFound:
        return QStringLiteral("The server's name was not found.");
    case HttpError::SecureChannelFailed:
        return QStringLiteral("No secure connection could be made.");
    case HttpError::WriteFailed:
        return QStringLiteral("The answer could not be stored.");
    case HttpError::ProtocolFailure:
        return QStringLiteral("The server's answer was not understood.");
    case HttpError::NetworkFailure:
        return QStringLiteral("No connection could be made.");
    case HttpError::TooLarge:
        return message;
    }
    return QStringLiteral("The network failed.");
}

bool NetworkFailure::MayBeOffline(HttpError error)
{
    return error == HttpError::HostNotFound || error == HttpError::NetworkFailure
        || error == HttpError::TimedOut;
}

void NetworkFailure::Log(const QString &what, int number, const QString &message)
{
    qWarning().noquote() << what + QStringLiteral(": socket error ") + QString::number(number)
            + QStringLiteral(": ") + message;
}
