/*
 * Supplies the wording of the parental PIN dialog and of its errors in nine languages.
 * parentalPinTexts fills one set of texts for the dialog's mode, using small helpers for the
 * labels that modes share and for the unlock text that may name a target; parentalPinErrorText
 * turns an error value into a sentence. Nothing is kept between calls: each one reads the
 * localizations it is given, so texts already handed out stay in their language until the caller
 * asks again.
 */
#include "presentation/dialogs/parental/parental_pin_texts.h"

#include "core/text/bidi_isolate.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

// Shared by the unlock and verifyToDisable modes, whose descriptions ask for a single PIN. The
// change mode has its own wording, so an edit here does not reach it.
QString pinCodeLabel(const AppLocalizations &l10n) {
    // English comes first, then the translations as designated initialisers. C++ requires these to
    // follow the order in which the struct declares its members, so each entry keeps the order fr,
    // es, de, tr, it, nl, pt, ar. Inside the braces `.tr` is the Turkish text, while the `tr`
    // outside is the function being called.
    return tr(l10n, u"PIN Code"_s,
              {.fr = u"Code PIN"_s,
               .es = u"Código PIN"_s,
               .de = u"PIN-Code"_s,
               .tr = u"PIN Kodu"_s,
               .it = u"Codice PIN"_s,
               .nl = u"Pincode"_s,
               .pt = u"Código PIN"_s,
               .ar = u"رمز PIN"_s});
}

// The digit range is written into the text and not taken from a constant. It appears here, in the
// setup and change descriptions and in the invalidFormat error, each in nine languages, so a new
// range means editing 36 strings as well as whatever checks the PIN.
QString newPinLabel(const AppLocalizations &l10n) {
    return tr(l10n, u"New PIN (4–8 digits)"_s,
              {.fr = u"Nouveau PIN (4 à 8 chiffres)"_s,
               .es = u"Nuevo PIN (4–8 dígitos)"_s,
               .de = u"Neue PIN (4–8 Ziffern)"_s,
               .tr = u"Yeni PIN (4–8 hane)"_s,
               .it = u"Nuovo PIN (4–8 cifre)"_s,
               .nl = u"Nieuwe pincode (4–8 cijfers)"_s,
               .pt = u"Novo PIN (4–8 dígitos)"_s,
               .ar = u"رمز PIN الجديد (4–8 أرقام)"_s});
}

QString confirmPinLabel(const AppLocalizations &l10n) {
    // The word for the PIN cannot be dropped into one common pattern: Turkish adds a suffix after
    // an apostrophe, as in PIN’i, Dutch writes Pincode, and Arabic puts a noun before it. That is
    // why whole phrases are translated.
    return tr(l10n, u"Confirm PIN"_s,
              {.fr = u"Confirmer le PIN"_s,
               .es = u"Confirmar PIN"_s,
               .de = u"PIN bestätigen"_s,
               .tr = u"PIN’i Onayla"_s,
               .it = u"Conferma PIN"_s,
               .nl = u"Pincode bevestigen"_s,
               .pt = u"Confirmar PIN"_s,
               .ar = u"تأكيد رمز PIN"_s});
}

// Chooses between two wordings. Without a name the text speaks of restricted categories in general
// and of the session; with a name it speaks of that target alone and leaves the session out. Only
// absence is tested, so a name that is present but empty still takes the second wording, with
// nothing between the quotation marks.
QString unlockDescription(const AppLocalizations &l10n, const std::optional<QString> &targetName) {
    if (!targetName)
        return tr(
            l10n, u"Enter your parental PIN code to unlock restricted categories for this session."_s,
            {.fr =
                 u"Saisissez votre code PIN parental pour déverrouiller les catégories restreintes pendant cette session."_s,
             .es =
                 u"Introduzca su código PIN parental para desbloquear las categorías restringidas durante esta sesión."_s,
             .de = u"Geben Sie Ihren Jugendschutz-PIN ein, um gesperrte Kategorien für diese Sitzung freizugeben."_s,
             .tr = u"Bu oturum için kısıtlı kategorilerin kilidini açmak üzere ebeveyn PIN kodunuzu girin."_s,
             .it =
                 u"Inserisci il PIN del controllo genitori per sbloccare le categorie riservate in questa sessione."_s,
             .nl = u"Voer je ouderlijk-toezicht-pincode in om beperkte categorieën voor deze sessie te ontgrendelen."_s,
             .pt = u"Digite seu PIN de controle parental para desbloquear as categorias restritas nesta sessão."_s,
             .ar = u"أدخل رمز PIN للرقابة الأبوية لفتح الفئات المقيّدة خلال هذه الجلسة."_s});
    // The name can run against the direction of the sentence, such as a Latin name in the Arabic
    // text. It is isolated once here, before the joins, so that all nine sentences use the same
    // prepared form and the quotation marks and full stop around it keep their places.
    const QString name = text::isolateBidi(*targetName);
    // Quotation marks and word order belong to each language: for the name Kids the English
    // sentence ends with "Kids", while the Turkish one starts with “Kids”. A single prefix and
    // suffix would therefore not do. The parts are joined with +, so nothing inside the name is
    // read as a placeholder. All nine strings are built before tr is called, whichever one it
    // returns.
    return tr(l10n, u"Enter your PIN to unlock \""_s + name + u"\"."_s,
              {.fr = u"Saisissez votre PIN pour déverrouiller « "_s + name + u" »."_s,
               .es = u"Introduzca su PIN para desbloquear «"_s + name + u"»."_s,
               .de = u"Geben Sie Ihre PIN ein, um „"_s + name + u"“ zu entsperren."_s,
               .tr = u"“"_s + name + u"” kilidini açmak için PIN’inizi girin."_s,
               .it = u"Inserisci il PIN per sbloccare «"_s + name + u"»."_s,
               .nl = u"Voer je pincode in om ‘"_s + name + u"’ te ontgrendelen."_s,
               .pt = u"Digite seu PIN para desbloquear “"_s + name + u"”."_s,
               .ar = u"أدخل رمز PIN لفتح «"_s + name + u"»."_s});
}

} // namespace

// The mode decides the title, description, button and current PIN label. `targetName` matters only
// for unlock; the other modes ignore it.
ParentalPinTexts parentalPinTexts(const AppLocalizations &l10n, ParentalPinDialogMode mode,
                                  const std::optional<QString> &targetName) {
    ParentalPinTexts texts;
    // These two labels are filled for every mode, including unlock and verifyToDisable, whose
    // descriptions ask for no new PIN. A filled label therefore does not tell whether the mode
    // uses that field.
    texts.newLabel = newPinLabel(l10n);
    texts.confirmLabel = confirmPinLabel(l10n);
    // There is no default case, so compilers that check enum switches can warn when a new mode is
    // added without texts. A value that matches no case would come back with only the two labels
    // above set.
    switch (mode) {
    case ParentalPinDialogMode::unlock:
        texts.title = tr(l10n, u"Parental Control Lock"_s,
                         {.fr = u"Verrouillage parental"_s,
                          .es = u"Bloqueo parental"_s,
                          .de = u"Jugendschutzsperre"_s,
                          .tr = u"Ebeveyn Denetimi Kilidi"_s,
                          .it = u"Blocco controllo genitori"_s,
                          .nl = u"Ouderlijk toezicht-vergrendeling"_s,
                          .pt = u"Bloqueio do controle parental"_s,
                          .ar = u"قفل الرقابة الأبوية"_s});
        // The name is shown in the description only; the title stays the same for each target.
        texts.description = unlockDescription(l10n, targetName);
        texts.currentLabel = pinCodeLabel(l10n);
        texts.submit = tr(l10n, u"Unlock"_s,
                          {.fr = u"Déverrouiller"_s,
                           .es = u"Desbloquear"_s,
                           .de = u"Entsperren"_s,
                           .tr = u"Kilidi Aç"_s,
                           .it = u"Sblocca"_s,
                           .nl = u"Ontgrendelen"_s,
                           .pt = u"Desbloquear"_s,
                           .ar = u"فتح القفل"_s});
        break;
    // currentLabel is not assigned in this mode and keeps the struct's default, because a first
    // PIN has no earlier one to check.
    case ParentalPinDialogMode::setup:
        texts.title = tr(l10n, u"Set Parental Control PIN"_s,
                         {.fr = u"Définir le PIN parental"_s,
                          .es = u"Establecer PIN parental"_s,
                          .de = u"Jugendschutz-PIN festlegen"_s,
                          .tr = u"Ebeveyn Denetimi PIN’i Belirle"_s,
                          .it = u"Imposta PIN controllo genitori"_s,
                          .nl = u"Pincode ouderlijk toezicht instellen"_s,
                          .pt = u"Definir PIN do controle parental"_s,
                          .ar = u"تعيين رمز PIN للرقابة الأبوية"_s});
        // The age mark follows the language: Spanish, Portuguese and Arabic write +18, the others
        // 18+. A search for one form finds only some of the translations.
        texts.description = tr(
            l10n, u"Create a 4 to 8 digit numeric PIN to protect locked categories and 18+ content."_s,
            {.fr =
                 u"Créez un PIN numérique de 4 à 8 chiffres pour protéger les catégories verrouillées et le contenu 18+."_s,
             .es =
                 u"Cree un PIN numérico de 4 a 8 dígitos para proteger las categorías bloqueadas y el contenido +18."_s,
             .de = u"Erstellen Sie eine 4- bis 8-stellige PIN, um gesperrte Kategorien und 18+-Inhalte zu schützen."_s,
             .tr = u"Kilitli kategorileri ve 18+ içeriği korumak için 4 ila 8 haneli sayısal bir PIN oluşturun."_s,
             .it = u"Crea un PIN numerico da 4 a 8 cifre per proteggere le categorie bloccate e i contenuti 18+."_s,
             .nl =
                 u"Maak een numerieke pincode van 4 tot 8 cijfers om vergrendelde categorieën en 18+-inhoud te beschermen."_s,
             .pt = u"Crie um PIN numérico de 4 a 8 dígitos para proteger categorias bloqueadas e conteúdo +18."_s,
             .ar = u"أنشئ رمز PIN رقمياً من 4 إلى 8 أرقام لحماية الفئات المقفلة ومحتوى +18."_s});
        texts.submit = tr(l10n, u"Enable PIN Lock"_s,
                          {.fr = u"Activer le verrou PIN"_s,
                           .es = u"Activar bloqueo con PIN"_s,
                           .de = u"PIN-Sperre aktivieren"_s,
                           .tr = u"PIN Kilidini Etkinleştir"_s,
                           .it = u"Attiva blocco PIN"_s,
                           .nl = u"Pincodevergrendeling inschakelen"_s,
                           .pt = u"Ativar bloqueio por PIN"_s,
                           .ar = u"تفعيل القفل برمز PIN"_s});
        break;
    // The one mode whose description asks for both the existing PIN and a new one, so all three
    // labels have a part in it.
    case ParentalPinDialogMode::change:
        texts.title = tr(l10n, u"Change Parental PIN"_s,
                         {.fr = u"Modifier le PIN parental"_s,
                          .es = u"Cambiar PIN parental"_s,
                          .de = u"Jugendschutz-PIN ändern"_s,
                          .tr = u"Ebeveyn PIN’ini Değiştir"_s,
                          .it = u"Cambia PIN controllo genitori"_s,
                          .nl = u"Pincode ouderlijk toezicht wijzigen"_s,
                          .pt = u"Alterar PIN parental"_s,
                          .ar = u"تغيير رمز PIN للرقابة الأبوية"_s});
        // The form of address is the same throughout these texts: formal in French, Spanish,
        // German and Turkish, informal in Italian and Dutch. A new string should follow it, or the
        // dialog changes its tone between modes.
        texts.description =
            tr(l10n, u"Verify your current PIN and enter a new 4 to 8 digit PIN."_s,
               {.fr = u"Vérifiez votre PIN actuel et saisissez un nouveau PIN de 4 à 8 chiffres."_s,
                .es = u"Verifique su PIN actual e introduzca un nuevo PIN de 4 a 8 dígitos."_s,
                .de = u"Bestätigen Sie Ihre aktuelle PIN und geben Sie eine neue 4- bis 8-stellige PIN ein."_s,
                .tr = u"Mevcut PIN’inizi doğrulayın ve 4 ila 8 haneli yeni bir PIN girin."_s,
                .it = u"Verifica il PIN attuale e inserisci un nuovo PIN da 4 a 8 cifre."_s,
                .nl = u"Bevestig je huidige pincode en voer een nieuwe pincode van 4 tot 8 cijfers in."_s,
                .pt = u"Confirme seu PIN atual e digite um novo PIN de 4 a 8 dígitos."_s,
                .ar = u"تحقّق من رمز PIN الحالي وأدخل رمزاً جديداً من 4 إلى 8 أرقام."_s});
        // Worded apart from pinCodeLabel because it stands with "New PIN (4–8 digits)" and
        // "Confirm PIN" here; a plain "PIN Code" would not say which of the PINs is meant.
        texts.currentLabel = tr(l10n, u"Current PIN"_s,
                                {.fr = u"PIN actuel"_s,
                                 .es = u"PIN actual"_s,
                                 .de = u"Aktuelle PIN"_s,
                                 .tr = u"Mevcut PIN"_s,
                                 .it = u"PIN attuale"_s,
                                 .nl = u"Huidige pincode"_s,
                                 .pt = u"PIN atual"_s,
                                 .ar = u"رمز PIN الحالي"_s});
        texts.submit = tr(l10n, u"Save New PIN"_s,
                          {.fr = u"Enregistrer le nouveau PIN"_s,
                           .es = u"Guardar nuevo PIN"_s,
                           .de = u"Neue PIN speichern"_s,
                           .tr = u"Yeni PIN’i Kaydet"_s,
                           .it = u"Salva nuovo PIN"_s,
                           .nl = u"Nieuwe pincode opslaan"_s,
                           .pt = u"Salvar novo PIN"_s,
                           .ar = u"حفظ رمز PIN الجديد"_s});
        break;
    // Asks for the PIN in force, as unlock does, but its title, description and button say that
    // the controls will be turned off, not that categories open for a session.
    case ParentalPinDialogMode::verifyToDisable:
        texts.title = tr(l10n, u"Disable Parental Controls"_s,
                         {.fr = u"Désactiver le contrôle parental"_s,
                          .es = u"Desactivar control parental"_s,
                          .de = u"Jugendschutz deaktivieren"_s,
                          .tr = u"Ebeveyn Denetimini Kapat"_s,
                          .it = u"Disattiva controllo genitori"_s,
                          .nl = u"Ouderlijk toezicht uitschakelen"_s,
                          .pt = u"Desativar controle parental"_s,
                          .ar = u"تعطيل الرقابة الأبوية"_s});
        texts.description = tr(l10n, u"Enter your current PIN code to turn off Parental Controls."_s,
                               {.fr = u"Saisissez votre code PIN actuel pour désactiver le contrôle parental."_s,
                                .es = u"Introduzca su código PIN actual para desactivar el control parental."_s,
                                .de = u"Geben Sie Ihre aktuelle PIN ein, um den Jugendschutz auszuschalten."_s,
                                .tr = u"Ebeveyn Denetimini kapatmak için mevcut PIN kodunuzu girin."_s,
                                .it = u"Inserisci il PIN attuale per disattivare il controllo genitori."_s,
                                .nl = u"Voer je huidige pincode in om ouderlijk toezicht uit te schakelen."_s,
                                .pt = u"Digite seu PIN atual para desativar o controle parental."_s,
                                .ar = u"أدخل رمز PIN الحالي لإيقاف الرقابة الأبوية."_s});
        // The shared label is enough, since no new PIN has to be told apart from this one and the
        // description already says that the current PIN is wanted.
        texts.currentLabel = pinCodeLabel(l10n);
        texts.submit = tr(l10n, u"Disable"_s,
                          {.fr = u"Désactiver"_s,
                           .es = u"Desactivar"_s,
                           .de = u"Deaktivieren"_s,
                           .tr = u"Devre Dışı Bırak"_s,
                           .it = u"Disattiva"_s,
                           .nl = u"Uitschakelen"_s,
                           .pt = u"Desativar"_s,
                           .ar = u"تعطيل"_s});
        break;
    }
    return texts;
}

// The mode is not a parameter, so the difference between the forms has to be in the error value
// itself: the caller picks currentIncorrect over incorrectPin, or newMismatch over mismatch, to
// get the more exact sentence.
QString parentalPinErrorText(const AppLocalizations &l10n, ParentalPinError error) {
    switch (error) {
    case ParentalPinError::incorrectPin:
        return tr(l10n, u"Incorrect PIN code. Please try again."_s,
                  {.fr = u"Code PIN incorrect. Veuillez réessayer."_s,
                   .es = u"Código PIN incorrecto. Inténtelo de nuevo."_s,
                   .de = u"Falsche PIN. Bitte versuchen Sie es erneut."_s,
                   .tr = u"PIN kodu yanlış. Lütfen tekrar deneyin."_s,
                   .it = u"Codice PIN errato. Riprova."_s,
                   .nl = u"Onjuiste pincode. Probeer het opnieuw."_s,
                   .pt = u"Código PIN incorreto. Tente novamente."_s,
                   .ar = u"رمز PIN غير صحيح. يُرجى المحاولة مرة أخرى."_s});
    // The sample 1234 has four digits, the shortest length the sentence allows, and is repeated in
    // each translation. If the lower limit rises, the sample has to grow with it.
    case ParentalPinError::invalidFormat:
        return tr(l10n, u"Enter a 4 to 8 digit numeric PIN (e.g., 1234)."_s,
                  {.fr = u"Saisissez un PIN numérique de 4 à 8 chiffres (ex. 1234)."_s,
                   .es = u"Introduzca un PIN numérico de 4 a 8 dígitos (p. ej., 1234)."_s,
                   .de = u"Geben Sie eine 4- bis 8-stellige numerische PIN ein (z. B. 1234)."_s,
                   .tr = u"4 ila 8 haneli sayısal bir PIN girin (ör. 1234)."_s,
                   .it = u"Inserisci un PIN numerico da 4 a 8 cifre (es. 1234)."_s,
                   .nl = u"Voer een numerieke pincode van 4 tot 8 cijfers in (bijv. 1234)."_s,
                   .pt = u"Digite um PIN numérico de 4 a 8 dígitos (ex.: 1234)."_s,
                   .ar = u"أدخل رمز PIN رقمياً من 4 إلى 8 أرقام (مثل 1234)."_s});
    case ParentalPinError::mismatch:
        return tr(l10n, u"PIN codes do not match."_s,
                  {.fr = u"Les codes PIN ne correspondent pas."_s,
                   .es = u"Los códigos PIN no coinciden."_s,
                   .de = u"Die PINs stimmen nicht überein."_s,
                   .tr = u"PIN kodları eşleşmiyor."_s,
                   .it = u"I codici PIN non corrispondono."_s,
                   .nl = u"De pincodes komen niet overeen."_s,
                   .pt = u"Os códigos PIN não coincidem."_s,
                   .ar = u"رمزا PIN غير متطابقين."_s});
    // Says which PIN is wrong, for a form that holds a new PIN beside the current one. Unlike
    // incorrectPin, it does not ask the user to try again.
    case ParentalPinError::currentIncorrect:
        return tr(l10n, u"Current PIN code is incorrect."_s,
                  {.fr = u"Le code PIN actuel est incorrect."_s,
                   .es = u"El código PIN actual es incorrecto."_s,
                   .de = u"Die aktuelle PIN ist falsch."_s,
                   .tr = u"Mevcut PIN kodu yanlış."_s,
                   .it = u"Il PIN attuale non è corretto."_s,
                   .nl = u"De huidige pincode is onjuist."_s,
                   .pt = u"O PIN atual está incorreto."_s,
                   .ar = u"رمز PIN الحالي غير صحيح."_s});
    // Adds "new" to the mismatch wording, so that in a form with three PIN fields the current one
    // is not taken for part of the mismatch.
    case ParentalPinError::newMismatch:
        return tr(l10n, u"New PIN codes do not match."_s,
                  {.fr = u"Les nouveaux codes PIN ne correspondent pas."_s,
                   .es = u"Los nuevos códigos PIN no coinciden."_s,
                   .de = u"Die neuen PINs stimmen nicht überein."_s,
                   .tr = u"Yeni PIN kodları eşleşmiyor."_s,
                   .it = u"I nuovi codici PIN non corrispondono."_s,
                   .nl = u"De nieuwe pincodes komen niet overeen."_s,
                   .pt = u"Os novos códigos PIN não coincidem."_s,
                   .ar = u"رمزا PIN الجديدان غير متطابقين."_s});
    }
    // Reached only by a value outside the enumerators above, and gives a null QString, for which
    // isEmpty() is true. Without it such a value would run off the end of the function, which is
    // undefined behaviour. Standing after the switch instead of in a default case, it leaves the
    // compiler free to warn about an error that has no sentence.
    return {};
}

} // namespace nimbral
