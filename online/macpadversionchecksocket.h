#pragma once

#include <chrono>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class HTTPSocket;
class HttpHeaders;

// Finds out whether a newer version of the program exists: it fetches a version list (a
// property list with productVersion, productReleaseNotes, productPageURL and
// productDownloadURL) with one asynchronous GET, reads the four values by their text
// markers, compares the listed version with the installed one token by token, and ends
// every check with one Finished(code) whose message ErrorMessage gives.
//
// A check under way is replaced by the next CheckVersion: its answer is dropped, so each
// check the owner still waits for ends exactly once.
//
// The list comes over the network, possibly from anyone on the path, so a check takes at
// most MaxListBytes of it and ends within TimeLimit whatever the server does; either bound
// ends it as a socket error whose message names the bound.
class MacPADVersionCheckSocket final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MacPADVersionCheckSocket)

public:
    // The codes of Finished.
    enum Code : int {
        NoNewVersion = 0,
        ArgumentMissing = 1, // nothing was sent
        SocketError = 2,
        NotFoundOrNotXml = 3,
        VersionEntryMalformed = 4,
        NewVersionFound = 5,
    };
    // The kinds of a version token.
    enum CharType : int { Number = 1, Letters = 2, Dot = 3 };

    static constexpr qint64 MaxListBytes = 1024 * 1024;
    static constexpr std::chrono::seconds TimeLimit { 30 };

    explicit MacPADVersionCheckSocket(QObject *parent = nullptr);
    ~MacPADVersionCheckSocket() override;

    // Starts a check and returns at once. An empty argument ends it at once, before this
    // returns, with ArgumentMissing.
    void CheckVersion(const QUrl &link, const QString &installedVersion);

    // Results of the last check; the product page and the download links stay those of the
    // last list that was read past its version entry.
    QString ErrorMessage() const { return pErrorMessage; }
    QString ReleaseNotes() const { return pReleaseNotes; }
    QString NewVersion() const { return pNewVersion; }
    QString ProductPageURL() const { return pProductPageURL; }
    // The download link with that index from 0; empty outside the list.
    QString DownloadURL(int index) const;
    int DownloadURLCount() const { return static_cast<int>(pDownloadURLs.size()); }

    // The time in which a check ends, TimeLimit unless a test shortens it.
    void SetTimeLimit(std::chrono::milliseconds limit) { myTimeLimit.setInterval(limit); }

    // True when the first version is newer than the second; letter case never decides.
    static bool compareVersion(const QString &newVersion, const QString &installedVersion);
    // Runs of digits and runs of other characters are tokens; every dot is one of its own.
    // At most maxTokens of them, the first ones, when it is above 0.
    static QStringList splitVersion(const QString &version, qsizetype maxTokens = 0);
    // "." is a dot; "0" and a text that starts with a number other than zero are numbers;
    // anything else counts as letters.
    static CharType getCharType(QStringView text);
    // Decodes &lt; &gt; &quot; and &amp;, once each, in that order.
    static QString translateEntities(QString text);

signals:
    void Finished(int code);

private:
    void Error(int number, const QString &message);
    void TimeLimitReached();
    void PageReceived(
        const QUrl &url, int status, const HttpHeaders &headers, const QByteArray &body);
    void returnError(Code code, const QString &message);
    void readLinks(const QString &text);
    void replaceSocket();

    HTTPSocket *theSocket = nullptr;
    QString pNewVersion;
    QString pCurrentVersion;
    QString pReleaseNotes;
    QString pErrorMessage;
    QString pProductPageURL;
    QStringList pDownloadURLs;
    QTimer myTimeLimit;
};
