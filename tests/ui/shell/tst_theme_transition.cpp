// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

#include <QFileInfo>
#include <QMetaProperty>
#include <QQmlContext>

namespace {

using ColourKey = std::pair<const QObject *, QByteArray>;

// Every colour drawn by an item of the app's own QML: its colour properties, its border's,
// and the colours inside grouped values such as a button's icon.
void collectColours(const QObject *object, const QByteArray &prefix, std::map<ColourKey, QColor> &colours)
{
    // The walk goes through the meta-object, so a colour property added to an item later is
    // covered without a change here. Each entry is keyed by the object that holds the property and
    // the property's name, which lets snapshots taken at different moments be matched entry by
    // entry.
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = prefix + property.name();
        if (property.metaType() == QMetaType::fromType<QColor>()) {
            colours[{ object, name }] = property.read(object).value<QColor>();
        } else if (property.metaType().flags() & QMetaType::IsGadget) {
            // A gadget is a value, not an object, so its colours are read from this copy and filed
            // under the owning object with a dotted name, such as "icon.color". A value without a
            // meta-object skips the loop.
            const QVariant value = property.read(object);
            const QMetaObject *gadget = value.metaType().metaObject();
            for (int j = 0; gadget && j < gadget->propertyCount(); ++j) {
                const QMetaProperty member = gadget->property(j);
                if (member.metaType() == QMetaType::fromType<QColor>())
                    colours[{ object, name + '.' + member.name() }]
                        = member.readOnGadget(value.constData()).value<QColor>();
            }
        } else if (prefix.isEmpty() && name == "border") {
            // The border is an object of its own, so its colours are keyed by it and not by the
            // item. Requiring an empty prefix keeps this recursion one level deep.
            if (const QObject *border = property.read(object).value<QObject *>())
                collectColours(border, "border.", colours);
        }
    }
}

// Judges an item by the QML document it was created in. An item with no QML context, such as one
// made in C++, answers false.
bool fromOurQml(const QQuickItem *item)
{
    const QQmlContext *context = qmlContext(item);
    return context && context->baseUrl().toString().startsWith(QLatin1String("qrc:/Quillmar/"));
}

std::map<ColourKey, QColor> shownColours(QQuickItem *root)
{
    std::map<ColourKey, QColor> colours;
    QList<QQuickItem *> pending { root };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (fromOurQml(item))
            collectColours(item, {}, colours);
        // Children are queued even when their parent was skipped, because the app's own items can
        // sit inside items that come from elsewhere. Visibility is not checked, so hidden items
        // count too.
        pending += item->childItems();
    }
    return colours;
}

bool strictlyBetween(const QColor &value, const QColor &from, const QColor &to)
{
    // The bounds are inclusive and taken in either order: a channel may rise or fall, or be equal
    // in both themes, as alpha is between two opaque colours. The inequalities below are what rule
    // out a colour that has not moved or has already arrived.
    const auto within = [](float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    return value != from && value != to && within(value.redF(), from.redF(), to.redF())
        && within(value.greenF(), from.greenF(), to.greenF()) && within(value.blueF(), from.blueF(), to.blueF())
        && within(value.alphaF(), from.alphaF(), to.alphaF());
}

QString describe(const ColourKey &key)
{
    const QObject *object = key.first;
    const auto *item = qobject_cast<const QQuickItem *>(object);
    // A border is not an item, so its description has no file name, only its class, object name
    // and property.
    const QString file = item ? QFileInfo(qmlContext(item)->baseUrl().path()).fileName() : QString();
    return QStringLiteral("%1 %2 (%3).%4")
        .arg(file, QString::fromLatin1(object->metaObject()->className()), object->objectName(),
            QString::fromLatin1(key.second));
}

} // namespace

// A theme change moves every colour the app draws from one theme to the other over 200 ms,
// never jumping: each screen's colours are read from the shown items halfway through.
class TestThemeTransition : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;
    QTemporaryDir m_dir;
    // The theme follows the system's appearance, so that changing it changes nothing on
    // screen but colours (choosing a mode by hand would also check another radio button).
    FakeSystemAppearance *m_appearance = nullptr;

    void showPhotos(int count)
    {
        HomePageState *state = m_ui->homeState();
        while (state->images()->count() > 0)
            state->removeImage(0);
        QList<FileWrapper> files;
        for (int i = 0; i < count; ++i) {
            QImage image(120, 80, QImage::Format_RGB32);
            // Hues must stay below 360, so this spacing serves up to nine photos; three get hues
            // 0, 40 and 80.
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            const QString path = m_dir.filePath(QStringLiteral("photo%1.png").arg(i));
            QVERIFY(image.save(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            files.append(FileWrapper { path, file.readAll(), QFileInfo(path).fileName() });
        }
        state->images()->append(files);
        // Tiles appear some time after the append, so wait for the last one. The count must be at
        // least 1, as 0 would wait for "imageTile-1".
        QTRY_VERIFY(m_ui->find(QStringLiteral("imageTile%1").arg(count - 1)));
    }

    void settle(bool dark)
    {
        // The waits below let the transition run in real time, so call this only while no
        // SteppedClock is taken; under one the colours would stand still until the wait timed out.
        m_appearance->setDark(dark);
        const ThemeData target = dark ? AppTheme::dark() : AppTheme::light();
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, target.windowBackground);
        QTRY_COMPARE(AppTheme::instance().current().dialogBackground, target.dialogBackground);
    }

private slots:
    void initTestCase()
    {
        // The fake must be in place before the harness runs the start-up. The platform services
        // own it; this pointer only borrows it.
        m_appearance = UiHarness::installFakeSystemAppearance();
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        SettingsController::instance().switchThemeMode(ThemeMode::System);
        showPhotos(3);
    }

    void cleanup()
    {
        // By now the test's local SteppedClock has been destroyed, and so released, even after a
        // failure, which lets this wait run on the wall clock.
        settle(false);
        m_ui->closeAllRoutes();
        setOsOverride(std::nullopt);
    }

    void everyShownColourMovesTogether_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("toDark");

        // Seven routes in two directions make fourteen rows; "home" opens nothing and checks the
        // bare screen.
        for (const char *route :
            { "home", "colorSheet", "textSheet", "settings", "customDialog", "licenseDialog", "gallery" }) {
            QTest::addRow("%s, to dark", route) << QString::fromLatin1(route) << true;
            QTest::addRow("%s, to light", route) << QString::fromLatin1(route) << false;
        }
    }

    void everyShownColourMovesTogether()
    {
        QFETCH(QString, route);
        QFETCH(bool, toDark);

        // Start from the opposite theme, so that the switch below is a real change.
        settle(!toDark);
        if (route == QLatin1String("colorSheet")) {
            m_ui->openColorSheet(0xFF9E9E9Eu);
        } else if (route == QLatin1String("textSheet")) {
            m_ui->openTextSheet(QStringLiteral("Short text."));
        } else if (route == QLatin1String("settings")) {
            m_ui->openSettings();
        } else if (route == QLatin1String("customDialog")) {
            m_ui->openCustomDialog(
                QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Cancel"), QStringLiteral("OK"));
        } else if (route == QLatin1String("licenseDialog")) {
            setOsOverride(PlatformOs::Android); // the consent dialog belongs to phones
            m_ui->openLicenseDialog();
        } else if (route == QLatin1String("gallery")) {
            m_ui->openGallery({ QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("photo0.png"))) });
        }
        QTRY_COMPARE(AppNavigator::key().topRouteName(), route);
        // Opening fades and slides end before the clock is taken over.
        if (route != QLatin1String("home")) {
            QQuickItem *content = nullptr;
            QTRY_VERIFY((content = m_ui->find(QStringLiteral("routeContent"))));
            QQuickItem *popupItem = content->parentItem()->parentItem();
            QTRY_COMPARE(popupItem->opacity(), 1.0);
        }

        const auto before = shownColours(m_ui->window()->contentItem());
        SteppedClock clock;
        // The clock is taken before the switch, so that the transition starts on it and not on the
        // wall clock.
        clock.take();
        m_appearance->setDark(toDark);
        clock.step(100);
        const auto halfway = shownColours(m_ui->window()->contentItem());
        // 100 + 150 = 250 ms, which is past the 200 ms of the transition, so this last snapshot
        // shows the final colours.
        clock.step(150);
        const auto after = shownColours(m_ui->window()->contentItem());
        clock.release();

        const ThemeData target = toDark ? AppTheme::dark() : AppTheme::light();
        QCOMPARE(AppTheme::instance().current().windowBackground, target.windowBackground);

        int changing = 0;
        for (const auto &[key, from] : before) {
            const auto to = after.find(key);
            const auto middle = halfway.find(key);
            // Keys hold object addresses, so an item of the first snapshot must live through all
            // three; one replaced during the switch fails here.
            QVERIFY2(to != after.end() && middle != halfway.end(), qPrintable(describe(key)));
            if (from == to->second)
                continue;
            ++changing;
            QVERIFY2(strictlyBetween(middle->second, from, to->second),
                qPrintable(QStringLiteral("%1: %2 halfway from %3 to %4")
                               .arg(describe(key), middle->second.name(QColor::HexArgb), from.name(QColor::HexArgb),
                                   to->second.name(QColor::HexArgb))));
        }
        // The screen does change: a walk that found nothing would prove nothing.
        QVERIFY(changing >= 3);
    }

    void theThemeMovesLinearlyToItsTarget()
    {
        settle(false);
        SteppedClock clock;
        clock.take();
        m_appearance->setDark(true);
        QVERIFY(AppTheme::instance().isDark()); // the mode itself flips at once
        QCOMPARE(AppTheme::instance().current().windowBackground, AppTheme::light().windowBackground);
        // 50 of 200 ms is a quarter of the way. For a channel going from 255 to 0 that leaves 191,
        // or bf, and halfway leaves 127.5, rounded to 128, or 80.
        clock.step(50);
        const ThemeData quarter = AppTheme::instance().current();
        clock.step(50);
        const ThemeData half = AppTheme::instance().current();
        clock.step(100);
        const ThemeData end = AppTheme::instance().current();
        clock.release();

        QCOMPARE(quarter.windowBackground.name(), QStringLiteral("#bfbfbf"));
        QCOMPARE(half.windowBackground.name(), QStringLiteral("#808080"));
        const QMetaObject &meta = ThemeData::staticMetaObject;
        const ThemeData dark = AppTheme::dark();
        // Every property of the theme is compared, not only the background, so one left out of the
        // transition's end state shows up.
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            QCOMPARE(property.readOnGadget(&end), property.readOnGadget(&dark));
        }
    }

    // Turned back halfway, the colours go back from where they are, in the time left.
    void aChangeMidwayTurnsBackFromWhereItIs()
    {
        settle(false);
        SteppedClock clock;
        clock.take();
        m_appearance->setDark(true);
        clock.step(100);
        const QColor halfway = AppTheme::instance().current().windowBackground;
        m_appearance->setDark(false);
        QCOMPARE(AppTheme::instance().current().windowBackground, halfway);
        // The switch back came after 100 ms, so the return takes 100 ms as well. After 50 of them
        // the colour is midway between 80 and ff, which is bf; the 60 that follow make 110 and
        // pass the end.
        clock.step(50);
        const QColor quarter = AppTheme::instance().current().windowBackground;
        clock.step(60);
        const QColor end = AppTheme::instance().current().windowBackground;
        clock.release();

        QCOMPARE(halfway.name(), QStringLiteral("#808080"));
        QCOMPARE(quarter.name(), QStringLiteral("#bfbfbf"));
        QCOMPARE(end, AppTheme::light().windowBackground);
    }
};

QTEST_MAIN(TestThemeTransition)
#include "tst_theme_transition.moc"
