// SPDX-License-Identifier: MIT
#pragma once

#include "ui/home/home_page_state.h"
#include "startup/main_common.h"
#include "ui/shell/app_navigator.h"
#include "core/platform/platform_services.h"
#include "core/utils/sp_util.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

// A system appearance the test switches by hand.
class FakeSystemAppearance final : public SystemAppearance {
public:
    bool isDark() const override { return m_dark; }
    void setDark(bool dark)
    {
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark = false;
};

// Runs the real start-up against a throw-away documents folder and preferences file,
// and gives access to the root window and its items.
class UiHarness {
public:
    explicit UiHarness(Flavor flavor = Flavor::free)
    {
        const QString prefs = m_dir.filePath(QStringLiteral("prefs.ini"));
        SpUtil::resetForTesting();
        SpUtil::setStoreFactory([prefs] { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); });
        m_startup = std::make_unique<StartupSequence>(
            StartupSequence::Options { flavor, m_dir.filePath(QStringLiteral("Documents")), true });
        m_startup->run();
        window()->resize(420, 860);
    }

    // Tests that switch the system's appearance install this before the harness starts.
    static FakeSystemAppearance *installFakeSystemAppearance()
    {
        auto appearance = std::make_unique<FakeSystemAppearance>();
        FakeSystemAppearance *installed = appearance.get();
        PlatformServices::setSystemAppearance(std::move(appearance));
        return installed;
    }

    // Shows the root window and waits until it is on screen.
    void show()
    {
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    QString documentsDirectory() const { return m_dir.filePath(QStringLiteral("Documents")); }
    StartupSequence &startup() { return *m_startup; }

    QQuickWindow *window() const
    {
        return qobject_cast<QQuickWindow *>(m_startup->engine()->rootObjects().value(0));
    }

    // Walks the visual tree from the window's root item, which also holds the popups' items.
    QQuickItem *find(const QString &objectName) const { return findIn(window()->contentItem(), objectName); }

    QList<QQuickItem *> findAll(const QString &objectName) const
    {
        QList<QQuickItem *> found;
        collect(window()->contentItem(), objectName, found);
        return found;
    }

    static void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
    {
        if (item->objectName() == objectName)
            found << item;
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, objectName, found);
    }

    static QQuickItem *findIn(QQuickItem *item, const QString &objectName)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == objectName)
            return item;
        const auto children = item->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findIn(child, objectName))
                return found;
        }
        return nullptr;
    }

    QImage grab() const { return window()->grabWindow(); }

    // Waits until two grabs in a row agree: fades, slides and decodes have ended.
    void waitUntilStill() const
    {
        QImage last = grab();
        QTRY_VERIFY([&] {
            QImage next = grab();
            const bool still = next == last;
            last = std::move(next);
            return still;
        }());
    }

    // The next press counts as a new click. QTest stamps pointer events from its own clock,
    // so a press within the double-click interval of the last one would pair with it.
    static void forgetLastClick()
    {
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    }

    HomePageState *homeState() const
    {
        return find(QStringLiteral("homePage"))->property("homeState").value<HomePageState *>();
    }

    // Closes every dialog and sheet, and waits until their items are gone, so that items
    // are never found by name in a popup on its way out.
    void closeAllRoutes() const
    {
        while (NavigatorUtil::pop()) { }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(findAll(QStringLiteral("routeContent")).size(), 0);
    }

    static void clickItem(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<StartupSequence> m_startup;
};
