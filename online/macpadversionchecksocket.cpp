#include "online/macpadversionchecksocket.h"

#include <algorithm>

#include "online/networkfailure.h"
#include "platform/httpresult.h"
#include "platform/httpsocket.h"

namespace {

const QLatin1StringView xmlStart("<?xml");
const QLatin1StringView stringTag("<string>");
const QLatin1StringView stringEnd("</string>");
const QLatin1StringView arrayTag("<array>");
const QLatin1StringView arrayEnd("</array>");

enum class Lookup { Found, NoKey, NoString, NoClosing };

struct Entry
{
    Lookup lookup;
    QString value;
};

// Where the text between the first `open` at or after a position and the first `close`
// behind it starts and ends: start -1 without an `open`, end -1 without a `close`.
struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;

    bool whole() const { return start >= 0 && end >= 0; }
    QString of(const QString &text) const { return text.mid(start, end - start); }
};

Span enclosed(const QString &text, QLatin1StringView open, QLatin1StringView close, qsizetype from)
{
    const qsizetype openAt = text.indexOf(open, from);
    if (openAt < 0)
        return {};
    const qsizetype start = openAt + open.size();
    return { start, text.indexOf(close, start) };
}

// The value of a key is the text from the first "<string>" at or after the key up to the
// next "<", wherever that lies.
Entry findEntry(const QString &text, QLatin1StringView key)
{
    const qsizetype keyAt = text.indexOf(key);
    if (keyAt < 0)
        return { Lookup::NoKey, {} };
    const Span value = enclosed(text, stringTag, QLatin1StringView("<"), keyAt);
    if (value.start < 0)
        return { Lookup::NoString, {} };
    if (value.end < 0)
        return { Lookup::NoClosing, {} };
    return { Lookup::Found, value.of(text) };
}

// An optional entry: empty when any of its markers is missing.
QString optionalValue(const QString &text, QLatin1StringView key)
{
    const Entry entry = findEntry(text, key);
    if (entry.lookup != Lookup::Found)
        return {};
    return MacPADVersionCheckSocket::translateEntities(entry.value);
}

// Whether the number a text starts with (after an optional sign) is not zero.
bool startsWithNonZeroNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            break;
        if (ch != u'0')
            return true;
    }
    return false;
}

// getCharType of a single character, without building a text for it: a version from the
// network may be long.
MacPADVersionCheckSocket::CharType typeOf(QChar ch)
{
    if (ch == u'.')
        return MacPADVersionCheckSocket::Dot;
    return ch >= u'0' && ch <= u'9' ? MacPADVersionCheckSocket::Number
                                    : MacPADVersionCheckSocket::Letters;
}

// Letters count lower than a dot, a dot lower than a number.
int rank(MacPADVersionCheckSocket::CharType type)
{
    switch (type) {
    case MacPADVersionCheckSocket::Letters:
        return 0;
    case MacPADVersionCheckSocket::Dot:
        return 1;
    case MacPADVersionCheckSocket::Number:
        return 2;
    }
    return 0;
}

QStringView withoutLeadingZeros(QStringView digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    return digits.sliced(first);
}

// Digit runs by value, however long they are: no overflow can reorder two versions.
int compareNumbers(QStringView a, QStringView b)
{
    const QStringView x = withoutLeadingZeros(a);
    const QStringView y = withoutLeadingZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

MacPADVersionCheckSocket::MacPADVersionCheckSocket(QObject *parent)
    : QObject(parent)
{
    myTimeLimit.setSingleShot(true);
    myTimeLimit.setInterval(TimeLimit);
    connect(&myTimeLimit, &QTimer::timeout, this, &MacPADVersionCheckSocket::TimeLimitReached);
}

MacPADVersionCheckSocket::~MacPADVersionCheckSocket() = default;

void MacPADVersionCheckSocket::CheckVersion(const QUrl &link, const QString &installedVersion)
{
    replaceSocket();
    pCurrentVersion = installedVersion.toLower();
    pNewVersion.clear();
    pReleaseNotes.clear();
    pErrorMessage.clear();
    if (link.isEmpty()) {
        returnError(ArgumentMissing, QStringLiteral("URL was not given"));
        return;
    }
    if (installedVersion.isEmpty()) {
        returnError(ArgumentMissing, QStringLiteral("Current version was not given"));
        return;
    }
    myTimeLimit.start();
    theSocket->getAsync(link, 0, MaxListBytes);
}

QString MacPADVersionCheckSocket::DownloadURL(int index) const
{
    return pDownloadURLs.value(index);
}

// A new socket for every check: the answer of one that is replaced goes nowhere, and the old
// socket is deleted later, since this may run inside one of its own signals.
void MacPADVersionCheckSocket::replaceSocket()
{
    if (theSocket) {
        theSocket->disconnect(this);
        theSocket->Close();
        theSocket->deleteLater();
    }
    theSocket = new HTTPSocket(this);
    connect(theSocket, &HTTPSocket::Error, this, &MacPADVersionCheckSocket::Error);
    connect(theSocket, &HTTPSocket::PageReceived, this, &MacPADVersionCheckSocket::PageReceived);
}

// Every error ends the check, 102 included: the socket reports it only when the server
// closed the connection before its answer was whole, and no page follows it. The person is
// told what happened in words; the number goes to the log.
void MacPADVersionCheckSocket::Error(int number, const QString &message)
{
    NetworkFailure::Log(QStringLiteral("Update check"), number, message);
    returnError(SocketError, NetworkFailure::Words(static_cast<HttpError>(number), message));
}

void MacPADVersionCheckSocket::TimeLimitReached()
{
    const qint64 seconds
        = std::chrono::duration_cast<std::chrono::seconds>(myTimeLimit.intervalAsDuration())
              .count();
    const QString text
        = QStringLiteral("Timed out: no whole answer within %1 seconds.").arg(seconds);
    NetworkFailure::Log(
        QStringLiteral("Update check"), static_cast<int>(HttpError::TimedOut), text);
    returnError(SocketError, text);
}

void MacPADVersionCheckSocket::PageReceived(
    const QUrl &, int status, const HttpHeaders &, const QByteArray &body)
{
    if (status == 404) {
        returnError(NotFoundOrNotXml, QStringLiteral("404 error returned from server"));
        return;
    }
    const qsizetype xmlAt = body.indexOf(QByteArrayView(xmlStart));
    if (xmlAt < 0) {
        returnError(NotFoundOrNotXml, QStringLiteral("File was not valid XML"));
        return;
    }
    const QString text = QString::fromUtf8(body.sliced(xmlAt));
    const Entry version = findEntry(text, QLatin1StringView(">productVersion<"));
    switch (version.lookup) {
    case Lookup::NoKey:
        returnError(VersionEntryMalformed, QStringLiteral("productVersion tag was not found"));
        return;
    case Lookup::NoString:
        returnError(VersionEntryMalformed,
            QStringLiteral("string key after productVersion tag was not found"));
        return;
    case Lookup::NoClosing:
        returnError(VersionEntryMalformed,
            QStringLiteral("The closing tag for the version string was not found"));
        return;
    case Lookup::Found:
        break;
    }
    pNewVersion = translateEntities(version.value).toLower();
    pReleaseNotes = optionalValue(text, QLatin1StringView(">productReleaseNotes<"));
    pProductPageURL = optionalValue(text, QLatin1StringView(">productPageURL<"));
    readLinks(text);
    if (compareVersion(pNewVersion, pCurrentVersion))
        returnError(NewVersionFound, QStringLiteral("New version found"));
    else
        returnError(NoNewVersion, QStringLiteral("No new version"));
}

// The download links are the <string> values inside the array that follows the key; a link
// runs up to its "</string>", so it may hold "<".
void MacPADVersionCheckSocket::readLinks(const QString &text)
{
    pDownloadURLs.clear();
    const qsizetype keyAt = text.indexOf(QLatin1StringView(">productDownloadURL<"));
    if (keyAt < 0)
        return;
    const Span array = enclosed(text, arrayTag, arrayEnd, keyAt);
    if (!array.whole())
        return;
    const QString block = array.of(text);
    for (Span link = enclosed(block, stringTag, stringEnd, 0); link.whole();
         link = enclosed(block, stringTag, stringEnd, link.end))
        pDownloadURLs.append(translateEntities(link.of(block)));
}

// The socket says nothing more after this, so a request that Close ends tells no second
// outcome.
void MacPADVersionCheckSocket::returnError(Code code, const QString &message)
{
    myTimeLimit.stop();
    pErrorMessage = message;
    theSocket->disconnect(this);
    theSocket->Close();
    emit Finished(code);
}

bool MacPADVersionCheckSocket::compareVersion(
    const QString &newVersion, const QString &installedVersion)
{
    // The listed version comes from the network and may be of any length, but past one token
    // more than the installed version has, none of its tokens can decide.
    const QStringList installed = splitVersion(installedVersion.toLower());
    const QStringList newer = splitVersion(newVersion.toLower(), installed.size() + 1);
    const qsizetype common = std::min(newer.size(), installed.size());
    for (qsizetype i = 0; i < common; ++i) {
        const CharType newType = getCharType(newer.at(i));
        const CharType installedType = getCharType(installed.at(i));
        if (newType != installedType)
            return rank(newType) > rank(installedType);
        int order = 0;
        if (newType == Number)
            order = compareNumbers(newer.at(i), installed.at(i));
        else if (newType == Letters)
            order = newer.at(i).compare(installed.at(i));
        if (order != 0)
            return order > 0;
    }
    if (newer.size() == installed.size())
        return false;
    // The first token past the shorter version: more numbers make a later version, letters
    // an earlier one (1.0b comes before 1.0).
    const bool newIsLonger = newer.size() > installed.size();
    const QString &extra = newIsLonger ? newer.at(common) : installed.at(common);
    const bool longerIsNewer = getCharType(extra) != Letters;
    return newIsLonger == longerIsNewer;
}

QStringList MacPADVersionCheckSocket::splitVersion(const QString &version, qsizetype maxTokens)
{
    if (version.isEmpty())
        return { QString() };
    QStringList tokens;
    qsizetype start = 0;
    CharType currentType = typeOf(version.front());
    for (qsizetype i = 1; i < version.size(); ++i) {
        const CharType type = typeOf(version.at(i));
        if (type == currentType && type != Dot)
            continue;
        tokens.append(version.sliced(start, i - start));
        if (tokens.size() == maxTokens)
            return tokens;
        start = i;
        currentType = type;
    }
    tokens.append(version.sliced(start));
    return tokens;
}

MacPADVersionCheckSocket::CharType MacPADVersionCheckSocket::getCharType(QStringView text)
{
    if (text == u".")
        return Dot;
    if (text == u"0" || startsWithNonZeroNumber(text))
        return Number;
    return Letters;
}

QString MacPADVersionCheckSocket::translateEntities(QString text)
{
    text.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    text.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    text.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    text.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    return text;
}
