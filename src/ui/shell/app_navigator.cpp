// SPDX-License-Identifier: MIT
#include "ui/shell/app_navigator.h"

#include <QJSEngine>

#include <algorithm>

// Keeps the open routes as a stack of ids and names, with home implied rather than stored. Removal
// has two paths: pop() takes the top entry and tells its popup through routeClosed, while
// popRoute() serves a popup that closed by itself and so emits only depthChanged.
AppNavigator &AppNavigator::key()
{
    static AppNavigator *navigator = new AppNavigator;
    return *navigator;
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *)
{
    AppNavigator *navigator = &key();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

int AppNavigator::push(const QString &name)
{
    const int id = m_nextId++;
    m_routes.push_back({ id, name });
    emit depthChanged();
    return id;
}

bool AppNavigator::pop()
{
    if (m_routes.empty())
        return false;
    // Copied first because pop_back() destroys the entry.
    const int id = m_routes.back().id;
    m_routes.pop_back();
    emit depthChanged();
    emit routeClosed(id);
    return true;
}

void AppNavigator::popRoute(int routeId)
{
    const auto it
        = std::find_if(m_routes.begin(), m_routes.end(), [routeId](const Entry &entry) { return entry.id == routeId; });
    // An id already removed is ignored, such as when a popup closed by pop() then reports its own
    // closing.
    if (it == m_routes.end())
        return;
    m_routes.erase(it);
    emit depthChanged();
}

QString AppNavigator::topRouteName() const { return m_routes.empty() ? QStringLiteral("home") : m_routes.back().name; }

QStringList AppNavigator::routeNames() const
{
    QStringList names { QStringLiteral("home") };
    for (const Entry &entry : m_routes)
        names << entry.name;
    return names;
}
