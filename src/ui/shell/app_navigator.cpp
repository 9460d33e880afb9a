// SPDX-License-Identifier: MIT
#include "ui/shell/app_navigator.h"

#include <QJSEngine>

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

int AppNavigator::push(RouteSpec route)
{
    const int id = m_nextId++;
    const int row = int(m_routes.size());
    beginInsertRows({}, row, row);
    m_routes.push_back({ id, std::move(route) });
    endInsertRows();
    emit depthChanged();
    return id;
}

bool AppNavigator::pop()
{
    if (m_routes.empty())
        return false;
    const int row = int(m_routes.size()) - 1;
    beginRemoveRows({}, row, row);
    m_routes.pop_back();
    endRemoveRows();
    emit depthChanged();
    return true;
}

void AppNavigator::popRoute(int routeId)
{
    for (int row = 0; row < int(m_routes.size()); ++row) {
        if (m_routes[size_t(row)].id != routeId)
            continue;
        beginRemoveRows({}, row, row);
        m_routes.erase(m_routes.begin() + row);
        endRemoveRows();
        emit depthChanged();
        return;
    }
}

void AppNavigator::invoke(int routeId, RouteAction::Action action, const QVariant &argument)
{
    for (const Entry &entry : m_routes) {
        if (entry.id != routeId)
            continue;
        const auto it = entry.route.actions.find(action);
        if (it != entry.route.actions.end()) {
            // The action may pop this very route: keep the callable alive while it runs.
            const auto callable = it->second;
            callable(argument);
        }
        return;
    }
}

QString AppNavigator::topRouteName() const
{
    return m_routes.empty() ? QStringLiteral("home") : m_routes.back().route.name;
}

QStringList AppNavigator::routeNames() const
{
    QStringList names { QStringLiteral("home") };
    for (const Entry &entry : m_routes)
        names << entry.route.name;
    return names;
}

int AppNavigator::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_routes.size()); }

QVariant AppNavigator::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_routes[size_t(index.row())];
    switch (role) {
    case RouteIdRole:
        return entry.id;
    case NameRole:
        return entry.route.name;
    case KindRole:
        return int(entry.route.kind);
    case SourceRole:
        return entry.route.source;
    case PropertiesRole:
        return entry.route.properties;
    case DismissOnOutsideTapRole:
        return entry.route.dismissOnOutsideTap;
    case DismissOnDragRole:
        return entry.route.dismissOnDrag;
    case ShowDragHandleRole:
        return entry.route.showDragHandle;
    case MaxHeightFactorRole:
        return entry.route.maxHeightFactor;
    }
    return {};
}

QHash<int, QByteArray> AppNavigator::roleNames() const
{
    return {
        { RouteIdRole, "routeId" },
        { NameRole, "name" },
        { KindRole, "kind" },
        { SourceRole, "source" },
        { PropertiesRole, "properties" },
        { DismissOnOutsideTapRole, "dismissOnOutsideTap" },
        { DismissOnDragRole, "dismissOnDrag" },
        { ShowDragHandleRole, "showDragHandle" },
        { MaxHeightFactorRole, "maxHeightFactor" },
    };
}
