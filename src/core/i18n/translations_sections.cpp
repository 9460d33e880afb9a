// SPDX-License-Identifier: MIT
#include "translations_sections.h"

#include "translations_visitor.h"

namespace {

// Walks each section of the string tree and reports its entries to a visitor under fixed keys.
// Plain texts are read at once and passed as strings. Texts with parameters are passed as a
// TextFunction, a list of parameter names plus a callable that takes a QVariantMap, so they are
// built later with the caller's arguments. Grouping sections report no texts but hand their
// children to visitSection. The two helpers at the top adapt texts that need only an app name to
// that form.
TextFunction appNameFunction(AppNameText text)
{
    // The name is declared in the parameter list and looked up again in the map, so the two
    // spellings must agree. The callable owns its copy of text and does not depend on the caller's
    // variable.
    return { { QStringLiteral("appName") }, [text = std::move(text)](const QVariantMap &arguments) {
                // A missing appName gives an invalid QVariant, whose toString() is empty, so the
                // text is still built, only without a name.
                return text(arguments.value(QStringLiteral("appName")).toString());
            } };
}

// Wraps each entry in turn and keeps the order, which the consent dialog's numbering relies on. An
// empty list gives an empty list.
QList<TextFunction> appNameFunctions(const QList<AppNameText> &texts)
{
    QList<TextFunction> functions;
    functions.reserve(texts.size());
    for (const AppNameText &text : texts)
        functions.append(appNameFunction(text));
    return functions;
}

} // namespace

// The keys and their order are set here alone. A new getter without a line here still compiles,
// but the visitor never hears of it.
void TranslationsHomePage::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("imageDescription"), imageDescription());
    visitor.text(QStringLiteral("description"), description());
    visitor.text(QStringLiteral("textLabel"), textLabel());
    visitor.text(QStringLiteral("textLabelDescription"), textLabelDescription());
    visitor.text(QStringLiteral("textValidator"), textValidator());
    visitor.text(QStringLiteral("textInput"), textInput());
    visitor.text(QStringLiteral("colorLabel"), colorLabel());
    visitor.text(QStringLiteral("colorValidator"), colorValidator());
    visitor.text(QStringLiteral("opacityLabel"), opacityLabel());
    visitor.text(QStringLiteral("fontLabel"), fontLabel());
    visitor.text(QStringLiteral("fontValidator"), fontValidator());
    visitor.text(QStringLiteral("fontSizeLabel"), fontSizeLabel());
    visitor.text(QStringLiteral("textGapLabel"), textGapLabel());
    visitor.text(QStringLiteral("textGapDescription"), textGapDescription());
    visitor.text(QStringLiteral("rowGapLabel"), rowGapLabel());
    visitor.text(QStringLiteral("rowGapDescription"), rowGapDescription());
    visitor.text(QStringLiteral("preview"), preview());
    visitor.text(QStringLiteral("save"), save());
    visitor.text(QStringLiteral("savedSuccess"), savedSuccess());
    visitor.text(QStringLiteral("savedFailure"), savedFailure());
    // The callable may be kept after accept() returns, so it holds a shared_ptr to the section and
    // not a bare this. shared_from_this() requires that a shared_ptr already owns the section; on
    // a stack object it throws std::bad_weak_ptr.
    visitor.function(QStringLiteral("saveInfo"),
        { { QStringLiteral("succeedNum"), QStringLiteral("failedNum") },
            [self = shared_from_this()](const QVariantMap &arguments) {
                // toInt() returns 0 for a missing or non-numeric argument, so a map with only
                // succeedNum = 3 reports 3 saved and 0 failed.
                return self->saveInfo(arguments.value(QStringLiteral("succeedNum")).toInt(),
                    arguments.value(QStringLiteral("failedNum")).toInt());
            } });
    visitor.text(QStringLiteral("settings"), settings());
    visitor.text(QStringLiteral("languages"), languages());
    visitor.text(QStringLiteral("saveAs"), saveAs());
    visitor.text(QStringLiteral("saveAsPng"), saveAsPng());
    visitor.text(QStringLiteral("saveAsJpeg"), saveAsJpeg());
}

void TranslationsButtons::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("agree"), agree());
    // Keys are relative to their section: "cancel" also occurs in the exit confirmation, and only
    // the enclosing section tells them apart.
    visitor.text(QStringLiteral("cancel"), cancel());
    visitor.text(QStringLiteral("ignore"), ignore());
    visitor.text(QStringLiteral("turnOn"), turnOn());
}

void TranslationsDialogsExitConfirm::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("exit"), exit());
    visitor.text(QStringLiteral("cancel"), cancel());
    visitor.text(QStringLiteral("title"), title());
    visitor.text(QStringLiteral("description"), description());
}

void TranslationsPermission::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("title"), title());
    // The inner lambda fits description() to the AppNameText form and keeps the section alive;
    // appNameFunction then adds the lookup in the argument map.
    visitor.function(QStringLiteral("description"),
        appNameFunction([self = shared_from_this()](const QString &appName) { return self->description(appName); }));
}

void TranslationsDialogsPermissions::accept(TranslationsVisitor &visitor) const
{
    // Going through photos() asks the LazySection for its section, so a walk over the tree reaches
    // every child, including those no screen has used yet.
    visitSection(visitor, QStringLiteral("photos"), photos());
    visitSection(visitor, QStringLiteral("storage"), storage());
}

void TranslationsDialogsLicenseDialog::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("licenseDialogTitle"), licenseDialogTitle());
    visitor.function(QStringLiteral("licenseDialogContentContent"),
        appNameFunction([self = shared_from_this()](
                            const QString &appName) { return self->licenseDialogContentContent(appName); }));
    visitor.text(QStringLiteral("licenseDialogContentTip"), licenseDialogContentTip());
    visitor.text(QStringLiteral("licenseDialogContentPrefix"), licenseDialogContentPrefix());
    visitor.text(QStringLiteral("licenseDialogContentUserAgreement"), licenseDialogContentUserAgreement());
    visitor.text(QStringLiteral("licenseDialogContentAnd"), licenseDialogContentAnd());
    visitor.text(QStringLiteral("licenseDialogContentPrivacyAgreement"), licenseDialogContentPrivacyAgreement());
    visitor.text(QStringLiteral("licenseDialogContentSuffix"), licenseDialogContentSuffix());
    // The list is fetched now, but its texts are built only when an entry is called. The entries
    // capture no section, so unlike the function above they need no shared_ptr.
    visitor.functionList(QStringLiteral("iosPermissions"), appNameFunctions(iosPermissions()));
    visitor.functionList(QStringLiteral("androidPermissions"), appNameFunctions(androidPermissions()));
}

void TranslationsDialogs::accept(TranslationsVisitor &visitor) const
{
    visitSection(visitor, QStringLiteral("exitConfirm"), exitConfirm());
    visitSection(visitor, QStringLiteral("permissions"), permissions());
    visitSection(visitor, QStringLiteral("licenseDialog"), licenseDialog());
}

void TranslationsThemes::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("manual"), manual());
    visitor.text(QStringLiteral("system"), system());
    visitor.text(QStringLiteral("dark"), dark());
    visitor.text(QStringLiteral("light"), light());
    visitor.text(QStringLiteral("description"), description());
}

// The markers in photoTile, removePhoto and galleryPage are passed on unfilled, as plain text and
// not as functions with named parameters.
void TranslationsAccessibility::accept(TranslationsVisitor &visitor) const
{
    visitor.text(QStringLiteral("photoTile"), photoTile());
    visitor.text(QStringLiteral("removePhoto"), removePhoto());
    visitor.text(QStringLiteral("addPhotos"), addPhotos());
    visitor.text(QStringLiteral("textTips"), textTips());
    visitor.text(QStringLiteral("selectColor"), selectColor());
    visitor.text(QStringLiteral("close"), close());
    visitor.text(QStringLiteral("galleryPage"), galleryPage());
    visitor.text(QStringLiteral("pageScrollBar"), pageScrollBar());
    visitor.text(QStringLiteral("busy"), busy());
}
