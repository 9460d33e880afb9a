// SPDX-License-Identifier: MIT
#include "controllers/settings_controller.h"
#include "dialogs/dialog_util.h"
#include "home/home_page_state.h"
#include "navigation/app_navigator.h"
#include "theme/app_theme.h"
#include "test_harness.h"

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
        SettingsController::instance().switchThemeMode(SettingsController::Light);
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
            DialogUtil::showBottomSheetDialog(QStringLiteral("Short text.\nA second line.\nA third line."));
        else if (sheet == QLatin1String("colorSheet"))
            DialogUtil::showQMColorModal(0xFF9E9E9Eu, [](quint32) { });
        else
            DialogUtil::showSettingsModal();
        QQuickItem *popupItem = nullptr;
        QTRY_VERIFY((popupItem = m_ui->find(QStringLiteral("routeContent"))));
        QTest::qWait(250); // the opening fade
        const qreal restingY = popupItem->mapToScene(QPointF(0, 0)).y();
        // Just below the sheet's top edge: the handle, or the title bar without one.
        const QPointF top = popupItem->parentItem()->mapToScene(QPointF(popupItem->width() / 2, 8));
        const QPoint grip = top.toPoint();

        dragDown(m_ui->window(), grip, distance);
        if (closes) {
            QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        } else {
            QTest::qWait(300); // time to close, or to slide back
            QCOMPARE(AppNavigator::key().topRouteName(), sheet);
            QTRY_COMPARE(popupItem->mapToScene(QPointF(0, 0)).y(), restingY);
        }
    }

    void followsTheFingerBeforeLettingGo()
    {
        DialogUtil::showBottomSheetDialog(QStringLiteral("Follow me."));
        QQuickItem *popupItem = nullptr;
        QTRY_VERIFY((popupItem = m_ui->find(QStringLiteral("routeContent"))));
        QTest::qWait(250);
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

        QVariant exchanged;
        QVERIFY(QMetaObject::invokeMethod(group, "exchange", Q_RETURN_ARG(QVariant, exchanged), Q_ARG(QVariant, 0),
            Q_ARG(QVariant, 2)));
        QVERIFY(exchanged.toBool());
        QCOMPARE(state()->images()->images().at(0).name, QStringLiteral("photo2.png"));
        // At the start of the slide each tile is drawn where its photo was.
        QCOMPARE(drawnAt(2), first);
        QCOMPARE(drawnAt(0), third);

        // Sampled while sliding: strictly between the old and the new place, and never backwards.
        QList<qreal> samples;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000 && drawnAt(2).x() != third.x()) {
            QTest::qWait(15);
            samples.append(drawnAt(2).x());
        }
        QCOMPARE(drawnAt(2), third);
        QCOMPARE(drawnAt(0), first);
        const auto between = std::count_if(samples.cbegin(), samples.cend(),
            [&](qreal x) { return x > first.x() + 1 && x < third.x() - 1; });
        QVERIFY2(between >= 1, "no sample caught the tile between its places");
        QVERIFY(std::is_sorted(samples.cbegin(), samples.cend()));
    }

    void keyboardExchangeSlidesToo()
    {
        setPhotos(2);
        QQuickItem *tile = m_ui->find(QStringLiteral("imageTile0"));
        tile->forceActiveFocus();
        const QPointF left = drawnAt(0);
        const QPointF right = drawnAt(1);
        QTest::keyClick(m_ui->window(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(state()->images()->images().at(1).name, QStringLiteral("photo0.png"));
        QCOMPARE(drawnAt(1), left); // still where it was, about to slide
        QTRY_COMPARE(drawnAt(1), right);
        // The moved photo keeps the keyboard, so a second Ctrl+Right is not needed to find it.
        QVERIFY(m_ui->find(QStringLiteral("imageTile1"))->hasActiveFocus());
        // Past the last photo there is no place to move to.
        QTest::keyClick(m_ui->window(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(state()->images()->images().at(1).name, QStringLiteral("photo0.png"));
    }

    void everyThemeColourChangesGradually()
    {
        SettingsController::instance().switchThemeMode(SettingsController::Light);
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, QColor(Qt::white));
        QList<QColor> samples;
        SettingsController::instance().switchThemeMode(SettingsController::Dark);
        QVERIFY(AppTheme::instance().isDark()); // the mode itself flips at once
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000 && AppTheme::instance().current().dialogBackground != AppTheme::dark().dialogBackground) {
            samples.append(AppTheme::instance().current().dialogBackground);
            QTest::qWait(15);
        }
        QCOMPARE(AppTheme::instance().current().dialogBackground, AppTheme::dark().dialogBackground);
        QCOMPARE(AppTheme::instance().current().text, AppTheme::dark().text);
        const auto between = std::count_if(samples.cbegin(), samples.cend(), [](const QColor &colour) {
            return colour != AppTheme::light().dialogBackground && colour != AppTheme::dark().dialogBackground;
        });
        QVERIFY2(between >= 1, "no sample caught a colour between the two themes");
        SettingsController::instance().switchThemeMode(SettingsController::Light);
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, QColor(Qt::white));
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
        QCOMPARE(colours, 26);
    }
};

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
