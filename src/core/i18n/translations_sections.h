// SPDX-License-Identifier: MIT
#pragma once

#include "lazy_section.h"
#include "translation_value.h"

#include <memory>

// Declares the interfaces through which the program reads its texts, independent of language.
// Sections with texts have one pure virtual getter per text, while the grouping sections hold
// their children in LazySection members and return references to them. A language supplies classes
// for the first kind and factories for the second. Each section also has a non-virtual accept(),
// which passes its keys and texts to a TranslationsVisitor, so the same content can be read by
// getter or walked by key.
class TranslationsVisitor;

// The sections of a string tree. Each section is an interface with one implementation per
// language (TranslationsHomePageEn, TranslationsHomePageIt, ...); `accept` names the keys
// in table order, once for all languages.

class TranslationsHomePage : public std::enable_shared_from_this<TranslationsHomePage> {
public:
    // Virtual, so that a language's class can be destroyed through a pointer to this interface.
    virtual ~TranslationsHomePage() = default;

    virtual QString imageDescription() const = 0;
    virtual QString description() const = 0;
    virtual QString textLabel() const = 0;
    virtual QString textLabelDescription() const = 0;
    virtual QString textValidator() const = 0;
    virtual QString textInput() const = 0;
    virtual QString colorLabel() const = 0;
    virtual QString colorValidator() const = 0;
    virtual QString opacityLabel() const = 0;
    virtual QString fontLabel() const = 0;
    virtual QString fontValidator() const = 0;
    virtual QString fontSizeLabel() const = 0;
    virtual QString textGapLabel() const = 0;
    virtual QString textGapDescription() const = 0;
    virtual QString rowGapLabel() const = 0;
    virtual QString rowGapDescription() const = 0;
    virtual QString preview() const = 0;
    virtual QString save() const = 0;
    virtual QString savedSuccess() const = 0;
    virtual QString savedFailure() const = 0;
    // The parameter names reappear as the string keys "succeedNum" and "failedNum" in accept(),
    // which reads them from the argument map; renaming them here alone does not change those keys.
    virtual QString saveInfo(int succeedNum, int failedNum) const = 0;
    virtual QString settings() const = 0;
    virtual QString languages() const = 0;
    virtual QString saveAs() const = 0;
    virtual QString saveAsPng() const = 0;
    virtual QString saveAsJpeg() const = 0;

    // Not virtual, so a language can change the wording but not the keys. Because saveInfo is
    // passed on as a callable that shares ownership of the section, the object must be held by a
    // shared_ptr when this is called.
    void accept(TranslationsVisitor &visitor) const;
};

class TranslationsButtons : public std::enable_shared_from_this<TranslationsButtons> {
public:
    virtual ~TranslationsButtons() = default;

    virtual QString agree() const = 0;
    virtual QString cancel() const = 0;
    virtual QString ignore() const = 0;
    virtual QString turnOn() const = 0;

    void accept(TranslationsVisitor &visitor) const;
};

class TranslationsDialogsExitConfirm : public std::enable_shared_from_this<TranslationsDialogsExitConfirm> {
public:
    virtual ~TranslationsDialogsExitConfirm() = default;

    // A new text takes three steps: a pure virtual here, an override in each language and a line
    // in accept(). The compiler insists on the second but not on the third.
    virtual QString exit() const = 0;
    virtual QString cancel() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const = 0;

    void accept(TranslationsVisitor &visitor) const;
};

// The photos and storage permission texts have the same shape; their per-language types
// are TranslationsDialogsPermissionsPhotos.. and TranslationsDialogsPermissionsStorage...
class TranslationsPermission : public std::enable_shared_from_this<TranslationsPermission> {
public:
    virtual ~TranslationsPermission() = default;

    virtual QString title() const = 0;
    // The caller passes the bare app name; the spaces around it belong to the translated text.
    virtual QString description(const QString &appName) const = 0;

    void accept(TranslationsVisitor &visitor) const;
};

using TranslationsDialogsPermissionsPhotos = TranslationsPermission;
using TranslationsDialogsPermissionsStorage = TranslationsPermission;

// Holds no texts and hands out no callables that would need to keep it alive, which is why it does
// not derive from enable_shared_from_this as its children do.
class TranslationsDialogsPermissions {
public:
    virtual ~TranslationsDialogsPermissions() = default;

    // The alias in the return type is only another name for TranslationsPermission, so the
    // compiler would accept the storage section here as well.
    const TranslationsDialogsPermissionsPhotos &photos() const { return m_photos.get(); }
    const TranslationsDialogsPermissionsStorage &storage() const { return m_storage.get(); }

    void accept(TranslationsVisitor &visitor) const;

protected:
    // Protected, so only a language's subclass can supply the factories. Both parameters have the
    // same type, and their order alone decides which one becomes photos.
    TranslationsDialogsPermissions(
        LazySection<TranslationsPermission>::Factory photos, LazySection<TranslationsPermission>::Factory storage)
        : m_photos(photos)
        , m_storage(storage)
    {
    }

private:
    LazySection<TranslationsPermission> m_photos;
    LazySection<TranslationsPermission> m_storage;
};

class TranslationsDialogsLicenseDialog : public std::enable_shared_from_this<TranslationsDialogsLicenseDialog> {
public:
    virtual ~TranslationsDialogsLicenseDialog() = default;

    virtual QString licenseDialogTitle() const = 0;
    // The only text of this section that takes the name directly; the permission lists take it
    // once per entry, when an entry is called.
    virtual QString licenseDialogContentContent(const QString &appName) const = 0;
    virtual QString licenseDialogContentTip() const = 0;
    virtual QString licenseDialogContentPrefix() const = 0;
    virtual QString licenseDialogContentUserAgreement() const = 0;
    virtual QString licenseDialogContentAnd() const = 0;
    virtual QString licenseDialogContentPrivacyAgreement() const = 0;
    virtual QString licenseDialogContentSuffix() const = 0;
    // In the order the consent dialog numbers them.
    virtual QList<AppNameText> iosPermissions() const = 0;
    // Entries have no key of their own, so each language must return the same permissions in the
    // same order.
    virtual QList<AppNameText> androidPermissions() const = 0;

    void accept(TranslationsVisitor &visitor) const;
};

// The middle level of the tree: a permission text is reached as dialogs, then permissions(), then
// photos() or storage(), then the getter.
class TranslationsDialogs {
public:
    virtual ~TranslationsDialogs() = default;

    const TranslationsDialogsExitConfirm &exitConfirm() const { return m_exitConfirm.get(); }
    // Returns another grouping section, so there is one more step before a text is reached.
    const TranslationsDialogsPermissions &permissions() const { return m_permissions.get(); }
    const TranslationsDialogsLicenseDialog &licenseDialog() const { return m_licenseDialog.get(); }

    void accept(TranslationsVisitor &visitor) const;

protected:
    // Takes factories and not finished sections, so constructing this object builds none of its
    // children. The three factory types differ, so unlike the permissions pair a mix-up here does
    // not compile.
    TranslationsDialogs(LazySection<TranslationsDialogsExitConfirm>::Factory exitConfirm,
        LazySection<TranslationsDialogsPermissions>::Factory permissions,
        LazySection<TranslationsDialogsLicenseDialog>::Factory licenseDialog)
        : m_exitConfirm(exitConfirm)
        , m_permissions(permissions)
        , m_licenseDialog(licenseDialog)
    {
    }

private:
    LazySection<TranslationsDialogsExitConfirm> m_exitConfirm;
    LazySection<TranslationsDialogsPermissions> m_permissions;
    LazySection<TranslationsDialogsLicenseDialog> m_licenseDialog;
};

class TranslationsThemes : public std::enable_shared_from_this<TranslationsThemes> {
public:
    virtual ~TranslationsThemes() = default;

    // These four are labels; description() below is the longer explanation of what following the
    // system setting does.
    virtual QString manual() const = 0;
    virtual QString system() const = 0;
    virtual QString dark() const = 0;
    virtual QString light() const = 0;
    virtual QString description() const = 0;

    void accept(TranslationsVisitor &visitor) const;
};

// What screen readers say for controls that show no text of their own. Texts with %1.. are
// filled in by the screen with QML's String.arg(), in the order the comments give.
class TranslationsAccessibility : public std::enable_shared_from_this<TranslationsAccessibility> {
public:
    virtual ~TranslationsAccessibility() = default;

    virtual QString photoTile() const = 0; // position, count, file name
    virtual QString removePhoto() const = 0; // file name
    virtual QString addPhotos() const = 0;
    virtual QString textTips() const = 0;
    virtual QString selectColor() const = 0;
    virtual QString close() const = 0;
    virtual QString galleryPage() const = 0; // position, count
    virtual QString pageScrollBar() const = 0;
    virtual QString busy() const = 0;

    // Passes the texts on with their markers still in place, so whoever reads them through a
    // visitor has to fill them in just as the screens do.
    void accept(TranslationsVisitor &visitor) const;
};
