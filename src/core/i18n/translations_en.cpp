// SPDX-License-Identifier: MIT
#include "translations.h"

// The English texts, the base language of the tables. Spaces at either end are part of the
// texts: the licence sentence is assembled from pieces.
namespace {

// Supplies the English wording for the string tree and the constructor that ties it together. The
// classes that carry texts keep no state: a getter returns a literal, or joins literals with the
// app name or counts its caller passes in. The two grouping classes, for permissions and for
// dialogs, carry no texts and only tell their base which factory makes each child section. The
// Translations constructor at the end does the same for the five top-level sections, so a lookup
// runs from the tree through a section to one getter.
class TranslationsHomePageEn final : public TranslationsHomePage {
public:
    QString imageDescription() const override { return QStringLiteral("Please upload pictures."); }
    QString description() const override
    {
        return QStringLiteral(
            "This app will not upload any pictures to the server, all operations are completed locally");
    }
    QString textLabel() const override { return QStringLiteral("Text"); }
    QString textLabelDescription() const override
    {
        return QStringLiteral("Text will be added to the image as a watermark");
    }
    QString textValidator() const override { return QStringLiteral("Please enter text."); }
    QString textInput() const override
    {
        // The xx is ordinary text: the method takes no argument and replaces nothing.
        return QStringLiteral(
            "This certificate is only used for handling xx business, and is invalid for other purposes.");
    }
    QString colorLabel() const override { return QStringLiteral("Color"); }
    QString colorValidator() const override { return QStringLiteral("Please select a color."); }
    QString opacityLabel() const override { return QStringLiteral("Opacity"); }
    QString fontLabel() const override { return QStringLiteral("Font"); }
    QString fontValidator() const override { return QStringLiteral("Please select a font."); }
    QString fontSizeLabel() const override { return QStringLiteral("Font size"); }
    QString textGapLabel() const override { return QStringLiteral("Text spacing"); }
    QString textGapDescription() const override
    {
        return QStringLiteral("The spacing between text in each line of text");
    }
    QString rowGapLabel() const override { return QStringLiteral("Line spacing"); }
    QString rowGapDescription() const override { return QStringLiteral("The spacing between each line of text"); }
    QString preview() const override { return QStringLiteral("Preview"); }
    QString save() const override { return QStringLiteral("Save"); }
    QString savedSuccess() const override { return QStringLiteral("Saved successfully"); }
    QString savedFailure() const override { return QStringLiteral("Failed to save image(s)"); }
    // Returns a finished sentence with the counts already in it, unlike the accessibility texts,
    // which leave %1 markers for the screen to fill. Zero counts are written out too: saveInfo(3,
    // 0) gives "3 image(s) saved, 0 image(s) failed to save". The "(s)" covers one and many, so
    // there is no branch on the number.
    QString saveInfo(int succeedNum, int failedNum) const override
    {
        // QString::number writes bare digits without grouping, so 1200 stays 1200 in any locale.
        // The spaces and the comma around the numbers come from the literals.
        return QString::number(succeedNum) + QStringLiteral(" image(s) saved, ") + QString::number(failedNum)
            + QStringLiteral(" image(s) failed to save");
    }
    QString settings() const override { return QStringLiteral("Settings"); }
    QString languages() const override { return QStringLiteral("Languages"); }
    QString saveAs() const override { return QStringLiteral("Save as"); }
    QString saveAsPng() const override { return QStringLiteral("PNG (lossless)"); }
    QString saveAsJpeg() const override { return QStringLiteral("JPEG (smaller)"); }
};

class TranslationsButtonsEn final : public TranslationsButtons {
public:
    QString agree() const override { return QStringLiteral("Agree"); }
    QString cancel() const override { return QStringLiteral("Cancel"); }
    QString ignore() const override { return QStringLiteral("Ignore"); }
    QString turnOn() const override { return QStringLiteral("Turn On"); }
};

class TranslationsDialogsExitConfirmEn final : public TranslationsDialogsExitConfirm {
public:
    QString exit() const override { return QStringLiteral("Exit"); }
    QString cancel() const override { return QStringLiteral("Cancel"); }
    QString title() const override { return QStringLiteral("Close confirmation"); }
    QString description() const override { return QStringLiteral("Are you sure you want to close this window?"); }
};

// Implements the same interface as the storage class below and differs only in wording, so the
// type system cannot tell the two apart once they are seen as TranslationsPermission.
class TranslationsDialogsPermissionsPhotosEn final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("Allow access to your album"); }
    QString description(const QString &appName) const override
    {
        // The literals bring the spaces around the name: "Demo" gives "grant Demo the permission".
        // An empty name would leave two spaces in a row.
        return QStringLiteral("Please go to your phone Settings to grant ") + appName
            + QStringLiteral(" the permission to visit your album.");
    }
};

class TranslationsDialogsPermissionsStorageEn final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("Allow access to your storage"); }
    QString description(const QString &appName) const override
    {
        return QStringLiteral("Please go to your phone Settings to grant ") + appName
            + QStringLiteral(" the permission to visit your storage.");
    }
};

class TranslationsDialogsPermissionsEn final : public TranslationsDialogsPermissions {
public:
    // The base has no default constructor, so the factories must be named here. Both have the same
    // type, because both make a TranslationsPermission: photos comes first and storage second, and
    // swapping them would still compile but show each text under the other key.
    TranslationsDialogsPermissionsEn()
        : TranslationsDialogsPermissions(&makeSection<TranslationsDialogsPermissionsPhotosEn, TranslationsPermission>,
            &makeSection<TranslationsDialogsPermissionsStorageEn, TranslationsPermission>)
    {
    }
};

// Five of these getters are pieces of one sentence. Joined as prefix, user agreement, and, privacy
// agreement, suffix they read "... agree to the User Agreement and Privacy Agreement, start using
// our services ...". Changing one piece means reading the whole again.
class TranslationsDialogsLicenseDialogEn final : public TranslationsDialogsLicenseDialog {
public:
    QString licenseDialogTitle() const override { return QStringLiteral("Terms and Conditions"); }
    QString licenseDialogContentContent(const QString &appName) const override
    {
        // The closing full stop is a literal of its own because the name is the last word: "Demo"
        // ends the sentence as "principle of Demo."
        return QStringLiteral("Protecting user's privacy and personal information is a fundamental principle of ")
            + appName + QStringLiteral(".");
    }
    QString licenseDialogContentTip() const override
    {
        return QStringLiteral("Below is a list of permissions required by this APP:");
    }
    QString licenseDialogContentPrefix() const override
    {
        return QStringLiteral("Before you use this APP's services, please carefully read and agree to the ");
    }
    QString licenseDialogContentUserAgreement() const override { return QStringLiteral("User Agreement"); }
    // Needs a space on both sides, since neither agreement name has one at its ends.
    QString licenseDialogContentAnd() const override { return QStringLiteral(" and "); }
    QString licenseDialogContentPrivacyAgreement() const override { return QStringLiteral("Privacy Agreement"); }
    QString licenseDialogContentSuffix() const override
    {
        // Starts with the comma and no space, so that it sits directly against the privacy
        // agreement's name.
        return QStringLiteral(", start using our services after you agree and accept all terms.");
    }
    QList<AppNameText> iosPermissions() const override
    {
        // Each lambda becomes one AppNameText and captures nothing, so the list stays usable after
        // this section object is gone. The text is put together only when an entry is called with
        // a name.
        return {
            [](const QString &appName) {
                return QStringLiteral("In order to add watermarks to your images, ") + appName
                    + QStringLiteral(" needs access to your Photos. (NSPhotoLibraryUsageDescription)");
            },
        };
    }
    // Four entries: internet, read storage, write storage, read photos. The order shows in the
    // dialog's numbering, and the Italian list follows the same order, so an entry added or moved
    // here has to be added or moved there too.
    QList<AppNameText> androidPermissions() const override
    {
        return {
            [](const QString &appName) {
                return QStringLiteral("In order to use the Sentry Service, ") + appName
                    + QStringLiteral(" needs access to your Internet. (android.permission.INTERNET)");
            },
            [](const QString &appName) {
                return QStringLiteral("In order to add watermarks to your images, ") + appName
                    + QStringLiteral(" needs access to your Storage. (android.permission.READ_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                // Differs from the entry above in its purpose, saving instead of reading, and in
                // the permission named at the end; the middle part about Storage is the same.
                return QStringLiteral("In order to save images, ") + appName
                    + QStringLiteral(" needs access to your Storage. (android.permission.WRITE_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                // Shares its opening words with the READ_EXTERNAL_STORAGE entry but asks for
                // Photos. Newer Android releases use this permission for reading images in place
                // of the general storage one.
                return QStringLiteral("In order to add watermarks to your images, ") + appName
                    + QStringLiteral(" needs access to your Photos. (android.permission.READ_MEDIA_IMAGES)");
            },
        };
    }
};

class TranslationsDialogsEn final : public TranslationsDialogs {
public:
    // Passes on the addresses of three factories without calling them, so no child section is
    // built on this line. The permissions entry names a grouping class, which in turn brings its
    // own two factories.
    TranslationsDialogsEn()
        : TranslationsDialogs(&makeSection<TranslationsDialogsExitConfirmEn, TranslationsDialogsExitConfirm>,
            &makeSection<TranslationsDialogsPermissionsEn, TranslationsDialogsPermissions>,
            &makeSection<TranslationsDialogsLicenseDialogEn, TranslationsDialogsLicenseDialog>)
    {
    }
};

class TranslationsThemesEn final : public TranslationsThemes {
public:
    QString manual() const override { return QStringLiteral("Manual Mode"); }
    // The label says "Auto" although the key is "system"; code should go by the key, as the
    // wording is free to change per language.
    QString system() const override { return QStringLiteral("Auto Mode"); }
    QString dark() const override { return QStringLiteral("Dark Mode"); }
    QString light() const override { return QStringLiteral("Light Mode"); }
    QString description() const override
    {
        return QStringLiteral("After turning it on, the dark mode will be turned on or off according to the system");
    }
};

class TranslationsAccessibilityEn final : public TranslationsAccessibility {
public:
    // With position 2, count 5 and cat.jpg this becomes "Photo 2 of 5: cat.jpg". String.arg()
    // replaces the lowest marker left, so the name goes in last and a percent sign inside it is
    // not taken for a marker.
    QString photoTile() const override { return QStringLiteral("Photo %1 of %2: %3"); }
    QString removePhoto() const override { return QStringLiteral("Remove %1"); }
    QString addPhotos() const override { return QStringLiteral("Add photos"); }
    QString textTips() const override { return QStringLiteral("About the watermark text"); }
    QString selectColor() const override { return QStringLiteral("Select a color"); }
    QString close() const override { return QStringLiteral("Close"); }
    QString galleryPage() const override { return QStringLiteral("Photo %1 of %2"); }
    QString pageScrollBar() const override { return QStringLiteral("Scroll the page"); }
    QString busy() const override { return QStringLiteral("Working"); }
};

} // namespace

// The default constructor builds the English tree by delegating to the constructor that takes a
// locale and a set of factories. A language class that forgets to name that constructor in its
// initialiser list would therefore silently get English. The factories are matched by position, so
// their order must follow that of Translations::Sections.
Translations::Translations()
    : Translations(AppLocale::en,
        Translations::Sections {
            &makeSection<TranslationsHomePageEn, TranslationsHomePage>,
            &makeSection<TranslationsButtonsEn, TranslationsButtons>,
            &makeSection<TranslationsDialogsEn, TranslationsDialogs>,
            &makeSection<TranslationsThemesEn, TranslationsThemes>,
            &makeSection<TranslationsAccessibilityEn, TranslationsAccessibility>,
        })
{
}
