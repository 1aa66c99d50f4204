#include "download/downloadfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr int mostNumbers = 99;
// A longer extension is cut with the rest of the name rather than kept whole.
constexpr qsizetype longestKeptExtension = 16;

qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

// The longest start of the text that fits the bytes, never splitting a surrogate pair.
QString fitted(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype length = 0;
    while (length < text.size()) {
        const qsizetype step
            = text.at(length).isHighSurrogate() && length + 1 < text.size() ? 2 : 1;
        bytes += utf8Size(QStringView(text).mid(length, step));
        if (bytes > maxBytes)
            break;
        length += step;
    }
    return text.left(length);
}

QString shortened(const QString &name)
{
    if (utf8Size(name) <= DownloadFile::MaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.isEmpty() || extension.size() > longestKeptExtension)
        return fitted(name, DownloadFile::MaxNameBytes);
    const QString stem = name.left(dot);
    return fitted(stem, DownloadFile::MaxNameBytes - utf8Size(extension)) + extension;
}

// "-N" as a new part just before the last "."-separated part of the name.
QString numbered(const QString &name, int number)
{
    QStringList parts = name.split(QLatin1Char('.'));
    parts.insert(parts.size() - 1, QLatin1Char('-') + QString::number(number));
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString DownloadFile::LinkName(const QString &link)
{
    return link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DownloadFile::LocalName(const QString &linkName)
{
    QString name = linkName;
    name.replace(QLatin1String("%20"), QLatin1String(" "))
        .replace(QLatin1Char(':'), QLatin1Char('-'));
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("unnamed");
    return shortened(name);
}

std::unique_ptr<QFile> DownloadFile::Create(const QString &folder, const QString &localName)
{
    for (int number = 0; number <= mostNumbers; ++number) {
        const QString name = number == 0 ? localName : numbered(localName, number);
        auto file = std::make_unique<QFile>(folder + QLatin1Char('/') + name);
        // NewOnly creates with O_EXCL, which also refuses a symbolic link, even a dangling one.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        const QFileInfo taken(file->fileName());
        if (!taken.exists() && !taken.isSymLink())
            return nullptr;
    }
    return nullptr;
}
