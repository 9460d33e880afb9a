// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>

class QQmlEngine;
class QJSEngine;

// The actions a route's content may run (AppNavigator.invoke): one list for the C++ that
// registers them and the QML that runs them (RouteAction.Agree, ...).
namespace RouteAction {
Q_NAMESPACE
QML_ELEMENT
enum Action { Agree, Cancel, OpenLink, Confirm, Select };
Q_ENUM_NS(Action)
} // namespace RouteAction

// What a route looks like on screen and how the user may close it.
struct RouteSpec {
    enum Kind { Dialog, BottomSheet, FullWindow };
    QString name; // "colorSheet", "settings", ... (tests and logs read it)
    Kind kind = Dialog;
    QUrl source; // the QML content of the route
    QVariantMap properties; // handed to the content
    bool dismissOnOutsideTap = true;
    bool dismissOnDrag = false;
    bool showDragHandle = false;
    double maxHeightFactor = 1.0; // sheets: share of the window height
    // The actions the content may run through AppNavigator.invoke().
    std::map<RouteAction::Action, std::function<void(const QVariant &)>> actions;
};

// The root navigator: the home route at the bottom and every dialog or sheet above it.
// C++ pushes and pops; the QML host on the root window shows one popup per route.
class AppNavigator : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString topRouteName READ topRouteName NOTIFY depthChanged)

public:
    enum Role {
        RouteIdRole = Qt::UserRole + 1,
        NameRole,
        KindRole,
        SourceRole,
        PropertiesRole,
        DismissOnOutsideTapRole,
        DismissOnDragRole,
        ShowDragHandleRole,
        MaxHeightFactorRole,
    };
    Q_ENUM(Role)

    static AppNavigator &key();
    static AppNavigator *create(QQmlEngine *, QJSEngine *);

    int push(RouteSpec route);
    // Closes the topmost route; the home route is never closed.
    Q_INVOKABLE bool pop();
    // The user closed a route from its popup (outside tap, drag, back action).
    Q_INVOKABLE void popRoute(int routeId);
    Q_INVOKABLE void invoke(int routeId, RouteAction::Action action, const QVariant &argument = {});

    int depth() const { return int(m_routes.size()) + 1; }
    QString topRouteName() const;
    QStringList routeNames() const; // bottom to top, "home" first

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void depthChanged();

private:
    AppNavigator() = default;
    struct Entry {
        int id;
        RouteSpec route;
    };
    std::vector<Entry> m_routes;
    int m_nextId = 1;
};

class NavigatorUtil {
public:
    static bool pop() { return AppNavigator::key().pop(); }
};
