// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/runtime/app_config.h"
#include "ui/i18n/translation_provider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuillmarPlugin)

// Loads one label that reads its texts from Tr, as every screen does, and switches the
// language under it.
class TstTrProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void isTheProcessWideProvider();
    void labelsRelabelWithoutReloading_data();
    void labelsRelabelWithoutReloading();
    void selectingTheSameLanguageLeavesScreensAlone();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_label;
};

void TstTrProvider::initTestCase()
{
    AppConfig::create(Flavor::free);
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TstTrProvider::init()
{
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    QQmlComponent component(&m_engine);
    component.setData(R"(
        import QtQuick
        import Quillmar
        Text {
            text: Tr.t.homePage.save
            property string photos: Tr.t.dialogs.permissions.photos.description
            property string lastAndroid: Tr.t.dialogs.licenseDialog.androidPermissions[3]
            property string chinese: Tr.t.locales.zh
            property string appName: Tr.t.appName
            property string languageCode: Tr.languageCode
            property var locale: Tr.locale
            property QtObject provider: Tr
        }
    )",
        QUrl());
    m_label.reset(component.create());
    QVERIFY2(m_label, qPrintable(component.errorString()));
}

void TstTrProvider::cleanup() { m_label.reset(); }

void TstTrProvider::isTheProcessWideProvider()
{
    QCOMPARE(m_label->property("provider").value<QObject *>(), &TranslationProvider::instance());
}

void TstTrProvider::labelsRelabelWithoutReloading_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("photos");
    QTest::addColumn<QString>("lastAndroid");
    QTest::addColumn<QLocale::Language>("localeLanguage");

    QTest::newRow("it") << "it"
                        << "Salva"
                        << "Vai alle Impostazioni del tuo telefono per concedere a Quillmar l'autorizzazione a "
                           "visitare il tuo album."
                        << "Per aggiungere una filigrana alle tue immagini, Quillmar deve accedere alle tue foto. "
                           "(android.permission.READ_MEDIA_IMAGES)"
                        << QLocale::Italian;
    QTest::newRow("zh") << "zh"
                        << "保存"
                        << "请前往您的手机设置，授予Quillmar访问您相册的权限."
                        << "为了给您的图像添加水印, Quillmar需要访问您的照片. (android.permission.READ_MEDIA_IMAGES)"
                        << QLocale::Chinese;
}

void TstTrProvider::labelsRelabelWithoutReloading()
{
    QFETCH(QString, language);
    QFETCH(QString, save);
    QFETCH(QString, photos);
    QFETCH(QString, lastAndroid);
    QFETCH(QLocale::Language, localeLanguage);

    QCOMPARE(m_label->property("text").toString(), QStringLiteral("Save"));
    QCOMPARE(m_label->property("languageCode").toString(), QStringLiteral("en"));

    LocaleSettings::instance().setLocaleRaw(language);

    QCOMPARE(m_label->property("text").toString(), save);
    QCOMPARE(m_label->property("photos").toString(), photos);
    QCOMPARE(m_label->property("lastAndroid").toString(), lastAndroid);
    QCOMPARE(m_label->property("languageCode").toString(), language);
    QCOMPARE(m_label->property("locale").value<QLocale>().language(), localeLanguage);
    // Names that are not translated stay as they are.
    QCOMPARE(m_label->property("chinese").toString(), QStringLiteral("中文"));
    QCOMPARE(m_label->property("appName").toString(), QStringLiteral("Quillmar"));
}

void TstTrProvider::selectingTheSameLanguageLeavesScreensAlone()
{
    QSignalSpy relabelled(&TranslationProvider::instance(), &TranslationProvider::translationsChanged);
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en-GB"));
    QCOMPARE(relabelled.count(), 0);

    LocaleSettings::instance().setLocaleRaw(QStringLiteral("it"));
    QCOMPARE(relabelled.count(), 1);
}

QTEST_MAIN(TstTrProvider)
#include "tst_tr_provider.moc"
