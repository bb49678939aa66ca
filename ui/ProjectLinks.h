#pragma once

#include <QString>

namespace zr::ProjectLinks {

// The only place that knows where the project lives; the about box and the logo link use these.
inline QString homePage()
{
    return QStringLiteral("https://example.org/zrconfig");
}

inline QString issueTracker()
{
    return QStringLiteral("https://example.org/zrconfig/issues");
}

} // namespace zr::ProjectLinks
