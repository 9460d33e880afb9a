// SPDX-License-Identifier: MIT
#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

#include <QQuickItem>

// The settings sheet opened on the real root, driven by taps as a user would.
class TestSettingsSheet : public QObject {
    Q_OBJECT

private:
    // Lets a test turn the system's dark mode on and off; this class does not delete it.
    FakeSystemAppearance *m_appearance = nullptr;
    std::unique_ptr<UiHarness> m_ui;
    // Messages logged since init() last cleared the list, which it does just before it opens the
    // sheet.
    QStringList m_log;
    int m_logListener = -1;

    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }

    // A missing item counts as unchecked, so a false answer alone does not prove that the control
    // is there.
    bool isChecked(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->property("checked").toBool();
    }

    // Scrolls the sheet until `target` is inside its visible part, as a user would before tapping.
    void scrollTo(QQuickItem *target) const
    {
        QQuickItem *scroll = item("settingsScroll");
        // mapToItem() gives the place within the visible part; adding the scroll offset turns it
        // into a place in the content. A target seen at 500 with the sheet scrolled by 100 lies at
        // 600.
        const qreal top = target->mapToItem(scroll, QPointF(0, 0)).y() + scroll->property("contentY").toReal();
        const qreal maxY = qMax(0.0, scroll->property("contentHeight").toReal() - scroll->height());
        // Aims to put the target's top in the middle, kept within the scroll range. With a visible
        // height of 400, a target at 600 asks for 400, but a range that ends at 350 gives 350.
        scroll->setProperty("contentY", qBound(0.0, top - scroll->height() / 2, maxY));
    }

    // Narrows the log to theme mode lines, so that other messages do not disturb the counts and
    // comparisons.
    QStringList themeModeLines() const { return m_log.filter(QStringLiteral("themeMode: ")); }

    // The sheet's own colour, beside the header title.
    QColor sheetPixel() const
    {
        QQuickItem *title = item("settingsTitle");
        // Eight pixels left of the title and halfway down it, where no letter covers the
        // background.
        const QPointF point = title->mapToScene(QPointF(-8, title->height() / 2));
        return m_ui->grab().pixelColor(point.toPoint());
    }

    // Every text the sheet shows now.
    static void collectTexts(QQuickItem *item, QStringList &texts)
    {
        // Leaves out the whole branch below a hidden item, not just the item.
        if (!item->isVisible())
            return;
        // Matched by class name, which also accepts types derived from QQuickText and needs no
        // private Qt header.
        if (item->inherits("QQuickText"))
            texts << item->property("text").toString();
        const auto children = item->childItems();
        // A parent's text comes before its children's, and children follow in childItems() order.
        // choosingALanguageRelabelsTheSheet() compares the whole list, so this order counts.
        for (QQuickItem *child : children)
            collectTexts(child, texts);
    }

private slots:
    void initTestCase()
    {
        // Installed before the harness is built, so that the UI starts with the fake and not with
        // the machine's own appearance.
        m_appearance = UiHarness::installFakeSystemAppearance();
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        Logger::setThreshold(LogLevel::All);
        m_logListener
            = Logger::subscribe([this](const LogRecord &record) { m_log << record.message.value_or(QString()); });
    }

    // The listener writes to m_log through `this`, so it has to go before the test object does.
    void cleanupTestCase() { Logger::unsubscribe(m_logListener); }

    void init()
    {
        // A light system and automatic mode are the known start for the theme tests. The output
        // size is not reset here; its test sets its own start.
        m_appearance->setDark(false);
        SettingsController::instance().switchThemeMode(ThemeMode::System);
        SettingsController::instance().switchSaveFormat(SaveFormat::Png);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        // Cleared after the settings are reset and before the sheet opens, so the first theme mode
        // line a test sees comes from the opening.
        m_log.clear();
        m_ui->openSettings();
        QTRY_VERIFY(item("autoModeSwitch"));
    }

    void cleanup()
    {
        while (NavigatorUtil::pop()) { }
        // Waits for the item too, so that the next init() does not find controls of the sheet that
        // is going away.
        QTRY_VERIFY(!item("settingsModal"));
    }

    void automaticModeShowsOnlyTheFirstGroup()
    {
        QVERIFY(isChecked("autoModeSwitch"));
        QCOMPARE(item("autoModeGroupTitle")->property("text").toString(), QStringLiteral("Dark Mode"));
        QCOMPARE(item("autoModeRowLabel")->property("text").toString(), QStringLiteral("Auto Mode"));
        QVERIFY(item("autoModeGroupDescription")->isVisible());
        // The group must not exist at all; being hidden would not be enough.
        QVERIFY(!item("manualModeGroup"));
        // The single line comes from opening the sheet in init().
        QCOMPARE(themeModeLines(), QStringList { QStringLiteral("themeMode: ThemeMode.system") });
    }

    void leavingAutomaticModeKeepsTheAppearance_data()
    {
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<QString>("selectedRadio");
        QTest::addColumn<QString>("otherRadio");
        // Leaving automatic mode should pick the manual mode that looks the same, so a dark system
        // leads to Dark and a light one to Light.
        QTest::newRow("system dark") << true << int(ThemeMode::Dark) << "darkModeRadio"
                                     << "lightModeRadio";
        QTest::newRow("system light") << false << int(ThemeMode::Light) << "lightModeRadio"
                                      << "darkModeRadio";
    }

    void leavingAutomaticModeKeepsTheAppearance()
    {
        QFETCH(bool, systemDark);
        QFETCH(int, expectedMode);
        QFETCH(QString, selectedRadio);
        QFETCH(QString, otherRadio);
        m_appearance->setDark(systemDark);
        // Still in automatic mode here, so the theme has to follow the system before the switch is
        // touched.
        QCOMPARE(AppTheme::instance().isDark(), systemDark);

        UiHarness::clickItem(item("autoModeSwitch"));
        QCOMPARE(int(SettingsController::instance().themeMode()), expectedMode);
        // The same value as before the tap: the mode changed, the look did not.
        QCOMPARE(AppTheme::instance().isDark(), systemDark);
        // The radios are created once manual mode is on, so they are waited for before their state
        // is read.
        QTRY_VERIFY(m_ui->find(selectedRadio));
        QVERIFY(!isChecked("autoModeSwitch"));
        QVERIFY(m_ui->find(selectedRadio)->property("checked").toBool());
        QVERIFY(!m_ui->find(otherRadio)->property("checked").toBool());
        QCOMPARE(item("manualModeGroupTitle")->property("text").toString(), QStringLiteral("Manual Mode"));
        // One line from opening the sheet and one from the tap.
        QCOMPARE(themeModeLines().size(), 2);

        // Back to automatic: the manual group goes away again.
        UiHarness::clickItem(item("autoModeSwitch"));
        QCOMPARE(SettingsController::instance().themeMode(), ThemeMode::System);
        QTRY_VERIFY(!item("manualModeGroup"));
        QCOMPARE(themeModeLines().last(), QStringLiteral("themeMode: ThemeMode.system"));
    }

    void manualChoiceSwitchesTheAppWhileTheSheetStaysOpen_data()
    {
        QTest::addColumn<int>("startMode");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<QColor>("sheetColour");
        // Starts from the opposite mode, so the tap makes a real change and cannot pass on a state
        // that was already there.
        QTest::newRow("light") << int(ThemeMode::Dark) << "lightModeRadio" << int(ThemeMode::Light)
                               << QColor(Qt::white);
        // Written as alpha, red, green, blue: FF is opaque, followed by 2F, 35 and 42.
        QTest::newRow("dark") << int(ThemeMode::Light) << "darkModeRadio" << int(ThemeMode::Dark)
                              << QColor::fromRgba(0xFF2F3542u);
    }

    void manualChoiceSwitchesTheAppWhileTheSheetStaysOpen()
    {
        QFETCH(int, startMode);
        QFETCH(QString, radio);
        QFETCH(int, expectedMode);
        QFETCH(QColor, sheetColour);
        // init() left automatic mode on, in which the radios do not exist. A manual start mode
        // brings them up, hence the wait below.
        SettingsController::instance().switchThemeMode(ThemeMode::Value(startMode));
        QTRY_VERIFY(m_ui->find(radio));

        UiHarness::clickItem(m_ui->find(radio));
        QCOMPARE(int(SettingsController::instance().themeMode()), expectedMode);
        QCOMPARE(AppTheme::instance().isDark(), expectedMode == ThemeMode::Dark);
        QTRY_VERIFY(m_ui->find(radio)->property("checked").toBool());
        // Grabs the window again on each try, until the new colour has been drawn.
        QTRY_COMPARE(sheetPixel(), sheetColour);
        // The theme change must not close the sheet or put another route on top.
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
    }

    void choosingALanguageRelabelsTheSheet_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expectedTexts");
        // The languages are listed by the same names in both rows, whatever language the sheet is
        // in.
        const QStringList names { "English", "Italian", "中文" };
        QTest::newRow("zh") << "zh"
                            << QStringList { "设置", "深色模式", "跟随系统", "开启后, 将跟随系统打开或关闭深色模式",
                                   "语言" }
                + names
                + QStringList { "保存格式", "PNG (无损)", "JPEG (更小)", "PDF (单个文件)", "尺寸", "原始尺寸",
                      "大 (2560 像素)", "适合邮件 (1600 像素)" };
        // The texts stand in the order collectTexts() walks the sheet. Automatic mode is on, so
        // none of the manual group is expected.
        QTest::newRow("it")
            << "it"
            << QStringList { "Impostazioni", "Modalità scura", "Modalità automatica",
                   "Dopo averlo attivato, la modalità scura verrà attivata o disattivata in base al sistema", "Lingue" }
                + names
                + QStringList { "Salva come", "PNG (senza perdita)", "JPEG (più leggero)", "PDF (un solo file)",
                      "Dimensioni", "Originali", "Grandi (2560 px)", "Per e-mail (1600 px)" };
    }

    void choosingALanguageRelabelsTheSheet()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expectedTexts);
        UiHarness::clickItem(m_ui->find(QStringLiteral("languageRadio_") + code));
        QCOMPARE(appLocaleLanguageCode(LocaleSettings::instance().currentLocale()), code);
        // Waits for the title first, because the whole sheet is read just once afterwards.
        QTRY_COMPARE(item("settingsTitle")->property("text").toString(), expectedTexts.first());

        QStringList texts;
        collectTexts(item("settingsModal"), texts);
        // An exact comparison: a text added to the sheet, removed or moved has to be changed in
        // both data rows as well.
        QCOMPARE(texts, expectedTexts);
        // The radio of the chosen language is checked and the other two are not.
        for (const QString &other : QStringList { "en", "it", "zh" })
            QCOMPARE(m_ui->find(QStringLiteral("languageRadio_") + other)->property("checked").toBool(), other == code);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
    }

    // One radio per format; a tap stores the choice and moves the check while the sheet stays open.
    void saveFormatRadiosFollowTheChoice_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("otherRadio");
        QTest::newRow("jpeg") << "saveFormatJpegRadio" << int(SaveFormat::Jpeg) << "saveFormatPngRadio";
        QTest::newRow("back to png") << "saveFormatPngRadio" << int(SaveFormat::Png) << "saveFormatJpegRadio";
        QTest::newRow("pdf") << "saveFormatPdfRadio" << int(SaveFormat::Pdf) << "saveFormatPngRadio";
    }
    void saveFormatRadiosFollowTheChoice()
    {
        QFETCH(QString, radio);
        QFETCH(int, format);
        QFETCH(QString, otherRadio);
        // Starts from a format other than the one to be tapped: JPEG for the PNG row, PNG for the
        // others. This is also the format that `otherRadio` names.
        SettingsController::instance().switchSaveFormat(format == SaveFormat::Png ? SaveFormat::Jpeg : SaveFormat::Png);
        QTRY_VERIFY(m_ui->find(otherRadio)->property("checked").toBool());
        QCOMPARE(item("saveFormatGroupTitle")->property("text").toString(), QStringLiteral("Save as"));
        QCOMPARE(item("saveFormatPngRowLabel")->property("text").toString(), QStringLiteral("PNG (lossless)"));
        QCOMPARE(item("saveFormatJpegRowLabel")->property("text").toString(), QStringLiteral("JPEG (smaller)"));
        QCOMPARE(item("saveFormatPdfRowLabel")->property("text").toString(), QStringLiteral("PDF (one file)"));

        // A click is sent to a point in the window, so the radio has to be scrolled into sight
        // first.
        scrollTo(m_ui->find(radio));
        UiHarness::clickItem(m_ui->find(radio));
        QCOMPARE(int(SettingsController::instance().saveFormat()), format);
        QTRY_VERIFY(m_ui->find(radio)->property("checked").toBool());
        QVERIFY(!m_ui->find(otherRadio)->property("checked").toBool());
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
    }

    // The sizes: one radio each, the photo's own size first; a tap stores the choice.
    void outputSizeRadiosFollowTheChoice_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("for e-mail") << "outputSizeEmailRadio" << int(OutputSize::Email) << "For e-mail (1600 px)";
        QTest::newRow("large") << "outputSizeLargeRadio" << int(OutputSize::Large) << "Large (2560 px)";
        QTest::newRow("original") << "outputSizeOriginalRadio" << int(OutputSize::Original) << "Original";
    }
    void outputSizeRadiosFollowTheChoice()
    {
        QFETCH(QString, radio);
        QFETCH(int, size);
        QFETCH(QString, label);
        // Starts from another size, so that the tap has something to change: Email for the
        // Original row, Original for the rest.
        const auto before = size == OutputSize::Original ? OutputSize::Email : OutputSize::Original;
        SettingsController::instance().switchOutputSize(before);
        QCOMPARE(item("outputSizeGroupTitle")->property("text").toString(), QStringLiteral("Size"));
        // Cutting "Radio" off the name gives the stem its label shares: outputSizeLargeRadio
        // becomes outputSizeLargeRowLabel.
        QCOMPARE(m_ui->find(radio.chopped(5) + QStringLiteral("RowLabel"))->property("text").toString(), label);

        scrollTo(m_ui->find(radio));
        UiHarness::clickItem(m_ui->find(radio));
        QCOMPARE(int(SettingsController::instance().outputSize()), size);
        QTRY_VERIFY(m_ui->find(radio)->property("checked").toBool());
        // Counts over all three radios, so one that stayed checked beside the new choice would be
        // noticed.
        const int checked = int(std::ranges::count_if(
            QStringList { "outputSizeOriginalRadio", "outputSizeLargeRadio", "outputSizeEmailRadio" },
            [this](const QString &name) { return m_ui->find(name)->property("checked").toBool(); }));
        QCOMPARE(checked, 1);
        // The choice must also reach the output format: the two reduced sizes carry their own long
        // edge, Original carries 0.
        QCOMPARE(SettingsController::instance().outputFormat().longEdge,
            size == OutputSize::Email       ? kEmailLongEdge
                : size == OutputSize::Large ? kLargeLongEdge
                                            : 0);
    }

    void onlyTheTrailingControlsTakeTaps()
    {
        // Dark mode, because the light row has to be there and a tap on it would have to make a
        // difference.
        SettingsController::instance().switchThemeMode(ThemeMode::Dark);
        QTRY_VERIFY(item("lightModeRowLabel"));
        UiHarness::clickItem(item("lightModeRowLabel"));
        UiHarness::clickItem(item("language_zhLabel"));
        UiHarness::clickItem(item("autoModeRowLabel"));
        // Checked after all three taps: had the light label worked the mode would be Light, and
        // the automatic label would have led back to System.
        QCOMPARE(SettingsController::instance().themeMode(), ThemeMode::Dark);
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::en);

        // The radios are drawn at their most compact size.
        QVERIFY(item("lightModeRadio")->width() <= 24);
        QVERIFY(item("languageRadio_it")->height() <= 24);
    }

    void onlyTheCloseButtonClosesTheSheet()
    {
        SteppedClock clock;
        clock.take();
        // A click near the window's corner, outside the sheet.
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // Runs the animations on, so that a sheet closing because of the click would have left the
        // route list by the check.
        clock.playThrough();
        clock.release();
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
        // At most 80 % of the window height, whatever the content asks for.
        QQuickItem *sheet = item("settingsModal");
        QVERIFY(sheet->window()->height() * 0.8 >= sheet->height());

        UiHarness::clickItem(item("settingsClose"));
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    void theSwitchKnobMovesInsteadOfJumping()
    {
        QQuickItem *knob = UiHarness::findIn(item("autoModeSwitch"), QStringLiteral("switchKnob"));
        QVERIFY(knob);
        // The knob travels rather than jumping: it passes through positions between its ends.
        QList<qreal> positions;
        // Connected before the tap so that the first step is caught too. The lambda writes to a
        // local list, which is why the connection is cut again further down.
        connect(knob, &QQuickItem::xChanged, this, [&positions, knob] { positions << knob->x(); });
        UiHarness::clickItem(item("autoModeSwitch"));
        QVERIFY(!isChecked("autoModeSwitch"));
        // The knob rests at x = 2 when the switch is off; it has one second to get there.
        QTRY_COMPARE_WITH_TIMEOUT(knob->x(), 2.0, 1000);
        disconnect(knob, &QQuickItem::xChanged, this, nullptr);
        // A jump would report a single change of x, straight to the end; a movement reports at
        // least one position on the way.
        QVERIFY2(positions.size() >= 2, "the knob jumped to its end");
    }
};

QTEST_MAIN(TestSettingsSheet)
#include "tst_settings_sheet.moc"
