// SPDX-License-Identifier: MIT
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

#include <QMetaProperty>
#include <QQuickItem>

// Movement on the real QML: sheets dragged down, tiles sliding to new places, the theme
// changing colour by colour.
class TestMotion : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;
    QTemporaryDir m_dir;

    HomePageState *state() const { return m_ui->homeState(); }

    void setPhotos(int count) { m_ui->setPhotos(UiHarness::writePhotos(m_dir.path(), count, QSize(120, 80))); }

    // Where a tile is drawn, its slide included.
    QPointF drawnAt(int index) const
    {
        return m_ui->find(QStringLiteral("imageTile%1").arg(index))->mapToScene(QPointF(0, 0));
    }

    // A route's content sits in its popup's content item; the popup fades in as a whole.
    static void waitUntilFadedIn(QQuickItem *routeContent)
    {
        QQuickItem *popup = routeContent->parentItem()->parentItem();
        QTRY_COMPARE(popup->opacity(), 1.0);
    }

    static void dragDown(QQuickWindow *window, QPoint from, int distance)
    {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 10;
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(window, from + QPoint(0, distance * step / steps), 10);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, distance), 10);
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, QColor(Qt::white));
    }

    void init() { m_ui->closeAllRoutes(); }

    void sheetsAndDragDistance_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("closes");

        // The text sheet may be dragged away once pulled a third of its height (at most
        // 100 px); the colour and settings sheets never.
        QTest::newRow("text sheet, 30 px") << "textSheet" << 30 << false;
        QTest::newRow("text sheet, 150 px") << "textSheet" << 150 << true;
        QTest::newRow("text sheet, 400 px") << "textSheet" << 400 << true;
        QTest::newRow("colour sheet, 150 px") << "colorSheet" << 150 << false;
        QTest::newRow("colour sheet, 400 px") << "colorSheet" << 400 << false;
        QTest::newRow("settings sheet, 150 px") << "settings" << 150 << false;
        QTest::newRow("settings sheet, 400 px") << "settings" << 400 << false;
    }

    void sheetsAndDragDistance()
    {
        QFETCH(QString, sheet);
        QFETCH(int, distance);
        QFETCH(bool, closes);

        if (sheet == QLatin1String("textSheet"))
            m_ui->openTextSheet(QStringLiteral("Short text.\nA second line.\nA third line."));
        else if (sheet == QLatin1String("colorSheet"))
            m_ui->openColorSheet(0xFF9E9E9Eu);
        else
            m_ui->openSettings();
        QQuickItem *popupItem = nullptr;
        QTRY_VERIFY((popupItem = m_ui->find(QStringLiteral("routeContent"))));
        waitUntilFadedIn(popupItem);
        const qreal restingY = popupItem->mapToScene(QPointF(0, 0)).y();
        // Just below the sheet's top edge: the handle, or the title bar without one.
        const QPointF top = popupItem->parentItem()->mapToScene(QPointF(popupItem->width() / 2, 8));
        const QPoint grip = top.toPoint();

        if (closes) {
            dragDown(m_ui->window(), grip, distance);
            QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        } else {
            // Time enough to close or to slide back, played frame by frame.
            SteppedClock clock;
            clock.take();
            dragDown(m_ui->window(), grip, distance);
            for (int elapsed = 0; elapsed < 600; elapsed += 16)
                clock.step(16);
            QCoreApplication::processEvents();
            clock.release();
            QCOMPARE(AppNavigator::key().topRouteName(), sheet);
            QCOMPARE(popupItem->mapToScene(QPointF(0, 0)).y(), restingY);
        }
    }

    void followsTheFingerBeforeLettingGo()
    {
        m_ui->openTextSheet(QStringLiteral("Follow me."));
        QQuickItem *popupItem = nullptr;
        QTRY_VERIFY((popupItem = m_ui->find(QStringLiteral("routeContent"))));
        waitUntilFadedIn(popupItem);
        const qreal restingY = popupItem->mapToScene(QPointF(0, 0)).y();
        const QPoint grip = popupItem->parentItem()->mapToScene(QPointF(popupItem->width() / 2, 8)).toPoint();
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, grip);
        for (int y = 5; y <= 60; y += 5)
            QTest::mouseMove(m_ui->window(), grip + QPoint(0, y), 10);
        // Past the drag threshold the sheet moves with the pointer, one for one.
        QTRY_VERIFY(popupItem->mapToScene(QPointF(0, 0)).y() > restingY + 30);
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 60), 10);
    }

    void exchangedTilesSlideToTheirPlaces()
    {
        setPhotos(3);
        QQuickItem *group = m_ui->find(QStringLiteral("imageGroup"));
        QTRY_VERIFY(drawnAt(2).x() > drawnAt(0).x() + 50); // laid out in one row
        const QPointF first = drawnAt(0);
        const QPointF third = drawnAt(2);

        SteppedClock clock;
        clock.take();
        QVariant exchanged;
        QVERIFY(QMetaObject::invokeMethod(
            group, "exchange", Q_RETURN_ARG(QVariant, exchanged), Q_ARG(QVariant, 0), Q_ARG(QVariant, 2)));
        QVERIFY(exchanged.toBool());
        QCOMPARE(state()->images()->images().at(0).name, QStringLiteral("photo2.png"));
        // At the start of the slide each tile is drawn where its photo was.
        QCOMPARE(drawnAt(2), first);
        QCOMPARE(drawnAt(0), third);

        // Sampled frame by frame: strictly between the old and the new place, never backwards,
        // and there after 200 ms.
        QList<qreal> samples;
        for (int elapsed = 16; elapsed < 200; elapsed += 16) {
            clock.step(16);
            samples.append(drawnAt(2).x());
        }
        clock.step(16);
        clock.release();
        QCOMPARE(drawnAt(2), third);
        QCOMPARE(drawnAt(0), first);
        const auto between = std::count_if(
            samples.cbegin(), samples.cend(), [&](qreal x) { return x > first.x() + 1 && x < third.x() - 1; });
        QVERIFY2(between >= 1, "no sample caught the tile between its places");
        QVERIFY(std::is_sorted(samples.cbegin(), samples.cend()));
    }

    void keyboardExchangeSlidesToo()
    {
        setPhotos(2);
        QQuickItem *tile = m_ui->find(QStringLiteral("imageTile0"));
        tile->forceActiveFocus();
        QTRY_VERIFY(drawnAt(1).x() > drawnAt(0).x() + 50); // laid out in one row
        const QPointF left = drawnAt(0);
        const QPointF right = drawnAt(1);
        SteppedClock clock;
        clock.take();
        QTest::keyClick(m_ui->window(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(state()->images()->images().at(1).name, QStringLiteral("photo0.png"));
        QCOMPARE(drawnAt(1), left); // still where it was, about to slide
        clock.step(100);
        QVERIFY(drawnAt(1).x() > left.x() && drawnAt(1).x() < right.x());
        clock.step(100);
        QCOMPARE(drawnAt(1), right);
        clock.release();
        // The moved photo keeps the keyboard, so a second Ctrl+Right is not needed to find it.
        QVERIFY(m_ui->find(QStringLiteral("imageTile1"))->hasActiveFocus());
        // Past the last photo there is no place to move to.
        QTest::keyClick(m_ui->window(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(state()->images()->images().at(1).name, QStringLiteral("photo0.png"));
    }

    void pageScrollsTowardsADraggedTile()
    {
        // A short window, so that nine photos and the form below them need scrolling.
        m_ui->window()->resize(420, 480);
        setPhotos(9);
        auto *scroller = qobject_cast<QQuickItem *>(m_ui->find(QStringLiteral("homeScroller")));
        QVERIFY(scroller);
        scroller->setProperty("contentY", 0);
        QQuickItem *group = m_ui->find(QStringLiteral("imageGroup"));
        // Picked up as a long press does (the pointer's part is the image group's own test).
        QVERIFY(QMetaObject::invokeMethod(group, "beginDrag", Q_ARG(QVariant, 0), Q_ARG(QVariant, QPointF(20, 20))));

        SteppedClock clock;
        clock.take();
        // Towards the lower edge of the page: the tile's copy would leave the view.
        const QPointF nearBottom = group->mapFromItem(scroller, QPointF(40, scroller->height() - 4));
        group->setProperty("dragPoint", nearBottom);
        const QQuickItem *proxy = m_ui->find(QStringLiteral("dragProxy"));
        const auto copyInView
            = [&] { return scroller->mapRectFromItem(proxy, QRectF(0, 0, proxy->width(), proxy->height())); };
        const QRectF copyBefore = copyInView();
        const qreal start = scroller->property("contentY").toReal();
        clock.step(100);
        const qreal halfway = scroller->property("contentY").toReal();
        clock.step(150);
        const qreal end = scroller->property("contentY").toReal();
        clock.step(100);
        const qreal later = scroller->property("contentY").toReal();
        const QRectF copyAfter = copyInView();
        clock.release();
        group->setProperty("dragIndex", -1);
        m_ui->window()->resize(420, 860);

        QCOMPARE(start, 0.0); // no jump: the page starts moving with the next frame
        QVERIFY2(halfway > 0 && halfway < end, qPrintable(QStringLiteral("%1 of %2").arg(halfway).arg(end)));
        QCOMPARE(later, end); // over within 200 ms
        // The dragged copy reached past the view's lower edge; where the scroll ends it lies inside.
        QVERIFY(copyBefore.bottom() > scroller->height());
        QVERIFY2(copyAfter.top() >= 0 && copyAfter.bottom() <= scroller->height(),
            qPrintable(
                QStringLiteral("%1..%2 in %3").arg(copyAfter.top()).arg(copyAfter.bottom()).arg(scroller->height())));
    }

    void blendMixesEveryColourAndNothingElse()
    {
        const ThemeData half = ThemeData::blend(AppTheme::light(), AppTheme::dark(), 0.5);
        // White to black halfway is mid grey; slate (#2F3542) from white halfway is #979AA0.
        QCOMPARE(half.windowBackground.name(), QStringLiteral("#808080"));
        QCOMPARE(half.dialogBackground.name(), QStringLiteral("#979aa1"));
        QCOMPARE(half.sheetRadius, AppTheme::dark().sheetRadius);
        QCOMPARE(ThemeData::blend(AppTheme::light(), AppTheme::dark(), 0).text, AppTheme::light().text);
        QCOMPARE(ThemeData::blend(AppTheme::light(), AppTheme::dark(), 1).text, AppTheme::dark().text);

        // Every colour of the theme takes part: one left out would jump at the end.
        const QMetaObject &meta = ThemeData::staticMetaObject;
        const ThemeData light = AppTheme::light();
        const ThemeData dark = AppTheme::dark();
        const ThemeData mixed = ThemeData::blend(light, dark, 0.5);
        int colours = 0;
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (property.metaType() != QMetaType::fromType<QColor>())
                continue;
            const QColor from = property.readOnGadget(&light).value<QColor>();
            const QColor to = property.readOnGadget(&dark).value<QColor>();
            const QColor halfway = property.readOnGadget(&mixed).value<QColor>();
            if (from != to)
                QVERIFY2(halfway != to && halfway != from, property.name());
            ++colours;
        }
        QCOMPARE(colours, 66);
    }
};

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
