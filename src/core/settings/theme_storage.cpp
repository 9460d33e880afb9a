// SPDX-License-Identifier: MIT
#include "core/settings/theme_storage.h"

#include <memory>
#include <stdexcept>

namespace {
// Owns the one open container: open() creates or replaces it, container() throws while there is
// none.
std::unique_ptr<JsonContainer> g_container;
}

JsonContainer &ThemeStorage::open(const QString &name, const QString &directory)
{
    g_container = std::make_unique<JsonContainer>(name, directory);
    return *g_container;
}

JsonContainer &ThemeStorage::container()
{
    if (!g_container)
        throw std::logic_error("the theme-mode container is read before start-up opened it");
    return *g_container;
}

// Destroying the container waits for its scheduled file updates, and references from open() or
// container() are invalid afterwards.
void ThemeStorage::closeForTesting() { g_container.reset(); }

QString themeContainerName(bool proFlavor)
{
    return proFlavor ? QStringLiteral("QuillmarPro") : QStringLiteral("Quillmar");
}
