// SPDX-License-Identifier: MIT
#include "translations_it.h"

// Spaces at either end are part of the texts: the licence sentence is assembled from pieces.
namespace {

// Supplies the Italian wording for the string tree and the constructor of the class that
// represents it. It mirrors the English tables class by class: text classes return literals or
// join them with a name or counts, and grouping classes hand factories for their children to the
// base. Because the getters are pure virtual in the interfaces, a text missing here stops the
// build instead of falling back to English. TranslationsIt at the end passes the locale and the
// five top-level factories to Translations, which is how these otherwise private classes become
// reachable.
class TranslationsHomePageIt final : public TranslationsHomePage {
public:
    QString imageDescription() const override { return QStringLiteral("Si prega di caricare le immagini."); }
    QString description() const override
    {
        // QStringLiteral turns the text into UTF-16 at compile time, so the compiler must read
        // this source as UTF-8; otherwise accented letters such as the one in "caricherà" come out
        // wrong.
        return QStringLiteral(
            "Questa app non caricherà alcuna immagine sul server, tutte le operazioni vengono completate localmente");
    }
    QString textLabel() const override { return QStringLiteral("Testo"); }
    QString textLabelDescription() const override
    {
        return QStringLiteral("Il testo verrà aggiunto all'immagine come filigrana");
    }
    QString textValidator() const override { return QStringLiteral("Inserisci il testo."); }
    QString textInput() const override
    {
        // As in the English text, xx is literal and nothing in this method replaces it.
        return QStringLiteral(
            "Questo certificato è utilizzato solo per la gestione di xx attività e non è valido per altri scopi.");
    }
    QString colorLabel() const override { return QStringLiteral("Colore"); }
    QString colorValidator() const override { return QStringLiteral("Seleziona un colore."); }
    QString opacityLabel() const override { return QStringLiteral("Opacità"); }
    QString fontLabel() const override { return QStringLiteral("Font"); }
    QString fontValidator() const override { return QStringLiteral("Seleziona un font."); }
    QString fontSizeLabel() const override { return QStringLiteral("Dimensione del font"); }
    QString textGapLabel() const override { return QStringLiteral("Spaziatura del testo"); }
    QString textGapDescription() const override
    {
        return QStringLiteral("La spaziatura tra il testo in ogni riga di testo");
    }
    QString rowGapLabel() const override { return QStringLiteral("Interlinea"); }
    QString rowGapDescription() const override { return QStringLiteral("La spaziatura tra ogni riga di testo"); }
    QString preview() const override { return QStringLiteral("Anteprima"); }
    QString save() const override { return QStringLiteral("Salva"); }
    QString savedSuccess() const override { return QStringLiteral("Salvataggio riuscito"); }
    QString savedFailure() const override { return QStringLiteral("Impossibile salvare l'immagine(i)"); }
    // The arguments have the same order and meaning as in every language, saved first and failed
    // second, because accept() in the base passes them by that order for all of them.
    QString saveInfo(int succeedNum, int failedNum) const override
    {
        // The Italian sentence opens with words and not with the number, so it needs a literal
        // before the first count. This is why the whole sentence is built per language and not
        // from shared fragments. With 3 and 1, the 3 follows "Sono state salvate " and the 1
        // follows "salvare ".
        return QStringLiteral("Sono state salvate ") + QString::number(succeedNum)
            + QStringLiteral(" l'immagine(i) e non è stato possibile salvare ") + QString::number(failedNum)
            + QStringLiteral(" l'immagine(i).");
    }
    QString settings() const override { return QStringLiteral("Impostazioni"); }
    QString languages() const override { return QStringLiteral("Lingue"); }
    QString saveAs() const override { return QStringLiteral("Salva come"); }
    QString saveAsPng() const override { return QStringLiteral("PNG (senza perdita)"); }
    QString saveAsJpeg() const override { return QStringLiteral("JPEG (più leggero)"); }
};

class TranslationsButtonsIt final : public TranslationsButtons {
public:
    QString agree() const override { return QStringLiteral("Accetto"); }
    QString cancel() const override { return QStringLiteral("Annulla"); }
    QString ignore() const override { return QStringLiteral("Ignora"); }
    QString turnOn() const override { return QStringLiteral("Accendi"); }
};

class TranslationsDialogsExitConfirmIt final : public TranslationsDialogsExitConfirm {
public:
    QString exit() const override { return QStringLiteral("Uscita"); }
    QString cancel() const override { return QStringLiteral("Annulla"); }
    QString title() const override { return QStringLiteral("Chiudi conferma"); }
    QString description() const override { return QStringLiteral("Sei sicuro di voler chiudere questa finestra?"); }
};

// Holds the album wording. It becomes the photos section only through its place in the constructor
// of TranslationsDialogsPermissionsIt.
class TranslationsDialogsPermissionsPhotosIt final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("Consenti l'accesso al tuo album"); }
    QString description(const QString &appName) const override
    {
        // The name follows the preposition "a ", so "Demo" gives "per concedere a Demo
        // l'autorizzazione". Both spaces around it belong to the literals, and the caller passes
        // the bare name.
        return QStringLiteral("Vai alle Impostazioni del tuo telefono per concedere a ") + appName
            + QStringLiteral(" l'autorizzazione a visitare il tuo album.");
    }
};

class TranslationsDialogsPermissionsStorageIt final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("Consenti l'accesso al tuo archivio"); }
    QString description(const QString &appName) const override
    {
        // Opens with a different verb from the album text, so the two descriptions are separate
        // sentences and not one pattern with a changed last word.
        return QStringLiteral("Accedi alle Impostazioni del tuo telefono per concedere a ") + appName
            + QStringLiteral(" l'autorizzazione ad accedere al tuo archivio.");
    }
};

class TranslationsDialogsPermissionsIt final : public TranslationsDialogsPermissions {
public:
    // Photos first, storage second. The compiler checks that each class derives from
    // TranslationsPermission but not which of the two it is, so the order is the only thing that
    // keeps the texts apart.
    TranslationsDialogsPermissionsIt()
        : TranslationsDialogsPermissions(&makeSection<TranslationsDialogsPermissionsPhotosIt, TranslationsPermission>,
            &makeSection<TranslationsDialogsPermissionsStorageIt, TranslationsPermission>)
    {
    }
};

// The pieces of the licence sentence keep the order used in English, since the getters are the
// same for all languages. Grammar that depends on a neighbouring piece, such as an article, has to
// be settled inside the pieces themselves.
class TranslationsDialogsLicenseDialogIt final : public TranslationsDialogsLicenseDialog {
public:
    QString licenseDialogTitle() const override { return QStringLiteral("Termini e Condizioni"); }
    QString licenseDialogContentContent(const QString &appName) const override
    {
        // The two adjacent literals are joined by the compiler into one string. The space after
        // "principio" is what separates it from "fondamentale"; without it the words would run
        // together.
        return QStringLiteral("La protezione della privacy e delle informazioni personali degli utenti è un principio "
                              "fondamentale di ")
            + appName + QStringLiteral(".");
    }
    QString licenseDialogContentTip() const override
    {
        return QStringLiteral("Di seguito è riportato l'elenco delle autorizzazioni richieste da questa APP:");
    }
    QString licenseDialogContentPrefix() const override
    {
        // Ends with the article "il " and its space, so the user agreement's name that follows
        // starts directly with the noun.
        return QStringLiteral(
            "Prima di utilizzare i servizi di questa APP, ti preghiamo di leggere attentamente e accettare il ");
    }
    QString licenseDialogContentUserAgreement() const override { return QStringLiteral("Contratto d'uso"); }
    // One letter between two spaces. Trimming it would glue the names of the two agreements to the
    // conjunction.
    QString licenseDialogContentAnd() const override { return QStringLiteral(" e "); }
    QString licenseDialogContentPrivacyAgreement() const override { return QStringLiteral("L'accordo sulla privacy"); }
    QString licenseDialogContentSuffix() const override
    {
        // Begins with a comma so it can follow the privacy agreement's name directly, and ends the
        // sentence with its own full stop.
        return QStringLiteral(", inizia a utilizzare i nostri servizi dopo aver accettato tutti i termini.");
    }
    QList<AppNameText> iosPermissions() const override
    {
        // A list with a single entry. NSPhotoLibraryUsageDescription is the iOS property-list key
        // for the photo access prompt and stays untranslated, like the Android permission names
        // below.
        return {
            [](const QString &appName) {
                return QStringLiteral("Per aggiungere una filigrana alle tue immagini, ") + appName
                    + QStringLiteral(" deve accedere alle tue foto. (NSPhotoLibraryUsageDescription)");
            },
        };
    }
    // Keeps the four entries in the English order: internet, read storage, write storage, read
    // photos. Position is all that links an entry to its counterpart in the other language, as the
    // list carries no keys.
    QList<AppNameText> androidPermissions() const override
    {
        // The lambdas receive the name when called, so one list serves any name. Called with
        // "Demo", the first entry gives "Per poter utilizzare il servizio Sentry, Demo deve avere
        // accesso a Internet." followed by the permission in brackets.
        return {
            [](const QString &appName) {
                return QStringLiteral("Per poter utilizzare il servizio Sentry, ") + appName
                    + QStringLiteral(" deve avere accesso a Internet. (android.permission.INTERNET)");
            },
            [](const QString &appName) {
                // Worded differently from the READ_MEDIA_IMAGES entry although the purpose is the
                // same; in English the two share their opening words. A change to one does not
                // carry over to the other.
                return QStringLiteral("Per filigranare le tue immagini, ") + appName
                    + QStringLiteral(
                        " deve accedere al tuo spazio di archiviazione. (android.permission.READ_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                return QStringLiteral("Per poter salvare le immagini, ") + appName
                    + QStringLiteral(
                        " deve accedere al tuo spazio di archiviazione. (android.permission.WRITE_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                return QStringLiteral("Per aggiungere una filigrana alle tue immagini, ") + appName
                    + QStringLiteral(" deve accedere alle tue foto. (android.permission.READ_MEDIA_IMAGES)");
            },
        };
    }
};

class TranslationsDialogsIt final : public TranslationsDialogs {
public:
    // The second template argument of makeSection is the interface the base expects, the first the
    // Italian class behind it. An English class in the first place would compile just as well and
    // show English texts inside the Italian tree.
    TranslationsDialogsIt()
        : TranslationsDialogs(&makeSection<TranslationsDialogsExitConfirmIt, TranslationsDialogsExitConfirm>,
            &makeSection<TranslationsDialogsPermissionsIt, TranslationsDialogsPermissions>,
            &makeSection<TranslationsDialogsLicenseDialogIt, TranslationsDialogsLicenseDialog>)
    {
    }
};

class TranslationsThemesIt final : public TranslationsThemes {
public:
    QString manual() const override { return QStringLiteral("Modalità manuale"); }
    // Translates the English label "Auto Mode" and not the key, so the word for "system" appears
    // only in the description below.
    QString system() const override { return QStringLiteral("Modalità automatica"); }
    QString dark() const override { return QStringLiteral("Modalità scura"); }
    QString light() const override { return QStringLiteral("Modalità chiara"); }
    QString description() const override
    {
        return QStringLiteral(
            "Dopo averlo attivato, la modalità scura verrà attivata o disattivata in base al sistema");
    }
};

class TranslationsAccessibilityIt final : public TranslationsAccessibility {
public:
    // The markers must stand for the same values as in English: %1 position, %2 count, %3 file
    // name. They are numbered, so a translation may move them within the sentence without a change
    // to the calling screen.
    QString photoTile() const override { return QStringLiteral("Foto %1 di %2: %3"); }
    // Takes a single value, the file name: cat.jpg gives "Rimuovi cat.jpg".
    QString removePhoto() const override { return QStringLiteral("Rimuovi %1"); }
    QString addPhotos() const override { return QStringLiteral("Aggiungi foto"); }
    QString textTips() const override { return QStringLiteral("Informazioni sul testo della filigrana"); }
    QString selectColor() const override { return QStringLiteral("Seleziona un colore"); }
    QString close() const override { return QStringLiteral("Chiudi"); }
    // The photoTile text without the file name. A %3 added here would remain visible, because only
    // position and count are filled in.
    QString galleryPage() const override { return QStringLiteral("Foto %1 di %2"); }
    QString pageScrollBar() const override { return QStringLiteral("Scorri la pagina"); }
    QString busy() const override { return QStringLiteral("Elaborazione in corso"); }
};

} // namespace

// Names the base constructor explicitly, because leaving it out would select the default one and
// with it the English tree. The locale and the factories are given separately, and nothing here
// checks that they belong to the same language. The five factories are in the same order as in the
// English constructor.
TranslationsIt::TranslationsIt()
    : Translations(AppLocale::it,
        Translations::Sections {
            &makeSection<TranslationsHomePageIt, TranslationsHomePage>,
            &makeSection<TranslationsButtonsIt, TranslationsButtons>,
            &makeSection<TranslationsDialogsIt, TranslationsDialogs>,
            &makeSection<TranslationsThemesIt, TranslationsThemes>,
            &makeSection<TranslationsAccessibilityIt, TranslationsAccessibility>,
        })
{
}
