// SPDX-License-Identifier: MIT
#include "core/i18n/translations.h"
#include "core/i18n/translations_it.h"
#include "core/i18n/translations_zh.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

// Pins the texts and the structure of the English, Italian and Chinese translation trees. A test
// builds its trees with Translations::build and reads them through typed getters, by dotted key
// path, or both ways with the same result demanded. A key path yields a QString, a TextFunction or
// neither, and the helpers in the anonymous namespace sort and flatten these values for the
// comparisons. The _data slots fill rows that QFETCH reads back by column name and type, so the
// enums used as columns must be known to the meta-type system. No slot keeps state for another.
Q_DECLARE_METATYPE(AppLocale)

namespace {

// Reduces a TranslationValue to which alternative it holds, so that a data row can state the
// expected one without building a value.
enum class Kind { none, text, function };

Kind kindOf(const TranslationValue &value)
{
    if (std::holds_alternative<QString>(value))
        return Kind::text;
    if (std::holds_alternative<TextFunction>(value))
        return Kind::function;
    // Whatever is neither text nor function ends here; the lookup rows expect this for sections,
    // bare lists and maps, and for paths that match nothing.
    return Kind::none;
}

// Every text of a tree, with the texts of `appName` functions filled in.
QStringList allTexts(const Translations &tree, const QString &appName)
{
    QStringList texts;
    for (const QString &path : tree.keyPaths()) {
        // Kept in a named local because get_if returns a pointer into it, which the following
        // lines still use.
        const TranslationValue value = tree[path];
        // Functions whose parameters are not exactly appName, such as homePage.saveInfo or the
        // root appName entry with its flavor, are left out: an app name alone cannot fill them.
        if (const auto *text = std::get_if<QString>(&value))
            texts.append(*text);
        else if (const auto *function = std::get_if<TextFunction>(&value);
                 function && function->parameters == QStringList { QStringLiteral("appName") })
            texts.append((*function)({ { QStringLiteral("appName"), appName } }));
    }
    return texts;
}

// The %1, %2, ... markers of a text that screens fill in, sorted.
QStringList placeholders(const QString &text)
{
    // Repeated markers are kept, so a text with "%1" twice gives two entries and differs from one
    // that has it once.
    QStringList found;
    // Takes a single digit from 1 to 9, so "%10" would count as "%1" and a percent sign without
    // such a digit is ignored. Static, so the pattern is compiled once.
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    // Languages may put the markers in another order: "%2 / %1" and "%1 / %2" both give "%1", "%2"
    // after sorting.
    found.sort();
    return found;
}

} // namespace

// Lets Kind serve as a test data column. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace and before the first use of the type.
Q_DECLARE_METATYPE(Kind)

class TstTranslations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test: it is called first to fill the rows for the slot with the same name without that
    // ending.
    void buildsTheTreeOfEachLanguage_data();
    void buildsTheTreeOfEachLanguage();
    void saveInfo_data();
    void saveInfo();
    void licenceSentence_data();
    void licenceSentence();
    void keyPathLookup_data();
    void keyPathLookup();
    void appNameDependsOnlyOnFlavour_data();
    void appNameDependsOnlyOnFlavour();
    void treesHaveTheSameKeyPaths_data();
    void treesHaveTheSameKeyPaths();
    void placeholdersMatchTheEnglishText_data();
    void placeholdersMatchTheEnglishText();
    void permissionListsKeepTheirOrder_data();
    void permissionListsKeepTheirOrder();
    void localesAreOrderedAndUntranslated_data();
    void localesAreOrderedAndUntranslated();
    void deliberateSpacingIsKept();
    void chineseFullWidthCommaOnlyInPermissionDescriptions();
    void chineseCancelCaptionsDiffer();
    void textFunctionOutlivesItsTree();
};

void TstTranslations::buildsTheTreeOfEachLanguage_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("en") << AppLocale::en;
    QTest::newRow("it") << AppLocale::it;
    QTest::newRow("zh") << AppLocale::zh;
}

void TstTranslations::buildsTheTreeOfEachLanguage()
{
    QFETCH(AppLocale, locale);
    const auto tree = Translations::build(locale);
    QCOMPARE(tree->locale(), locale);
    // Comparing the cast with a condition checks both directions at once: the Italian type must
    // appear for it and must not appear for en or zh. With the next line, en has to be neither
    // derived type.
    QCOMPARE(dynamic_cast<const TranslationsIt *>(tree.get()) != nullptr, locale == AppLocale::it);
    QCOMPARE(dynamic_cast<const TranslationsZh *>(tree.get()) != nullptr, locale == AppLocale::zh);
}

void TstTranslations::saveInfo_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<int>("succeedNum");
    QTest::addColumn<int>("failedNum");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en 3/1") << AppLocale::en << 3 << 1 << "3 image(s) saved, 1 image(s) failed to save";
    QTest::newRow("it 3/1") << AppLocale::it << 3 << 1
                            << "Sono state salvate 3 l'immagine(i) e non è stato possibile salvare 1 l'immagine(i).";
    QTest::newRow("zh 3/1") << AppLocale::zh << 3 << 1 << "已保存3张, 保存失败1张";
    // Both counts are always written, zero included, as plain digits.
    QTest::newRow("en 0/0") << AppLocale::en << 0 << 0 << "0 image(s) saved, 0 image(s) failed to save";
    // A count of four digits shows that no grouping separator is put in: 1000 must not become
    // 1,000.
    QTest::newRow("zh 1000/10") << AppLocale::zh << 1000 << 10 << "已保存1000张, 保存失败10张";
}

void TstTranslations::saveInfo()
{
    QFETCH(AppLocale, locale);
    QFETCH(int, succeedNum);
    QFETCH(int, failedNum);
    QFETCH(QString, expected);

    const auto tree = Translations::build(locale);
    QCOMPARE(tree->homePage().saveInfo(succeedNum, failedNum), expected);

    // The same sentence is now fetched by key path, so the typed getter and the lookup cannot
    // drift apart unnoticed.
    const TranslationValue looked = (*tree)[QStringLiteral("homePage.saveInfo")];
    const auto *function = std::get_if<TextFunction>(&looked);
    // QVERIFY leaves the test when it fails, so the pointer is not followed when the path gives
    // something other than a function.
    QVERIFY(function);
    // Names and order are both pinned, as callers of the generic function have nothing but these
    // names to address its arguments.
    QCOMPARE(function->parameters, QStringList({ QStringLiteral("succeedNum"), QStringLiteral("failedNum") }));
    // Arguments go by name rather than position: for the row "en 3/1", succeedNum 3 and failedNum
    // 1 must give the very text the typed call gave.
    QCOMPARE((*function)({ { QStringLiteral("succeedNum"), succeedNum }, { QStringLiteral("failedNum"), failedNum } }),
        expected);
}

void TstTranslations::licenceSentence_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en") << AppLocale::en
                        << "Protecting user's privacy and personal information is a fundamental principle of Quillmar.";
    QTest::newRow("it") << AppLocale::it
                        << "La protezione della privacy e delle informazioni personali degli utenti è un principio "
                           "fondamentale di Quillmar.";
    // No space between the name and the Chinese text.
    QTest::newRow("zh") << AppLocale::zh << "Quillmar非常重视你的隐私保护和个人信息保护.";
}

// Checks the sentence twice, once through the typed getter and once through the function found by
// key path, against one expected text.
void TstTranslations::licenceSentence()
{
    QFETCH(AppLocale, locale);
    QFETCH(QString, expected);

    const auto tree = Translations::build(locale);
    QCOMPARE(tree->dialogs().licenseDialog().licenseDialogContentContent(QStringLiteral("Quillmar")), expected);

    const TranslationValue looked = (*tree)[QStringLiteral("dialogs.licenseDialog.licenseDialogContentContent")];
    const auto *function = std::get_if<TextFunction>(&looked);
    QVERIFY(function);
    QCOMPARE((*function)({ { QStringLiteral("appName"), QStringLiteral("Quillmar") } }), expected);
}

void TstTranslations::keyPathLookup_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("it save") << AppLocale::it << "homePage.save" << Kind::text << "Salva";
    QTest::newRow("en locales.it") << AppLocale::en << "locales.it" << Kind::text << "Italian";
    // The language names are the same in each tree: even the Italian one says "Italian", not its
    // own word for it.
    QTest::newRow("it locales.it") << AppLocale::it << "locales.it" << Kind::text << "Italian";
    QTest::newRow("zh locales.it") << AppLocale::zh << "locales.it" << Kind::text << "Italian";
    QTest::newRow("zh locales.zh") << AppLocale::zh << "locales.zh" << Kind::text << "中文";
    QTest::newRow("zh nested text") << AppLocale::zh << "dialogs.permissions.storage.title" << Kind::text
                                    << "允许访问您的存储";
    QTest::newRow("appName") << AppLocale::en << "appName" << Kind::function << QString();
    // List items are addressed by an index counted from zero, so 3 is the last of the four Android
    // permissions and 4, tried further down, finds nothing.
    QTest::newRow("list item") << AppLocale::it << "dialogs.licenseDialog.androidPermissions.3" << Kind::function
                               << QString();
    QTest::newRow("section") << AppLocale::en << "homePage" << Kind::none << QString();
    QTest::newRow("nested section") << AppLocale::en << "dialogs.permissions" << Kind::none << QString();
    QTest::newRow("bare list") << AppLocale::en << "dialogs.licenseDialog.androidPermissions" << Kind::none
                               << QString();
    QTest::newRow("list index past the end")
        << AppLocale::en << "dialogs.licenseDialog.androidPermissions.4" << Kind::none << QString();
    QTest::newRow("bare map") << AppLocale::en << "locales" << Kind::none << QString();
    // This row and the two after it pin exact matching: another letter case, a dot at the end or
    // an empty path gives neither text nor function.
    QTest::newRow("case differs") << AppLocale::en << "HomePage.save" << Kind::none << QString();
    QTest::newRow("trailing dot") << AppLocale::en << "homePage.save." << Kind::none << QString();
    QTest::newRow("empty") << AppLocale::en << "" << Kind::none << QString();
}

void TstTranslations::keyPathLookup()
{
    QFETCH(AppLocale, locale);
    QFETCH(QString, keyPath);
    QFETCH(Kind, kind);
    QFETCH(QString, text);

    const auto tree = Translations::build(locale);
    const TranslationValue value = (*tree)[keyPath];
    // Must come before std::get below, which throws when the value holds another alternative; a
    // failed comparison leaves the test first.
    QCOMPARE(kindOf(value), kind);
    // The other rows carry an empty string only to fill the column, so it is not compared.
    if (kind == Kind::text)
        QCOMPARE(std::get<QString>(value), text);
}

void TstTranslations::appNameDependsOnlyOnFlavour_data()
{
    QTest::addColumn<Flavor>("flavor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << Flavor::free << "Quillmar";
    QTest::newRow("pro") << Flavor::pro << "Quillmar Pro";
}

void TstTranslations::appNameDependsOnlyOnFlavour()
{
    QFETCH(Flavor, flavor);
    QFETCH(QString, expected);

    QCOMPARE(Translations::appName(flavor), expected);
    for (AppLocale locale : { AppLocale::en, AppLocale::it, AppLocale::zh }) {
        // The value is copied out of a tree that nothing here keeps after this statement, so the
        // function has to work without it.
        const TranslationValue looked = (*Translations::build(locale))[QStringLiteral("appName")];
        const auto *function = std::get_if<TextFunction>(&looked);
        QVERIFY(function);
        QCOMPARE(function->parameters, QStringList { QStringLiteral("flavor") });
        // An enum class does not convert to QVariant by itself, hence fromValue.
        QCOMPARE((*function)({ { QStringLiteral("flavor"), QVariant::fromValue(flavor) } }), expected);
    }
}

// English has no row because it is the base the other two are measured against.
void TstTranslations::treesHaveTheSameKeyPaths_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("it") << AppLocale::it;
    QTest::newRow("zh") << AppLocale::zh;
}

void TstTranslations::treesHaveTheSameKeyPaths()
{
    QFETCH(AppLocale, locale);

    const auto english = Translations::build(AppLocale::en);
    const auto other = Translations::build(locale);
    const QStringList paths = english->keyPaths();
    // 1 root entry + 37 home page + 4 buttons + 4 exit confirmation + 4 permissions
    // + 13 licence dialog (list items included) + 3 locales + 5 themes + 11 accessibility.
    QCOMPARE(paths.size(), 82);
    // Compares the lists element by element, so the order of the key paths has to agree as well as
    // their number and spelling.
    QCOMPARE(other->keyPaths(), paths);

    for (const QString &path : paths) {
        const TranslationValue mine = (*other)[path];
        const TranslationValue base = (*english)[path];
        // A listed path has to lead to a text or a function; a section or a dead path in the list
        // fails here, with the path as the message.
        QVERIFY2(kindOf(base) != Kind::none, qPrintable(path));
        QVERIFY2(kindOf(mine) == kindOf(base), qPrintable(path));
        // The kinds are known to be equal by now, so both std::get calls below find a function.
        if (kindOf(mine) == Kind::function) {
            QVERIFY2(
                std::get<TextFunction>(mine).parameters == std::get<TextFunction>(base).parameters, qPrintable(path));
        }
    }
}

void TstTranslations::placeholdersMatchTheEnglishText_data() { treesHaveTheSameKeyPaths_data(); }

// A translation that drops or repeats a marker would name a tile without its position or
// file name; one with a marker too many would show "%3" to the user.
void TstTranslations::placeholdersMatchTheEnglishText()
{
    QFETCH(AppLocale, locale);

    const auto english = Translations::build(AppLocale::en);
    const auto other = Translations::build(locale);
    // Counts the English texts with markers. Without the final check, the loop would also pass if
    // no text had one any more.
    int templates = 0;
    for (const QString &path : english->keyPaths()) {
        const TranslationValue base = (*english)[path];
        const auto *baseText = std::get_if<QString>(&base);
        // Functions put in their arguments themselves, so only plain texts are searched for
        // markers.
        if (!baseText)
            continue;
        const TranslationValue translated = (*other)[path];
        QVERIFY2(std::holds_alternative<QString>(translated), qPrintable(path));
        // Sorted lists are compared, so a translation may move its markers but must use each as
        // often as the English text does.
        QCOMPARE(placeholders(std::get<QString>(translated)), placeholders(*baseText));
        if (!placeholders(*baseText).isEmpty())
            ++templates;
    }
    // The photo tile, the remove badge, the gallery page and the two PDF save summaries.
    QCOMPARE(templates, 5);
}

void TstTranslations::permissionListsKeepTheirOrder_data()
{
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("en") << AppLocale::en;
    QTest::newRow("it") << AppLocale::it;
    QTest::newRow("zh") << AppLocale::zh;
}

void TstTranslations::permissionListsKeepTheirOrder()
{
    QFETCH(AppLocale, locale);
    const auto tree = Translations::build(locale);
    const TranslationsDialogsLicenseDialog &dialog = tree->dialogs().licenseDialog();
    const QString name = QStringLiteral("Quillmar");

    const QStringList androidEndings {
        QStringLiteral("(android.permission.INTERNET)"),
        QStringLiteral("(android.permission.READ_EXTERNAL_STORAGE)"),
        QStringLiteral("(android.permission.WRITE_EXTERNAL_STORAGE)"),
        QStringLiteral("(android.permission.READ_MEDIA_IMAGES)"),
    };
    const QList<AppNameText> android = dialog.androidPermissions();
    // Checked before the loop, which indexes both lists with the same i.
    QCOMPARE(android.size(), androidEndings.size());
    for (qsizetype i = 0; i < android.size(); ++i) {
        const QString text = android.at(i)(name);
        // The permission identifier that closes each text is the same in the three languages,
        // which makes it a fixed mark for the order.
        QVERIFY2(text.endsWith(androidEndings.at(i)), qPrintable(text));
        QVERIFY2(text.contains(name), qPrintable(text));
        const TranslationValue looked
            = (*tree)[QStringLiteral("dialogs.licenseDialog.androidPermissions.") + QString::number(i)];
        // Item i of the typed list and the entry at index i of the key path have to be the same
        // text, so both views share one order.
        QCOMPARE(std::get<TextFunction>(looked)({ { QStringLiteral("appName"), name } }), text);
    }

    const QList<AppNameText> ios = dialog.iosPermissions();
    // Also guards first() below, which needs a list that is not empty.
    QCOMPARE(ios.size(), 1);
    QVERIFY(ios.first()(name).endsWith(QStringLiteral("(NSPhotoLibraryUsageDescription)")));
}

void TstTranslations::localesAreOrderedAndUntranslated_data() { permissionListsKeepTheirOrder_data(); }

// Runs the same expectations for each locale, so neither the order nor a name may depend on the
// language of the tree.
void TstTranslations::localesAreOrderedAndUntranslated()
{
    QFETCH(AppLocale, locale);
    const QList<LocaleName> locales = Translations::build(locale)->locales();
    QCOMPARE(locales.size(), 3);
    QCOMPARE(locales.at(0).code, QStringLiteral("en"));
    QCOMPARE(locales.at(0).name, QStringLiteral("English"));
    QCOMPARE(locales.at(1).code, QStringLiteral("it"));
    QCOMPARE(locales.at(1).name, QStringLiteral("Italian"));
    QCOMPARE(locales.at(2).code, QStringLiteral("zh"));
    QCOMPARE(locales.at(2).name, QStringLiteral("中文"));
}

void TstTranslations::deliberateSpacingIsKept()
{
    const auto en = Translations::build(AppLocale::en);
    const auto it = Translations::build(AppLocale::it);
    const auto zh = Translations::build(AppLocale::zh);

    QCOMPARE(en->homePage().description(),
        QStringLiteral("This app will not upload any pictures to the server, all operations are completed locally"));
    QCOMPARE(en->dialogs().licenseDialog().licenseDialogContentPrefix(),
        QStringLiteral("Before you use this APP's services, please carefully read and agree to the "));
    QCOMPARE(it->dialogs().licenseDialog().licenseDialogContentPrefix(),
        QStringLiteral(
            "Prima di utilizzare i servizi di questa APP, ti preghiamo di leggere attentamente e accettare il "));
    QCOMPARE(
        zh->dialogs().licenseDialog().licenseDialogContentPrefix(), QStringLiteral("在使用APP服务前, 请认真阅读 "));
    // The spaces belong to the texts: trimming would turn " and " into "and" and fail here, while
    // the Chinese word below has none on either side.
    QCOMPARE(en->dialogs().licenseDialog().licenseDialogContentAnd(), QStringLiteral(" and "));
    QCOMPARE(it->dialogs().licenseDialog().licenseDialogContentAnd(), QStringLiteral(" e "));
    QCOMPARE(zh->dialogs().licenseDialog().licenseDialogContentAnd(), QStringLiteral("和"));
    QCOMPARE(zh->dialogs().licenseDialog().licenseDialogContentUserAgreement(), QStringLiteral("《隐私政策》"));
    QCOMPARE(zh->dialogs().licenseDialog().licenseDialogContentPrivacyAgreement(), QStringLiteral("《用户服务协议》"));
}

void TstTranslations::chineseFullWidthCommaOnlyInPermissionDescriptions()
{
    const auto zh = Translations::build(AppLocale::zh);
    const QString name = QStringLiteral("Quillmar");
    // The only two Chinese texts allowed to hold the full-width comma. They are filled with the
    // same name as allTexts gets, so whole texts can be compared in the loop.
    const QStringList withFullWidthComma {
        zh->dialogs().permissions().photos().description(name),
        zh->dialogs().permissions().storage().description(name),
    };
    QCOMPARE(withFullWidthComma.at(0), QStringLiteral("请前往您的手机设置，授予Quillmar访问您相册的权限."));
    QCOMPARE(withFullWidthComma.at(1), QStringLiteral("请前往您的手机设置，授予Quillmar访问您存储的权限."));

    int textsWithAsciiComma = 0;
    for (const QString &text : allTexts(*zh, name)) {
        // An equality of two conditions, so it works both ways: a full-width comma in another text
        // fails, and so does its absence from one of these two.
        QCOMPARE(text.contains(QStringLiteral("，")), withFullWidthComma.contains(text));
        // Visits each ASCII comma, starting the next search one past the last hit. A comma that
        // ends the text fails too, since mid then gives "," without a space.
        for (qsizetype at = text.indexOf(QLatin1Char(',')); at >= 0; at = text.indexOf(QLatin1Char(','), at + 1))
            QVERIFY2(text.mid(at, 2) == QStringLiteral(", "), qPrintable(text));
        // The bool adds 0 or 1, so this counts texts, not commas.
        textsWithAsciiComma += text.contains(QLatin1Char(','));
    }
    // Shows that the comma loop had something to check.
    QVERIFY(textsWithAsciiComma > 0);
}

void TstTranslations::chineseCancelCaptionsDiffer()
{
    const auto zh = Translations::build(AppLocale::zh);
    // The general button and the exit confirmation have different captions in Chinese, so the two
    // getters must not be merged into one text.
    QCOMPARE(zh->buttons().cancel(), QStringLiteral("再想想"));
    QCOMPARE(zh->dialogs().exitConfirm().cancel(), QStringLiteral("取消"));
}

void TstTranslations::textFunctionOutlivesItsTree()
{
    // Declared outside the inner block, so that it outlives the tree it is taken from.
    TranslationValue looked;
    {
        const auto tree = Translations::build(AppLocale::it);
        looked = (*tree)[QStringLiteral("dialogs.permissions.photos.description")];
    }
    // Called after the tree has gone out of scope: a function that kept a pointer or reference to
    // its tree would read freed memory here.
    QCOMPARE(std::get<TextFunction>(looked)({ { QStringLiteral("appName"), QStringLiteral("Quillmar Pro") } }),
        QStringLiteral("Vai alle Impostazioni del tuo telefono per concedere a Quillmar Pro l'autorizzazione a "
                       "visitare il tuo album."));
}

// Supplies a main with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
