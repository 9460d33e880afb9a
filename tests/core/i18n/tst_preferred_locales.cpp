// SPDX-License-Identifier: MIT
#include "core/i18n/app_locale_utils.h"
#include "core/platform/preferred_locales.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

// Runs under a fixed system language (see main below), as a user with Swiss Italian would.
class TstPreferredLocales : public QObject {
    Q_OBJECT

private slots:
    void systemTagsKeepLanguageScriptAndRegion();
    void systemReportsLocaleChangesOfTheApplication();
    void fakeReportsEveryNewList();
};

void TstPreferredLocales::systemTagsKeepLanguageScriptAndRegion()
{
    SystemPreferredLocales preferred;
    const QStringList tags = preferred.tags();
    QVERIFY(!tags.isEmpty());
    QVERIFY2(tags.first().startsWith(QStringLiteral("it-")), qPrintable(tags.join(u' ')));
    QVERIFY2(tags.first().endsWith(QStringLiteral("-CH")), qPrintable(tags.join(u' ')));
    QCOMPARE(AppLocaleUtils::fromPreferredLocales(tags), AppLocale::it);
}

void TstPreferredLocales::systemReportsLocaleChangesOfTheApplication()
{
    SystemPreferredLocales preferred;
    QSignalSpy changed(&preferred, &PreferredLocales::changed);

    QEvent other(QEvent::FontChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
    QObject bystander;
    QEvent toBystander(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&bystander, &toBystander);
    QCOMPARE(changed.count(), 0);

    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
    QCOMPARE(changed.count(), 1);
}

void TstPreferredLocales::fakeReportsEveryNewList()
{
    FakePreferredLocales preferred({ QStringLiteral("en-US") });
    QSignalSpy changed(&preferred, &PreferredLocales::changed);
    QCOMPARE(preferred.tags(), QStringList { QStringLiteral("en-US") });

    preferred.setTags({ QStringLiteral("zh-Hans-CN"), QStringLiteral("en-US") });
    preferred.setTags({ QStringLiteral("zh-Hans-CN"), QStringLiteral("en-US") });
    QCOMPARE(changed.count(), 2);
    QCOMPARE(preferred.tags().first(), QStringLiteral("zh-Hans-CN"));
}

int main(int argc, char **argv)
{
    // The system locale is read once, so the language is fixed before anything asks for it;
    // the encoding and modifier show that only language, script and region come through.
    qputenv("LANGUAGE", "");
    qputenv("LC_ALL", "it_CH.UTF-8@euro");
    QCoreApplication application(argc, argv);
    TstPreferredLocales test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferred_locales.moc"
