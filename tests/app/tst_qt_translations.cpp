// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/platform/preferred_locales.h"
#include "startup/qt_translations.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

// Qt's own texts follow the app's language, live, and go back to English.
class TestQtTranslations : public QObject {
    Q_OBJECT

    // What a dialog's Cancel button reads, made the way Qt makes it.
    static QString cancelText()
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    }

private slots:
    void followsTheCurrentLocale()
    {
        FakePreferredLocales device({ QStringLiteral("zh-CN") });
        LocaleSettings settings(device);
        settings.useDeviceLocale();
        const QtTranslations qtTexts(settings);
        QCOMPARE(cancelText(), QStringLiteral("取消"));

        // A dialog already open when the language changes follows it.
        QDialogButtonBox open(QDialogButtonBox::Cancel);
        QCOMPARE(open.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        settings.setLocaleRaw(QStringLiteral("it"));
        QCOMPARE(cancelText(), QStringLiteral("Annulla"));
        QTRY_COMPARE(open.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
        // Qt Quick's texts come from the same catalogues.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Salva"));

        settings.setLocaleRaw(QStringLiteral("en"));
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));

        settings.setLocaleRaw(QStringLiteral("zh"));
        QCOMPARE(cancelText(), QStringLiteral("取消"));
    }

    void leavesQtEnglishOnceGone()
    {
        FakePreferredLocales device({ QStringLiteral("it-IT") });
        LocaleSettings settings(device);
        settings.useDeviceLocale();
        {
            const QtTranslations qtTexts(settings);
            QCOMPARE(cancelText(), QStringLiteral("Annulla"));
        }
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
