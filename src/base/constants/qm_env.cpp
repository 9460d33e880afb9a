// SPDX-License-Identifier: MIT
#include "base/constants/qm_env.h"

#include "base/constants/quillmar_build_settings.h"
#include "base/utils/string_util.h"

#include <optional>

namespace {
// An empty optional means the build's value applies. An empty string is still an override and
// hides the build's value.
struct Overrides {
    std::optional<QString> sentryDsn;
    std::optional<QString> gitCommitSha;
};

Overrides &overrides()
{
    static Overrides values;
    return values;
}
} // namespace

QString QmEnv::sentryDsn()
{
    // Converted from the build's bytes once, on the first call; the override is looked up on each
    // call, so tests can change it at any time.
    static const QString fromBuild = QString::fromUtf8(QuillmarBuild::sentryDsn);
    return overrides().sentryDsn.value_or(fromBuild);
}

bool QmEnv::sentryEnabled() { return StringUtil::isNotBlank(sentryDsn()); }

QString QmEnv::gitCommitSha()
{
    static const QString fromBuild = QString::fromUtf8(QuillmarBuild::gitCommitSha);
    return overrides().gitCommitSha.value_or(fromBuild);
}

bool QmEnv::gitCommitShown() { return StringUtil::isNotBlank(gitCommitSha()); }

QString QmEnv::gitCommitShort() { return gitCommitSha().left(8); }

QString QmEnv::websiteRoot()
{
    static const QString fromBuild = QString::fromUtf8(QuillmarBuild::websiteRoot);
    return fromBuild;
}

void QmEnv::overrideForTesting(const QString &sentryDsn, const QString &gitCommitSha)
{
    // Both values are replaced together and stay replaced for the rest of the process, as nothing
    // here resets them to the build's values.
    overrides().sentryDsn = sentryDsn;
    overrides().gitCommitSha = gitCommitSha;
}
