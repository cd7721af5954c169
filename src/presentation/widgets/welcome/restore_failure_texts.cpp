#include "presentation/widgets/welcome/restore_failure_texts.h"

#include "l10n/nimbral_localization_build_context.h"

namespace nimbral::RestoreFailureTexts {

QString title(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Your saved library could not be opened"),
              {.fr = QStringLiteral("Impossible d'ouvrir votre bibliothèque enregistrée"),
               .es = QStringLiteral("No se pudo abrir tu biblioteca guardada"),
               .de = QStringLiteral("Ihre gespeicherte Bibliothek konnte nicht geöffnet werden"),
               .tr = QStringLiteral("Kayıtlı kütüphaneniz açılamadı"),
               .it = QStringLiteral("Impossibile aprire la libreria salvata"),
               .nl = QStringLiteral("Je opgeslagen bibliotheek kon niet worden geopend"),
               .pt = QStringLiteral("Não foi possível abrir a sua biblioteca guardada"),
               .ar = QStringLiteral("تعذّر فتح مكتبتك المحفوظة")});
}

QString subtitle(const AppLocalizations &l10n) {
    return tr(
        l10n,
        QStringLiteral("The files are still on this device but cannot be read. Fix the cause below, then "
                       "choose Retry."),
        {.fr = QStringLiteral("Les fichiers sont toujours sur cet appareil, mais ne peuvent pas être lus. Corrigez "
                              "la cause ci-dessous, puis choisissez Réessayer."),
         .es = QStringLiteral("Los archivos siguen en este dispositivo, pero no se pueden leer. Corrige la causa "
                              "indicada abajo y elige Reintentar."),
         .de = QStringLiteral("Die Dateien sind noch auf diesem Gerät, können aber nicht gelesen werden. Beheben "
                              "Sie die unten genannte Ursache und wählen Sie dann „Erneut versuchen“."),
         .tr = QStringLiteral("Dosyalar hâlâ bu cihazda, ancak okunamıyor. Aşağıdaki nedeni giderin, ardından "
                              "Yeniden Dene'yi seçin."),
         .it = QStringLiteral("I file sono ancora su questo dispositivo, ma non possono essere letti. Risolvi la "
                              "causa indicata sotto, poi scegli Riprova."),
         .nl = QStringLiteral("De bestanden staan nog op dit apparaat, maar kunnen niet worden gelezen. Verhelp "
                              "de oorzaak hieronder en kies dan Opnieuw proberen."),
         .pt = QStringLiteral("Os ficheiros continuam neste dispositivo, mas não podem ser lidos. Corrija a causa "
                              "indicada abaixo e escolha Tentar novamente."),
         .ar = QStringLiteral("لا تزال الملفات على هذا الجهاز، لكن تتعذّر قراءتها. أصلح السبب الموضّح أدناه، ثم "
                              "اختر «إعادة المحاولة».")});
}

QString reasonSentence(const QString &reason) {
    if (reason.isEmpty()) return reason;
    QString sentence = reason;
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.')) sentence += u'.';
    return sentence;
}

} // namespace nimbral::RestoreFailureTexts
