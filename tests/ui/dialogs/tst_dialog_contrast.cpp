// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "test_harness.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

#include <QQuickItem>

namespace {

// The relative luminance and contrast ratio of the Web Content Accessibility Guidelines.
double luminance(const QColor &colour)
{
    // Undoes the sRGB encoding of a channel in the range 0 to 1. Grey 808080 has channels of about
    // 0.502, which become about 0.216; using the encoded value directly would make mid greys look
    // far brighter than they are.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1, black 0, and a grey the luminance of its
    // single channel value.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// A text colour with some transparency is seen mixed with what lies under it.
QColor over(const QColor &text, const QColor &background)
{
    // An opaque text (a = 1) comes back unchanged. Half-transparent black on white gives channels
    // of about 0.5, so it is judged as a mid grey, not as black. The result is opaque, and the
    // background is taken to be opaque too.
    const float a = text.alphaF();
    return QColor::fromRgbF(text.redF() * a + background.redF() * (1 - a),
        text.greenF() * a + background.greenF() * (1 - a), text.blueF() * a + background.blueF() * (1 - a));
}

double contrast(const QColor &text, const QColor &background)
{
    // The lighter of the two goes on top of the fraction, so light text on dark and dark text on
    // light are measured alike. The ratio runs from 1, for equal luminance, to 1.05 / 0.05 = 21,
    // for black and white.
    const double a = luminance(over(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// Every dialog's and sheet's texts, read from the shown items, against the theme's
// dialog or sheet background, in both themes.
class TestDialogContrast : public QObject {
    Q_OBJECT

private:
    // One harness serves all the tests, so cleanup() has to undo what a row changed.
    std::unique_ptr<UiHarness> m_ui;

    // The colour a text item is drawn in; for a caption button, the colour of its text.
    static QColor textColour(QQuickItem *item)
    {
        // textColor is asked for first, because an item that has it shows its caption in that
        // colour. property() gives an invalid QVariant when there is no such property, and then
        // color is read.
        if (item->property("textColor").isValid())
            return item->property("textColor").value<QColor>();
        return item->property("color").value<QColor>();
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
    }

    // Runs after each row, failed ones included. Without it a dialog left open, the Android
    // override of the licenseDialog row or the dark theme would carry over into the next row.
    void cleanup()
    {
        m_ui->closeAllRoutes();
        setOsOverride(std::nullopt);
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
    }

    void textsReachFourAndAHalfToOne_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("dark");

        // Each entry pairs a route, by the name the navigator reports for it, with the object
        // names of the texts to measure. The loop below makes a light and a dark row of each, ten
        // in all.
        const QList<std::pair<QString, QStringList>> routes {
            { "customDialog",
                { "customDialogTitle", "customDialogContent", "customDialogCancel", "customDialogConfirm" } },
            { "licenseDialog",
                { "licenseDialogTitle", "licenseAgreement", "licensePermission_0", "licenseCancel", "licenseAgree" } },
            { "textSheet", { "textSheetText" } },
            { "colorSheet", { "colorModalTitle" } },
            { "settings",
                { "settingsTitle", "autoModeGroupTitle", "autoModeGroupDescription", "autoModeRowLabel",
                    "language_itLabel" } },
        };
        for (const auto &[route, texts] : routes) {
            QTest::addRow("%s, light", qPrintable(route)) << route << texts << false;
            QTest::addRow("%s, dark", qPrintable(route)) << route << texts << true;
        }
    }

    void textsReachFourAndAHalfToOne()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, texts);
        QFETCH(bool, dark);

        SettingsController::instance().switchThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        const ThemeData target = dark ? AppTheme::dark() : AppTheme::light();
        // The item colours are read later, so the theme has to have arrived before anything is
        // opened; the window background serves as the sign of that.
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, target.windowBackground);

        if (route == QLatin1String("customDialog")) {
            m_ui->openCustomDialog(QStringLiteral("Allow access to your photos"),
                QStringLiteral("Needed to pick photos."), QStringLiteral("Ignore"), QStringLiteral("Turn on"));
        } else if (route == QLatin1String("licenseDialog")) {
            setOsOverride(PlatformOs::Android); // the consent dialog belongs to phones
            m_ui->openLicenseDialog();
        } else if (route == QLatin1String("textSheet")) {
            m_ui->openTextSheet(QStringLiteral("Text will be added to the image as a watermark"));
        } else if (route == QLatin1String("colorSheet")) {
            m_ui->openColorSheet(0xFF9E9E9Eu);
        } else {
            // Any route without a branch above ends up here, so a new entry in the table needs its
            // own branch; otherwise the route name check that follows fails.
            m_ui->openSettings();
        }
        QTRY_COMPARE(AppNavigator::key().topRouteName(), route);
        // Sheets and dialogs have backgrounds of their own. A new sheet must be listed here, or
        // its texts are measured against the dialog colour.
        const bool sheet = route == QLatin1String("textSheet") || route == QLatin1String("colorSheet")
            || route == QLatin1String("settings");
        const QColor background = sheet ? target.sheetBackground : target.dialogBackground;

        for (const QString &name : texts) {
            QQuickItem *text = nullptr;
            // The macro repeats its expression until it holds, so the assignment inside looks the
            // item up again on each try and leaves the found one in `text`.
            QTRY_VERIFY2((text = m_ui->find(name)), qPrintable(name));
            const double ratio = contrast(textColour(text), background);
            // The exact ratio is compared, the rounded one printed: 4.496 fails although the
            // message shows 4.50.
            QVERIFY2(ratio >= 4.5,
                qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                               .arg(name, textColour(text).name(QColor::HexArgb), background.name(),
                                   QString::number(ratio, 'f', 2))));
        }
    }

    void knownPairsOfTheFormula_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");

        // Checks the helper functions themselves on fixed colours. For 808080 on white: 1.05 /
        // (0.216 + 0.05) is about 3.95. The half-transparent row goes through the mixing in over()
        // as well.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("grey 808080 on white") << QColor("#808080") << QColor(Qt::white) << 3.95;
        QTest::newRow("333333 on slate, unreadable") << QColor("#333333") << QColor("#2F3542") << 1.03;
        QTest::newRow("half-transparent black on white") << QColor::fromRgbF(0, 0, 0, 0.5) << QColor(Qt::white) << 3.98;
    }

    void knownPairsOfTheFormula()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        // The table gives two decimals, so both sides are rounded to hundredths: a computed 3.949
        // and the listed 3.95 both become 395.
        QCOMPARE(qRound(contrast(text, background) * 100), qRound(ratio * 100));
    }
};

QTEST_MAIN(TestDialogContrast)
#include "tst_dialog_contrast.moc"
