// SPDX-License-Identifier: MIT
#pragma once

#include "core/i18n/translation_value.h"

// Walks a string tree in table order. Every consumer that needs all keys (the key-path
// index, the QML view of a tree) is a visitor, so the key names are written down once.
class TranslationsVisitor {
public:
    virtual ~TranslationsVisitor() = default;

    virtual void enterSection(const QString &key) = 0;
    virtual void leaveSection() = 0;
    virtual void text(const QString &key, const QString &text) = 0;
    virtual void function(const QString &key, const TextFunction &function) = 0;
    virtual void functionList(const QString &key, const QList<TextFunction> &items) = 0;
    virtual void textMap(const QString &key, const QList<LocaleName> &entries) = 0;
};

template <class Section> void visitSection(TranslationsVisitor &visitor, const QString &key, const Section &section)
{
    visitor.enterSection(key);
    section.accept(visitor);
    visitor.leaveSection();
}
