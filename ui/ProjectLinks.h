#pragma once

#include "ZrLinks.h"

#include <QString>

namespace zr {

// Where the project lives, set when the program is built (ZR_HOME_PAGE, ZR_ISSUE_TRACKER);
// an empty address hides the links to it.
struct ProjectLinks
{
    QString homePage;
    QString issueTracker;

    static ProjectLinks fromBuild() { return {QStringLiteral(ZR_HOME_PAGE), QStringLiteral(ZR_ISSUE_TRACKER)}; }
};

} // namespace zr
