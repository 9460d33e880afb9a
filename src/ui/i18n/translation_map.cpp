// SPDX-License-Identifier: MIT
#include "ui/i18n/translation_map.h"

#include "core/i18n/translations.h"
#include "core/i18n/translations_visitor.h"

#include <QVariantList>
#include <algorithm>

namespace {

// Turns a visited translation tree into nested variant maps. Entering a section pushes an empty
// map, leaving it pops that map and files it in its parent, and texts go into whichever map is on
// top. Each enter needs its matching leave before result() is read.
class MapBuilder final : public TranslationsVisitor {
public:
    explicit MapBuilder(Flavor flavor)
        : m_arguments {
            { QStringLiteral("flavor"), QVariant::fromValue(flavor) },
            { QStringLiteral("appName"), Translations::appName(flavor) },
        }
    {
        // The root has no key, so between calls this stack is one longer than m_sectionKeys.
        m_stack.append(QVariantMap());
    }

    QVariantMap result() const { return m_stack.first(); }

    void enterSection(const QString &key) override
    {
        m_sectionKeys.append(key);
        m_stack.append(QVariantMap());
    }

    void leaveSection() override
    {
        // Popped first, so that last() below is the parent and not the section itself.
        const QVariantMap section = m_stack.takeLast();
        m_stack.last().insert(m_sectionKeys.takeLast(), section);
    }

    void text(const QString &key, const QString &text) override { m_stack.last().insert(key, text); }

    void function(const QString &key, const TextFunction &function) override
    {
        // A function that needs any parameter besides flavor and appName gets no entry.
        if (canApply(function))
            m_stack.last().insert(key, function(m_arguments));
    }

    void functionList(const QString &key, const QList<TextFunction> &items) override
    {
        QVariantList texts;
        for (const TextFunction &item : items) {
            // Skipped items leave no gap: if the second of three cannot be applied, the third
            // lands at index 1.
            if (canApply(item))
                texts.append(item(m_arguments));
        }
        m_stack.last().insert(key, texts);
    }

    void textMap(const QString &key, const QList<LocaleName> &entries) override
    {
        QVariantMap names;
        for (const LocaleName &entry : entries)
            names.insert(entry.code, entry.name);
        m_stack.last().insert(key, names);
    }

private:
    bool canApply(const TextFunction &function) const
    {
        // Also true for a function without parameters, as all_of holds on an empty range.
        return std::all_of(function.parameters.cbegin(), function.parameters.cend(),
            [this](const QString &parameter) { return m_arguments.contains(parameter); });
    }

    QVariantMap m_arguments;
    QList<QVariantMap> m_stack;
    QStringList m_sectionKeys;
};

} // namespace

QVariantMap translationMap(const Translations &translations, Flavor flavor)
{
    MapBuilder builder(flavor);
    translations.accept(builder);
    return builder.result();
}
