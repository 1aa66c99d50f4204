#pragma once

#include <QString>

// The crawler's link arithmetic, functions of their arguments alone. It is deliberately
// small: it understands links that name a scheme, links rooted at the host and links
// relative to the page's folder; it keeps "..", queries and fragments as written, and a link
// rooted at the host always gets "http://". No string makes any of them fail.
namespace LinkResolution {

// The link of the folder that holds the page: the query cut off, then everything after the
// last "/" (a link that ends right after its host gets a "/"). Always ends with "/".
QString GetBaseLink(const QString &page);
// The found link made absolute against the page it was found on.
QString GetCombinedLink(const QString &page, const QString &link);
// The host part as written, port and user information included; possibly empty.
QString GetHostFromURL(const QString &link);
// The last two labels of the host (a port stays on the last); empty for a host of fewer
// than two labels.
QString GetDomainFromURL(const QString &link);

} // namespace LinkResolution
