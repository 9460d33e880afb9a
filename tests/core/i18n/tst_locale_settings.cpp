// SPDX-License-Identifier: MIT
#include "core/i18n/app_locale_utils.h"
#include "core/i18n/locale_settings.h"
#include "core/platform/preferred_locales.h"

#include <QSignalSpy>
#include <QTest>

// Checks how a locale is chosen from a text, from the device's preferred list or by the user, and
// how that choice reaches the translations and the localeChanged signal. The first tests cover the
// plain conversions. The others build a LocaleSettings on a FakePreferredLocales, whose setTags
// plays a change on the device: useDeviceLocale starts following that list and setLocaleRaw ends
// it. Each test creates its own objects, so they do not depend on each other. The metatype
// declaration lets AppLocale pass through test data columns and the QVariants that QSignalSpy
// records.
Q_DECLARE_METATYPE(AppLocale)

class TstLocaleSettings : public QObject {
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void supportedLocalesInOrder();
    void parse_data();
    void parse();
    void startsWithTheDeviceLocale_data();
    void startsWithTheDeviceLocale();
    void setLocaleRawStopsFollowingTheDevice_data();
    void setLocaleRawStopsFollowingTheDevice();
    void beforeAnySelection();
    void selectingTheCurrentLocaleAgainAnnouncesNothing();
    void userChoiceOutranksDeviceChanges();
    void deviceChangesAreFollowedUntilTheUserChooses();
    void tablesAreBuiltOnFirstSelection();
    void listenersHearOnlyLaterChanges();
};

void TstLocaleSettings::textForm_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("en") << AppLocale::en << "AppLocale.en"
                        << "en";
    QTest::newRow("it") << AppLocale::it << "AppLocale.it"
                        << "it";
    QTest::newRow("zh") << AppLocale::zh << "AppLocale.zh"
                        << "zh";
}

void TstLocaleSettings::textForm()
{
    QFETCH(AppLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(appLocaleText(locale), text);
    QCOMPARE(appLocaleLanguageCode(locale), code);
}

void TstLocaleSettings::supportedLocalesInOrder()
{
    // The order is part of the check, not just the set of locales.
    QCOMPARE(AppLocaleUtils::locales(), QList<AppLocale>({ AppLocale::en, AppLocale::it, AppLocale::zh }));
    const QList<QLocale> locales = AppLocaleUtils::supportedLocales();
    QCOMPARE(locales.size(), 3);
    QCOMPARE(locales.at(0).language(), QLocale::English);
    QCOMPARE(locales.at(1).language(), QLocale::Italian);
    QCOMPARE(locales.at(2).language(), QLocale::Chinese);
}

// The language part alone picks the locale; script and region only have to be well formed. Text
// that does not fit, or names an unsupported language, gives en instead of an error, so the en-GB
// row alone cannot tell a match from the fallback.
void TstLocaleSettings::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AppLocale>("expected");

    QTest::newRow("it-CH") << "it-CH" << AppLocale::it;
    QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << AppLocale::zh;
    QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << AppLocale::zh;
    QTest::newRow("zh_CN") << "zh_CN" << AppLocale::zh;
    QTest::newRow("zh") << "zh" << AppLocale::zh;
    // A script may be in lower case, while a two-letter region may not: it-ch below falls back to
    // en.
    QTest::newRow("script in lower case") << "zh-hant" << AppLocale::zh;
    QTest::newRow("numeric region") << "it-419" << AppLocale::it;
    QTest::newRow("mixed separators") << "it_Latn-IT" << AppLocale::it;
    QTest::newRow("en-GB") << "en-GB" << AppLocale::en;
    QTest::newRow("unsupported fr-FR") << "fr-FR" << AppLocale::en;
    QTest::newRow("unsupported de") << "de" << AppLocale::en;
    // Three-letter codes are not mapped to their two-letter form, so zho does not give zh.
    QTest::newRow("unsupported three letters") << "zho" << AppLocale::en;
    // Case counts for the language: ZH gives en although zh is supported.
    QTest::newRow("upper-case language") << "ZH" << AppLocale::en;
    QTest::newRow("lower-case region") << "it-ch" << AppLocale::en;
    QTest::newRow("trailing separator") << "it-" << AppLocale::en;
    QTest::newRow("surrounding space") << " it" << AppLocale::en;
    QTest::newRow("word") << "italian" << AppLocale::en;
    // The whole text must fit. An extra part is not cut off to save the it in front; the trailing
    // separator and the leading space fail in the same way.
    QTest::newRow("variant") << "it-IT-valencia" << AppLocale::en;
    QTest::newRow("empty") << "" << AppLocale::en;
}

void TstLocaleSettings::parse()
{
    QFETCH(QString, text);
    QFETCH(AppLocale, expected);
    QCOMPARE(AppLocaleUtils::parse(text), expected);
}

void TstLocaleSettings::startsWithTheDeviceLocale_data()
{
    QTest::addColumn<QStringList>("device");
    QTest::addColumn<AppLocale>("expected");

    QTest::newRow("it-CH") << QStringList { "it-CH" } << AppLocale::it;
    QTest::newRow("zh-Hant-TW") << QStringList { "zh-Hant-TW" } << AppLocale::zh;
    QTest::newRow("zh-Hans-CN") << QStringList { "zh-Hans-CN" } << AppLocale::zh;
    QTest::newRow("en-GB") << QStringList { "en-GB" } << AppLocale::en;
    QTest::newRow("fr-FR") << QStringList { "fr-FR" } << AppLocale::en;
    QTest::newRow("de") << QStringList { "de" } << AppLocale::en;
    // The search does not move on to it-IT when fr-FR is unsupported; the first entry alone
    // decides, and it falls back to en.
    QTest::newRow("only the first counts") << QStringList { "fr-FR", "it-IT" } << AppLocale::en;
    QTest::newRow("no preferred locale") << QStringList {} << AppLocale::en;
}

void TstLocaleSettings::startsWithTheDeviceLocale()
{
    QFETCH(QStringList, device);
    QFETCH(AppLocale, expected);

    // Declared before the settings, so it is destroyed after the object that listens to it.
    FakePreferredLocales preferred(device);
    LocaleSettings settings(preferred);
    // The returned value, the current locale and the translation table must all agree after one
    // selection.
    QCOMPARE(settings.useDeviceLocale(), expected);
    QCOMPARE(settings.currentLocale(), expected);
    QCOMPARE(settings.translations().locale(), expected);
    QVERIFY(settings.followsDevice());
}

void TstLocaleSettings::setLocaleRawStopsFollowingTheDevice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AppLocale>("expected");
    QTest::newRow("zh") << "zh" << AppLocale::zh;
    QTest::newRow("zh_CN") << "zh_CN" << AppLocale::zh;
    // A text that cannot be parsed still counts as a choice: it selects en and ends the following,
    // and does not keep the device's it.
    QTest::newRow("ZH") << "ZH" << AppLocale::en;
    QTest::newRow("it") << "it" << AppLocale::it;
}

void TstLocaleSettings::setLocaleRawStopsFollowingTheDevice()
{
    QFETCH(QString, text);
    QFETCH(AppLocale, expected);

    // With an Italian device, the zh and ZH rows must move away from the device's locale, while
    // the it row shows that choosing the same locale also stops the following.
    FakePreferredLocales preferred({ QStringLiteral("it-IT") });
    LocaleSettings settings(preferred);
    settings.useDeviceLocale();
    QCOMPARE(settings.setLocaleRaw(text), expected);
    QCOMPARE(settings.currentLocale(), expected);
    QCOMPARE(settings.translations().locale(), expected);
    QVERIFY(!settings.followsDevice());
}

void TstLocaleSettings::beforeAnySelection()
{
    FakePreferredLocales preferred({ QStringLiteral("zh-CN") });
    LocaleSettings settings(preferred);
    QSignalSpy stream(&settings, &LocaleSettings::localeChanged);

    // English is in force until something is selected, even though the device prefers Chinese.
    QCOMPARE(settings.currentLocale(), AppLocale::en);
    QCOMPARE(settings.translations().homePage().save(), QStringLiteral("Save"));
    QVERIFY(!settings.followsDevice());

    // Not yet following the device: start-up has not asked for it.
    preferred.setTags({ QStringLiteral("it-IT") });
    QCOMPARE(settings.currentLocale(), AppLocale::en);
    QCOMPARE(stream.count(), 0);
}

void TstLocaleSettings::selectingTheCurrentLocaleAgainAnnouncesNothing()
{
    FakePreferredLocales preferred({ QStringLiteral("it-CH") });
    LocaleSettings settings(preferred);
    QSignalSpy stream(&settings, &LocaleSettings::localeChanged);

    settings.useDeviceLocale();
    QCOMPARE(stream.count(), 1);
    // takeFirst also empties the spy, so the count of 0 below covers only the repeated selections.
    QCOMPARE(stream.takeFirst().at(0).value<AppLocale>(), AppLocale::it);
    const Translations *table = &settings.translations();

    settings.useDeviceLocale();
    settings.setLocaleRaw(QStringLiteral("it"));
    // it_IT resolves to the locale already in use. The resolved locale is what counts, not the
    // text, so nothing is announced.
    settings.setLocaleRaw(QStringLiteral("it_IT"));
    QCOMPARE(stream.count(), 0);
    // Comparing addresses shows that the table was neither rebuilt nor swapped.
    QCOMPARE(&settings.translations(), table);
}

void TstLocaleSettings::userChoiceOutranksDeviceChanges()
{
    FakePreferredLocales preferred({ QStringLiteral("en-US") });
    LocaleSettings settings(preferred);
    settings.useDeviceLocale();
    settings.setLocaleRaw(QStringLiteral("it"));
    // Attached after the two selections above, so that only a reaction to the device change could
    // be counted.
    QSignalSpy stream(&settings, &LocaleSettings::localeChanged);

    preferred.setTags({ QStringLiteral("zh-Hans-CN") });
    QCOMPARE(settings.currentLocale(), AppLocale::it);
    QCOMPARE(settings.translations().homePage().save(), QStringLiteral("Salva"));
    QCOMPARE(stream.count(), 0);

    // A new run starts from the device again.
    LocaleSettings restarted(preferred);
    // The choice of it lives in the first object only; a new one on the same source takes the
    // device's current zh-Hans-CN.
    QCOMPARE(restarted.useDeviceLocale(), AppLocale::zh);
}

void TstLocaleSettings::deviceChangesAreFollowedUntilTheUserChooses()
{
    FakePreferredLocales preferred({ QStringLiteral("en-GB") });
    LocaleSettings settings(preferred);
    settings.useDeviceLocale();
    QSignalSpy stream(&settings, &LocaleSettings::localeChanged);

    preferred.setTags({ QStringLiteral("zh-Hant-TW"), QStringLiteral("en-US") });
    QCOMPARE(settings.currentLocale(), AppLocale::zh);
    QCOMPARE(settings.translations().homePage().save(), QStringLiteral("保存"));
    QVERIFY(settings.followsDevice());

    // An empty list means en, not a return to the previous zh, and following goes on, so the next
    // list is still picked up.
    preferred.setTags({});
    QCOMPARE(settings.currentLocale(), AppLocale::en);
    QVERIFY(settings.followsDevice());

    preferred.setTags({ QStringLiteral("it-IT") });
    QCOMPARE(settings.currentLocale(), AppLocale::it);

    // Each list led to a different locale than the one before, en to zh to en to it, which gives
    // three signals.
    QCOMPARE(stream.count(), 3);
    QCOMPARE(stream.at(0).at(0).value<AppLocale>(), AppLocale::zh);
    QCOMPARE(stream.at(1).at(0).value<AppLocale>(), AppLocale::en);
    QCOMPARE(stream.at(2).at(0).value<AppLocale>(), AppLocale::it);
}

void TstLocaleSettings::tablesAreBuiltOnFirstSelection()
{
    FakePreferredLocales preferred;
    LocaleSettings settings(preferred);
    // The English table is there from construction, as it serves until the first selection; the
    // others wait until they are needed.
    QVERIFY(settings.isLoaded(AppLocale::en));
    QVERIFY(!settings.isLoaded(AppLocale::it));
    QVERIFY(!settings.isLoaded(AppLocale::zh));

    // Listeners already find the new table when they hear of the change.
    QString heard;
    // The slot runs inside setLocaleRaw, before it returns. If the signal came before the table
    // was switched, heard would hold the English text.
    connect(
        &settings, &LocaleSettings::localeChanged, this, [&] { heard = settings.translations().homePage().save(); });
    settings.setLocaleRaw(QStringLiteral("zh"));
    QVERIFY(settings.isLoaded(AppLocale::zh));
    QVERIFY(!settings.isLoaded(AppLocale::it));
    QCOMPARE(heard, QStringLiteral("保存"));

    // Loaded tables stay: going back hands out the very same tree.
    const Translations *chinese = &settings.translations();
    // The way back goes through en, so the Chinese table has to survive while it is not in use.
    settings.setLocaleRaw(QStringLiteral("en"));
    settings.setLocaleRaw(QStringLiteral("zh"));
    QCOMPARE(&settings.translations(), chinese);
}

void TstLocaleSettings::listenersHearOnlyLaterChanges()
{
    FakePreferredLocales preferred({ QStringLiteral("zh-CN") });
    LocaleSettings settings(preferred);
    QSignalSpy first(&settings, &LocaleSettings::localeChanged);
    QSignalSpy second(&settings, &LocaleSettings::localeChanged);

    settings.useDeviceLocale();
    // A new listener is not told the current locale. This spy misses the change to zh and records
    // only it, whereas the two earlier ones record both.
    QSignalSpy late(&settings, &LocaleSettings::localeChanged);
    settings.setLocaleRaw(QStringLiteral("it"));

    QCOMPARE(first.count(), 2);
    QCOMPARE(second.count(), 2);
    QCOMPARE(late.count(), 1);
    QCOMPARE(late.at(0).at(0).value<AppLocale>(), AppLocale::it);
}

QTEST_GUILESS_MAIN(TstLocaleSettings)
#include "tst_locale_settings.moc"
