#include "views/qvstatictext.h"

#include <QMouseEvent>
#include <QUrl>

#include "platform/prompts.h"
#include "platform/unhandledfailure.h"

QVStaticText::QVStaticText(QWidget *parent)
    : QVSlaveControl(parent)
{ }

void QVStaticText::SetValue(const QString &text)
{
    setText(text);
    Q_EMIT DataChanged();
    ReportChange();
}

void QVStaticText::mousePressEvent(QMouseEvent *event)
{
    if (text().isEmpty() || !isClickableURL) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    RunGuarded([this] { openAsLink(); });
}

// The text may come from stored data, so only a web link is handed to the desktop: any
// other scheme (file, a script, a program's own) could open or run something local.
void QVStaticText::openAsLink() const
{
    const QUrl link(text());
    const bool web
        = link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https");
    if (link.isValid() && web && !link.host().isEmpty())
        Prompts::Current().ShowURL(link);
    else
        Prompts::Current().Beep();
}
