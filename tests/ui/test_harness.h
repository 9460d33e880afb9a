// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"
#include "core/platform/platform_services.h"
#include "core/utils/sp_util.h"
#include "startup/main_common.h"
#include "ui/home/home_page_state.h"
#include "ui/shell/app_navigator.h"

#include <QColor>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include <algorithm>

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

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_startup->engine()->rootObjects().value(0)); }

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

    // Waits until fades, slides and decodes have ended: no popup is opening or closing, no
    // picture is still loading, and two grabs in a row agree. Grabs alone can agree in the
    // middle of a fade, and before a decode on a worker has ended.
    void waitUntilStill() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!anythingMoving(window()->contentItem()), 15000);
        QImage last = grab();
        QTRY_VERIFY([&] {
            QImage next = grab();
            const bool still = next == last && !anythingMoving(window()->contentItem());
            last = std::move(next);
            return still;
        }());
    }

    static bool anythingMoving(QQuickItem *item)
    {
        constexpr int kLoading = 2; // QQuickImageBase::Loading
        // A picture decoding for a hidden item counts too: it is often the next one shown.
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == kLoading)
            return true;
        // A popup's item is the child of the popup object, which knows its transitions.
        if (item->isVisible() && item->inherits("QQuickPopupItem") && !item->parent()->property("opened").toBool())
            return true;
        // A scroll bar shows while the view scrolls, then waits and fades out.
        if ((item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator"))
            && (item->property("active").toBool() || (item->opacity() > 0 && item->opacity() < 1)))
            return true;
        const auto children = item->childItems();
        return std::any_of(children.begin(), children.end(), [](QQuickItem *child) { return anythingMoving(child); });
    }

    // The next press counts as a new click. QTest stamps pointer events from its own clock,
    // so a press within the double-click interval of the last one would pair with it.
    static void forgetLastClick()
    {
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    }

    // The dialogs and sheets, opened as the screen opens them; each answers the dialog it
    // made, or null when there was nothing to open.
    QObject *openTextSheet(const QString &text) const { return openRoute("openTextSheet", { text }); }
    QObject *openGallery(const QList<QUrl> &sources, int initialPage = 0, QObject *actions = nullptr) const
    {
        return openRoute("openGallery", { QVariant::fromValue(sources), initialPage, QVariant::fromValue(actions) });
    }
    QObject *openColorSheet(quint32 value) const { return openRoute("openColorSheet", { double(value) }); }
    QObject *openCustomDialog(
        const QString &title, const QString &content, const QString &cancelText, const QString &confirmText) const
    {
        return openRoute("openCustomDialog", { title, content, cancelText, confirmText });
    }
    QObject *openSettings() const { return openRoute("openSettings", {}); }
    QObject *openLicenseDialog() const { return openRoute("openLicenseDialog", {}); }

    QObject *openRoute(const char *function, const QVariantList &arguments) const
    {
        QQuickItem *host = find(QStringLiteral("routeHost"));
        if (!host)
            qFatal("no route host on the window");
        QVariant made;
        bool called = false;
        switch (arguments.size()) {
        case 0:
            called = QMetaObject::invokeMethod(host, function, Q_RETURN_ARG(QVariant, made));
            break;
        case 1:
            called = QMetaObject::invokeMethod(
                host, function, Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, arguments[0]));
            break;
        case 2:
            called = QMetaObject::invokeMethod(host, function, Q_RETURN_ARG(QVariant, made),
                Q_ARG(QVariant, arguments[0]), Q_ARG(QVariant, arguments[1]));
            break;
        case 3:
            called = QMetaObject::invokeMethod(host, function, Q_RETURN_ARG(QVariant, made),
                Q_ARG(QVariant, arguments[0]), Q_ARG(QVariant, arguments[1]), Q_ARG(QVariant, arguments[2]));
            break;
        case 4:
            called
                = QMetaObject::invokeMethod(host, function, Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, arguments[0]),
                    Q_ARG(QVariant, arguments[1]), Q_ARG(QVariant, arguments[2]), Q_ARG(QVariant, arguments[3]));
            break;
        }
        if (!called)
            qFatal("the route host has no function %s of %d arguments", function, int(arguments.size()));
        return made.value<QObject *>();
    }

    HomePageState *homeState() const
    {
        return find(QStringLiteral("homePage"))->property("homeState").value<HomePageState *>();
    }

    // A photo of one colour written as a PNG file at `path`, handed over as the picker does.
    static FileWrapper writePhoto(const QString &path, const QColor &colour, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        if (!image.save(path))
            qFatal("cannot write the test photo %s", qPrintable(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the test photo %s back", qPrintable(path));
        return FileWrapper { path, file.readAll(), QFileInfo(path).fileName() };
    }

    // `count` photos in `directory`, named by `namePattern` with their index; neighbours
    // differ in colour, so a photo drawn in the wrong place shows.
    static QList<FileWrapper> writePhotos(const QString &directory, int count, const QSize &size,
        const QString &namePattern = QStringLiteral("photo%1.png"))
    {
        QList<FileWrapper> files;
        for (int i = 0; i < count; ++i)
            files << writePhoto(
                QDir(directory).filePath(namePattern.arg(i)), QColor::fromHsv(i * 40 % 360, 200, 210), size);
        return files;
    }

    // Replaces the home screen's photos with `files` and waits until the last one has its tile.
    void setPhotos(const QList<FileWrapper> &files) const
    {
        HomePageState *state = homeState();
        while (state->images()->count() > 0)
            state->removeImage(0);
        state->images()->append(files);
        if (!files.isEmpty())
            QTRY_VERIFY(find(QStringLiteral("imageTile%1").arg(files.size() - 1)));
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
