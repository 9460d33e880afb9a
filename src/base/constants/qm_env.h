// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Build-time constants. sentryDsn is a secret of the build: never print or log it.
class QmEnv {
public:
    static QString sentryDsn();
    static bool sentryEnabled();
    static QString gitCommitSha();
    static bool gitCommitShown();
    static QString websiteRoot();

    // The first 8 characters of the revision (all of it when shorter).
    static QString gitCommitShort();

    // Tests replace the build's values; production code never calls this.
    static void overrideForTesting(const QString &sentryDsn, const QString &gitCommitSha);
};
