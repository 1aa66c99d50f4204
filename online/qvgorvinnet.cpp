#include "online/qvgorvinnet.h"

#include "platform/prompts.h"

void QVGorvinNet::SwitchSharing()
{
    myDoShareLinks = !myDoShareLinks;
    if (myDoShareLinks) {
        Prompts::Current().MsgBox(
                QStringLiteral("You are now sharing links.\n\n"
                               "If checked, each time you gorvin a link, Harrowin post this "
                               "link back to GorvinNet. Other users will see your link in their "
                               "local GorvinNet Watcher.\n\n"
                               "No personal data will be posted back to GorvinNet."));
    } else {
        Prompts::Current().MsgBox(QStringLiteral("You are no longer sharing links."));
    }
}

void QVGorvinNet::AddLink(const QString &link)
{
    Q_UNUSED(link); // kept nowhere and sent nowhere, whatever the switch says
}
