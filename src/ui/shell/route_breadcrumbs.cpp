// SPDX-License-Identifier: MIT
#include "ui/shell/route_breadcrumbs.h"

#include "core/platform/crash_reporter.h"
#include "core/platform/platform_services.h"
#include "ui/shell/app_navigator.h"

// Compares the top route's name before and after each depth change, and leaves a crash reporter
// breadcrumb when the two differ.
void recordRouteChangesAsBreadcrumbs()
{
    AppNavigator &navigator = AppNavigator::key();
    // Shared, because the lambda outlives this function and updates the name.
    auto previousTop = std::make_shared<QString>(navigator.topRouteName());
    QObject::connect(&navigator, &AppNavigator::depthChanged, &navigator, [&navigator, previousTop] {
        const QString top = navigator.topRouteName();
        if (top == *previousTop)
            return;
        PlatformServices::crashReporter().addBreadcrumb(
            QStringLiteral("navigation"), *previousTop + QStringLiteral(" -> ") + top);
        *previousTop = top;
    });
}
