#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QtGlobal>
#include <QUrl>

// A version list as the maker's server publishes it; an empty notes or page text leaves its
// entry out, and no links leave the download array out.
inline QByteArray versionList(const QString &version, const QString &notes = QString(),
    const QString &page = QString(), const QStringList &links = {})
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n<dict>\n");
    if (!links.isEmpty()) {
        text += QStringLiteral("\t<key>productDownloadURL</key>\n\t<array>\n");
        for (const QString &link : links)
            text += QStringLiteral("\t\t<string>%1</string>\n").arg(link);
        text += QStringLiteral("\t</array>\n");
    }
    if (!page.isEmpty())
        text += QStringLiteral("\t<key>productPageURL</key>\n\t<string>%1</string>\n").arg(page);
    if (!notes.isEmpty())
        text += QStringLiteral("\t<key>productReleaseNotes</key>\n\t<string>%1</string>\n")
                    .arg(notes);
    text += QStringLiteral("\t<key>productVersion</key>\n\t<string>%1</string>\n").arg(version);
    text += QStringLiteral("</dict>\n</plist>\n");
    return text.toUtf8();
}

// The address of a server on 127.0.0.1 that is gone: a port that was free a moment ago and
// that nobody listens on now.
inline QUrl goneServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
}

// Keeps the warnings written to the log while it lives, one line each; they go nowhere else.
class LoggedWarnings final
{
public:
    LoggedWarnings() { myPrevious = qInstallMessageHandler(&LoggedWarnings::take); }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(myPrevious);
        lines().clear();
    }

    static QStringList &lines()
    {
        static QStringList taken;
        return taken;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            lines().append(message);
    }

    QtMessageHandler myPrevious = nullptr;
};
