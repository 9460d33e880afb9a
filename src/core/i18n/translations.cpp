// SPDX-License-Identifier: MIT
#include "core/i18n/translations.h"

#include "core/i18n/translations_it.h"
#include "core/i18n/translations_visitor.h"
#include "core/i18n/translations_zh.h"

namespace {

// Flattens a tree into key paths: list items get their index, map entries their key.
class KeyPathCollector final : public TranslationsVisitor {
public:
    QStringList paths;
    QHash<QString, TranslationValue> values;

    // m_prefix holds the sections open at this point of the walk, outermost first. Each
    // leaveSection() must match an earlier enterSection(), since removeLast() needs a non-empty
    // list.
    void enterSection(const QString &key) override { m_prefix.append(key); }
    void leaveSection() override { m_prefix.removeLast(); }
    void text(const QString &key, const QString &text) override { add(key, text); }
    void function(const QString &key, const TextFunction &function) override { add(key, function); }

    void functionList(const QString &key, const QList<TextFunction> &items) override
    {
        for (qsizetype index = 0; index < items.size(); ++index)
            add(key + QLatin1Char('.') + QString::number(index), items.at(index));
    }

    void textMap(const QString &key, const QList<LocaleName> &entries) override
    {
        for (const LocaleName &entry : entries)
            add(key + QLatin1Char('.') + entry.code, entry.name);
    }

private:
    // Joins the open sections and the key with dots: "save" inside "homePage" is stored as
    // "homePage.save". Paths must be unique in a tree, because a repeat would be listed twice in
    // `paths` while `values` keeps only the later value.
    void add(const QString &key, const TranslationValue &value)
    {
        // Works on a copy, so the key does not stay in the prefix of the entries that follow.
        QStringList segments = m_prefix;
        segments.append(key);
        const QString path = segments.join(QLatin1Char('.'));
        paths.append(path);
        values.insert(path, value);
    }

    QStringList m_prefix;
};

} // namespace

// Stores only the factories; a section is made when its getter is first called.
Translations::Translations(AppLocale locale, const Sections &sections)
    : m_locale(locale)
    , m_homePage(sections.homePage)
    , m_buttons(sections.buttons)
    , m_dialogs(sections.dialogs)
    , m_themes(sections.themes)
    , m_accessibility(sections.accessibility)
{
}

std::unique_ptr<const Translations> Translations::build(AppLocale locale)
{
    switch (locale) {
    case AppLocale::it:
        return std::make_unique<const TranslationsIt>();
    case AppLocale::zh:
        return std::make_unique<const TranslationsZh>();
    case AppLocale::en:
        break;
    }
    // English is the base class itself, and also the result for a locale without a case above.
    return std::make_unique<const Translations>();
}

QString Translations::appName(Flavor flavor)
{
    return flavor == Flavor::free ? QStringLiteral("Quillmar") : QStringLiteral("Quillmar Pro");
}

QList<LocaleName> Translations::locales() const
{
    return {
        { QStringLiteral("en"), QStringLiteral("English") },
        { QStringLiteral("it"), QStringLiteral("Italian") },
        { QStringLiteral("zh"), QStringLiteral("中文") },
    };
}

// The order of the calls here is the order keyPaths() returns. A section that is not visited here
// cannot be found by key path, even if it has a typed getter.
void Translations::accept(TranslationsVisitor &visitor) const
{
    // The lambda captures nothing, as appName() is static, so the function can outlive the tree.
    visitor.function(QStringLiteral("appName"), { { QStringLiteral("flavor") }, [](const QVariantMap &arguments) {
                                                     return appName(
                                                         arguments.value(QStringLiteral("flavor")).value<Flavor>());
                                                 } });
    visitSection(visitor, QStringLiteral("homePage"), homePage());
    visitSection(visitor, QStringLiteral("buttons"), buttons());
    visitSection(visitor, QStringLiteral("dialogs"), dialogs());
    visitor.textMap(QStringLiteral("locales"), locales());
    visitSection(visitor, QStringLiteral("themes"), themes());
    visitSection(visitor, QStringLiteral("accessibility"), accessibility());
}

const Translations::KeyIndex &Translations::keyIndex() const
{
    // The first lookup by key walks the whole tree and thereby makes every section visited by
    // accept(). Threads that arrive meanwhile wait in call_once, and afterwards the index is only
    // read.
    std::call_once(m_keyIndexOnce, [this] {
        KeyPathCollector collector;
        accept(collector);
        m_keyIndex = { std::move(collector.paths), std::move(collector.values) };
    });
    return m_keyIndex;
}

// For an unknown path value() returns a default-constructed variant, which holds std::monostate,
// its first alternative.
TranslationValue Translations::operator[](const QString &keyPath) const { return keyIndex().values.value(keyPath); }

QStringList Translations::keyPaths() const { return keyIndex().paths; }
