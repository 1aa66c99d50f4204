#pragma once

#include <QString>

// The crawler's link arithmetic, functions of their arguments alone. It is deliberately
// small: it understands links that name a scheme, links rooted at the host and links
// relative to the page's folder, and keeps queries and fragments as written; a link rooted at
// the host always gets "http://". Dot segments are removed as a browser removes them, so that
// one page or picture has one link however it was reached. No string makes any of them fail.
namespace LinkResolution {

// The link of the folder that holds the page: the query cut off, then everything after the
// last "/" (a link that ends right after its host gets a "/"). Always ends with "/".
QString GetBaseLink(const QString &page);
// The found link made absolute against the page it was found on, without dot segments.
QString GetCombinedLink(const QString &page, const QString &link);
// The link with the "." and ".." segments of its path resolved ("%2e" counts as a dot), as a
// browser does; its scheme, host, query and fragment stay as written. A link that does not
// begin with a scheme and "://", or whose path holds no dot segment, comes back unchanged.
QString WithoutDotSegments(const QString &link);
// The host as a URL parser reads it, with user information and port when the link names
// them; empty when the link names no host. Query and fragment never count.
QString GetHostFromURL(const QString &link);
// The last two labels of the host, with the link's port when it names one; empty for a host
// of fewer than two labels.
QString GetDomainFromURL(const QString &link);

} // namespace LinkResolution
