// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlEngine;
class QJSEngine;

// The stack of routes above home, by name only: what the breadcrumbs record, what the back
// action closes and what tests and screen-reader walks ask for. The QML popups that show
// the routes register themselves here when they open and leave when they close.
class AppNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString topRouteName READ topRouteName NOTIFY depthChanged)

public:
    static AppNavigator &key();
    static AppNavigator *create(QQmlEngine *, QJSEngine *);

    // A route opened; its id is what closes it again.
    Q_INVOKABLE int push(const QString &name);
    // Closes the topmost route; the home route is never closed.
    Q_INVOKABLE bool pop();
    // The user closed a route from its popup (outside tap, drag, back action).
    Q_INVOKABLE void popRoute(int routeId);

    int depth() const { return int(m_routes.size()) + 1; }
    QString topRouteName() const;
    QStringList routeNames() const; // bottom to top, "home" first

signals:
    void depthChanged();
    // The route was taken off the stack from outside its popup: the popup goes with it.
    void routeClosed(int routeId);

private:
    AppNavigator() = default;
    struct Entry {
        int id;
        QString name;
    };
    std::vector<Entry> m_routes;
    int m_nextId = 1;
};

class NavigatorUtil {
public:
    static bool pop() { return AppNavigator::key().pop(); }
};
