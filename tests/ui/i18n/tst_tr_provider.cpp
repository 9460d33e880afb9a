// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/i18n/translations.h"
#include "core/runtime/app_config.h"
#include "ui/i18n/translation_map.h"
#include "ui/i18n/translation_provider.h"

#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Checks that a language change in LocaleSettings reaches QML bindings through the Tr singleton,
// and that the typed tree behind it matches the translation map. Before each run the language is
// set back to English and a fresh label is built in one shared engine; the tests then switch the
// language and read the label's properties or the provider directly. The tree comparison flattens
// both the map and the object tree to dotted paths, so the two can be compared key by key. The
// language setting is process-wide state, which is why the tests depend on that reset.
Q_IMPORT_QML_PLUGIN(QuillmarPlugin)

namespace {
// Every leaf of a nested map as "path" -> value; a list of texts stays one value.
void flattenMap(const QVariantMap &map, const QString &prefix, QVariantMap *leaves)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // The "locales" map is kept whole as one leaf under its own path, while other nested maps
        // are walked. An empty nested map leaves no entry.
        if (it.value().typeId() == QMetaType::QVariantMap && it.key() != QStringLiteral("locales"))
            flattenMap(it.value().toMap(), path, leaves);
        else if (it.value().typeId() == QMetaType::QVariantList)
            leaves->insert(path, it.value().toStringList());
        else
            leaves->insert(path, it.value());
    }
}

// The same for the typed tree QML reads, through its declared properties only.
void flattenObject(const QObject *object, const QString &prefix, QVariantMap *leaves)
{
    const QMetaObject *meta = object->metaObject();
    // Inherited properties come first in a meta-object, so starting at QObject's own count skips
    // objectName, which would otherwise appear at every level and match no key of the map.
    for (int index = QObject::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        const QString path = prefix.isEmpty() ? QString::fromLatin1(property.name())
                                              : prefix + QLatin1Char('.') + QString::fromLatin1(property.name());
        const QVariant value = property.read(object);
        // The cast gives null for a value that is not an object, so texts, lists and maps become
        // leaves and only sections are descended into.
        if (auto *section = value.value<QObject *>())
            flattenObject(section, path, leaves);
        else
            leaves->insert(path, value);
    }
}
} // namespace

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
    void theTypedTreeHoldsEveryTextOfTheLanguage_data();
    void theTypedTreeHoldsEveryTextOfTheLanguage();
    void aSectionHeldByAScreenOutlivesALanguageChange();

private:
    // Declared before the label so that it is destroyed after it; members are destroyed in reverse
    // order.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_label;
};

void TstTrProvider::initTestCase()
{
    AppConfig::create(Flavor::free);
    // Lets the engine resolve "import Quillmar" from the resources built into the program.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TstTrProvider::init()
{
    // An earlier test may have left another language selected. Resetting before the label is
    // created makes its first texts English, which the tests take as their starting point.
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    QQmlComponent component(&m_engine);
    // Each property is a live binding on a different kind of value: a nested text, a list entry by
    // index, an untranslated name, the language code and a QLocale.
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
    // create() returns null when the QML fails to load, and the component then holds the reason. A
    // failure here keeps the test function from running.
    m_label.reset(component.create());
    QVERIFY2(m_label, qPrintable(component.errorString()));
}

void TstTrProvider::cleanup() { m_label.reset(); }

void TstTrProvider::isTheProcessWideProvider()
{
    // Compares addresses: a second provider created by the engine would show the same texts but
    // miss being the one C++ code uses.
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

    // Confirms the English start, so that the checks after the switch prove a change.
    QCOMPARE(m_label->property("text").toString(), QStringLiteral("Save"));
    QCOMPARE(m_label->property("languageCode").toString(), QStringLiteral("en"));

    LocaleSettings::instance().setLocaleRaw(language);

    // Read straight after the switch without running the event loop, and from the same label
    // object, so the bindings must have been updated during setLocaleRaw().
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
    // The spy starts after init() has chosen English, so choosing "en" again, or "en-GB", must not
    // emit the signal.
    QSignalSpy relabelled(&TranslationProvider::instance(), &TranslationProvider::translationsChanged);
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en-GB"));
    QCOMPARE(relabelled.count(), 0);

    // A real change emits once, which also shows that the zero above did not come from a spy that
    // hears nothing.
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("it"));
    QCOMPARE(relabelled.count(), 1);
}

void TstTrProvider::theTypedTreeHoldsEveryTextOfTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("it") << "it";
    QTest::newRow("zh") << "zh";
}

// The typed tree has a property for every text QML may read (texts, texts of the product's
// name already applied, lists, the language names) and for nothing else, each with the
// language's own text.
void TstTrProvider::theTypedTreeHoldsEveryTextOfTheLanguage()
{
    QFETCH(QString, language);
    LocaleSettings::instance().setLocaleRaw(language);
    QVariantMap expected;
    flattenMap(translationMap(LocaleSettings::instance().translations(), Flavor::free), QString(), &expected);
    QVariantMap typed;
    flattenObject(TranslationProvider::instance().t(), QString(), &typed);

    // QVariantMap keeps its keys sorted, so declaration order does not matter. Equal key lists
    // rule out both missing and extra properties, and the loop below then needs to walk only one
    // side.
    QCOMPARE(typed.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(typed.value(it.key()), it.value());
    QVERIFY(typed.contains(QStringLiteral("dialogs.permissions.photos.description")));
    QVERIFY(!typed.contains(QStringLiteral("homePage.saveInfo"))); // counts are filled in by C++
}

void TstTrProvider::aSectionHeldByAScreenOutlivesALanguageChange()
{
    // QPointer turns null when its object is deleted, so checking it again after the switch shows
    // whether the section survived.
    const QPointer<QObject> homePage = TranslationProvider::instance().t()->property("homePage").value<QObject *>();
    QVERIFY(homePage);
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("it"));
    QVERIFY(homePage);
    // The held section keeps its English text, while the tree now offers another section with the
    // Italian one.
    QCOMPARE(homePage->property("save").toString(), QStringLiteral("Save"));
    QCOMPARE(TranslationProvider::instance().t()->property("homePage").value<QObject *>()->property("save"),
        QVariant(QStringLiteral("Salva")));

    // Going back to English must yield the very same object, not a rebuilt copy with equal texts.
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    QCOMPARE(TranslationProvider::instance().t()->property("homePage").value<QObject *>(), homePage.data());
}

// The label is a Qt Quick Text item, which needs a GUI application rather than the core one of
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TstTrProvider)
#include "tst_tr_provider.moc"
