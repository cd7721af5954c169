/*
 * Builds the user-visible strings of the top bar and the views around it, as free functions that
 * each return one finished text for the localization they are given. Each hands tr() the English
 * wording plus a set of translations and returns the result. Some texts carry eight translations,
 * while others go through arabicOnly() and carry just English and Arabic. A few depend on more
 * than the language: cloudReload() picks between two texts, and unsavedChanges() and
 * restoringTitle() weave a caller's text into each language's sentence. Nothing is stored here, so
 * a caller asks again when the language or state changes.
 */
#include "presentation/widgets/top_bar/upper_band_texts.h"

#include "core/text/bidi_isolate.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral::UpperBandTexts {

namespace {

// Shortens the call to tr() for texts whose one translation is Arabic. The other language fields
// are left out of the braces and keep their defaults. A text that gains a second translation has
// to move to a direct tr() call with a longer list, as in ready(), because this helper has no
// parameter for one.
QString arabicOnly(const AppLocalizations &l10n, const QString &english, const QString &arabic) {
    // Designated initializers must follow the order in which the fields are declared, which is why
    // the longer lists below all run fr, es, de, tr, it, nl, pt, ar. A language may be left out,
    // as here, but those given cannot be reordered.
    return tr(l10n, english, {.ar = arabic});
}

} // namespace

QString ready(const AppLocalizations &l10n) {
    // Every translation is passed on each call, whichever language is active. QStringLiteral lays
    // the characters out at compile time, so these fixed texts need no conversion or heap
    // allocation when the call is made.
    return tr(l10n, QStringLiteral("Ready"),
              {.fr = QStringLiteral("Prêt"),
               .es = QStringLiteral("Listo"),
               .de = QStringLiteral("Bereit"),
               .tr = QStringLiteral("Hazır"),
               .it = QStringLiteral("Pronto"),
               .nl = QStringLiteral("Gereed"),
               .pt = QStringLiteral("Pronto"),
               .ar = QStringLiteral("جاهز")});
}

// In each language these are also the opening words of cachedRefreshFailed(), so a new wording
// here belongs there too.
QString cached(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Cached"),
              {.fr = QStringLiteral("En cache"),
               .es = QStringLiteral("En caché"),
               .de = QStringLiteral("Zwischengespeichert"),
               .tr = QStringLiteral("Önbellekte"),
               .it = QStringLiteral("In cache"),
               .nl = QStringLiteral("In cache"),
               .pt = QStringLiteral("Em cache"),
               .ar = QStringLiteral("مخزّن مؤقتاً")});
}

// Written out whole in each language instead of being joined from cached() and a suffix, which
// leaves the bracketed part free to follow each grammar: French has a noun phrase, Spanish a verb
// first. The same failure words return after the dash in showingCachedRefreshFailed(), so the two
// should be edited together.
QString cachedRefreshFailed(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Cached (Refresh failed)"),
              {.fr = QStringLiteral("En cache (échec de l'actualisation)"),
               .es = QStringLiteral("En caché (falló la actualización)"),
               .de = QStringLiteral("Zwischengespeichert (Aktualisierung fehlgeschlagen)"),
               .tr = QStringLiteral("Önbellekte (Yenileme başarısız)"),
               .it = QStringLiteral("In cache (aggiornamento non riuscito)"),
               .nl = QStringLiteral("In cache (vernieuwen mislukt)"),
               .pt = QStringLiteral("Em cache (falha ao atualizar)"),
               .ar = QStringLiteral("مخزّن مؤقتاً (فشل التحديث)")});
}

// German and Portuguese use the English word. Their entries repeat it in full, so a later change
// to the English text does not carry over to them.
QString player(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Player"),
              {.fr = QStringLiteral("Lecteur"),
               .es = QStringLiteral("Reproductor"),
               .de = QStringLiteral("Player"),
               .tr = QStringLiteral("Oynatıcı"),
               .it = QStringLiteral("Lettore"),
               .nl = QStringLiteral("Speler"),
               .pt = QStringLiteral("Player"),
               .ar = QStringLiteral("المشغّل")});
}

// Only the branch chosen by syncing is evaluated, so one call builds one pair of texts. The
// returned string is a snapshot: it does not follow a sync that starts or ends afterwards, and the
// caller must ask again at both points.
QString cloudReload(const AppLocalizations &l10n, bool syncing) {
    return syncing ? arabicOnly(l10n, QStringLiteral("Cloud Syncing..."), QStringLiteral("جارٍ المزامنة السحابية..."))
                   : arabicOnly(l10n, QStringLiteral("Cloud Reload"), QStringLiteral("إعادة تحميل سحابية"));
}

// Takes no sync state, unlike cloudReload(), so the same explanation is returned whether or not a
// sync is running.
QString cloudReloadTooltip(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Sync the cloud playlists added, edited or deleted on the companion portal"),
                      QStringLiteral("مزامنة قوائم التشغيل السحابية التي أُضيفت أو عُدّلت أو حُذفت في البوابة المرافقة"));
}

// The ampersand is a single one. Qt's button and menu texts read a single & as a mnemonic marker,
// so any doubling is left to the code that places the text in such a widget.
QString accountDevice(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Account & Device"), QStringLiteral("الحساب والجهاز"));
}

// Starts with the exact words of accountDevice() in both languages and adds the pairing hint in
// brackets. Renaming the entry means changing both functions.
QString accountDeviceQrPairing(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Account & Device (QR Pairing)"),
                      QStringLiteral("الحساب والجهاز (الاقتران عبر رمز QR)"));
}

// Opens with the idle wording of cloudReload(), in English and in Arabic, but has no variant for a
// running sync.
QString cloudReloadSyncWebsite(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Cloud Reload (Sync Website Playlists)"),
                      QStringLiteral("إعادة تحميل سحابية (مزامنة قوائم الموقع)"));
}

// The shortcut is plain text inside both wordings, and nothing here binds the key. If the binding
// changes, Ctrl+K has to be edited in the English and in the Arabic string.
QString searchAll(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Search All (Ctrl+K)"), QStringLiteral("البحث في الكل (Ctrl+K)"));
}

// Names the present state first and then what a click does, which leads to the opposite state.
// There is no flag as in cloudReload(): the caller picks this function or parentalLocked(), and a
// mix-up would misreport both the state and the effect of the click.
QString parentalUnlocked(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Parental Controls Unlocked (Click to Lock)"),
                      QStringLiteral("الرقابة الأبوية غير مقفلة (انقر للقفل)"));
}

// Only this direction mentions a PIN, since the text of parentalUnlocked() promises locking with a
// plain click.
QString parentalLocked(const AppLocalizations &l10n) {
    return arabicOnly(l10n, QStringLiteral("Parental Controls Active (Click to Unlock with PIN)"),
                      QStringLiteral("الرقابة الأبوية مفعّلة (انقر لفتح القفل بالرمز)"));
}

// Spanish and Portuguese say lista and Dutch says afspeellijst, the same nouns as in
// addM3uPlaylist(). Change them in both places or the menu will use two words for one thing.
QString renamePlaylist(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Rename Playlist"),
              {.fr = QStringLiteral("Renommer la playlist"),
               .es = QStringLiteral("Renombrar lista"),
               .de = QStringLiteral("Playlist umbenennen"),
               .tr = QStringLiteral("Oynatma listesini yeniden adlandır"),
               .it = QStringLiteral("Rinomina playlist"),
               .nl = QStringLiteral("Afspeellijst hernoemen"),
               .pt = QStringLiteral("Renomear lista"),
               .ar = QStringLiteral("إعادة تسمية القائمة")});
}

// The noun for library is shared with showingCachedRefreshFailed() and with the fallback names in
// restoringTitle(). Italian, for instance, has libreria in all three, so another choice of word
// has to be made three times.
QString refreshLibrary(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Refresh Library"),
              {.fr = QStringLiteral("Actualiser la bibliothèque"),
               .es = QStringLiteral("Actualizar biblioteca"),
               .de = QStringLiteral("Bibliothek aktualisieren"),
               .tr = QStringLiteral("Kütüphaneyi yenile"),
               .it = QStringLiteral("Aggiorna libreria"),
               .nl = QStringLiteral("Bibliotheek vernieuwen"),
               .pt = QStringLiteral("Atualizar biblioteca"),
               .ar = QStringLiteral("تحديث المكتبة")});
}

QString editConnectionDetails(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Edit Connection Details"),
              {.fr = QStringLiteral("Modifier les informations de connexion"),
               .es = QStringLiteral("Editar datos de conexión"),
               .de = QStringLiteral("Verbindungsdaten bearbeiten"),
               .tr = QStringLiteral("Bağlantı bilgilerini düzenle"),
               .it = QStringLiteral("Modifica dati di connessione"),
               .nl = QStringLiteral("Verbindingsgegevens bewerken"),
               .pt = QStringLiteral("Editar dados de conexão"),
               .ar = QStringLiteral("تعديل بيانات الاتصال")});
}

QString removeAccount(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Remove Account"),
              {.fr = QStringLiteral("Supprimer le compte"),
               .es = QStringLiteral("Eliminar cuenta"),
               .de = QStringLiteral("Konto entfernen"),
               .tr = QStringLiteral("Hesabı kaldır"),
               .it = QStringLiteral("Rimuovi account"),
               .nl = QStringLiteral("Account verwijderen"),
               .pt = QStringLiteral("Remover conta"),
               .ar = QStringLiteral("إزالة الحساب")});
}

// M3U names the playlist format and stays as it is in every entry. Only its place moves: it comes
// first in German, Turkish and Dutch and last in French, Spanish, Italian, Portuguese and Arabic.
QString addM3uPlaylist(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Add M3U Playlist"),
              {.fr = QStringLiteral("Ajouter une playlist M3U"),
               .es = QStringLiteral("Añadir lista M3U"),
               .de = QStringLiteral("M3U-Playlist hinzufügen"),
               .tr = QStringLiteral("M3U listesi ekle"),
               .it = QStringLiteral("Aggiungi playlist M3U"),
               .nl = QStringLiteral("M3U-afspeellijst toevoegen"),
               .pt = QStringLiteral("Adicionar lista M3U"),
               .ar = QStringLiteral("إضافة قائمة M3U")});
}

// Arabic is the one entry without the letters URL, because it uses the ordinary word for a link.
QString directStreamUrl(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Direct Stream URL"),
              {.fr = QStringLiteral("URL de flux direct"),
               .es = QStringLiteral("URL de transmisión directa"),
               .de = QStringLiteral("Direkte Stream-URL"),
               .tr = QStringLiteral("Doğrudan yayın URL'si"),
               .it = QStringLiteral("URL stream diretto"),
               .nl = QStringLiteral("Directe stream-URL"),
               .pt = QStringLiteral("URL de transmissão direta"),
               .ar = QStringLiteral("رابط بث مباشر")});
}

// Carries no cause, unlike unsavedChanges(), so whoever shows it has to supply the details
// separately.
QString importError(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Import Error"),
              {.fr = QStringLiteral("Erreur d'importation"),
               .es = QStringLiteral("Error de importación"),
               .de = QStringLiteral("Importfehler"),
               .tr = QStringLiteral("İçe aktarma hatası"),
               .it = QStringLiteral("Errore di importazione"),
               .nl = QStringLiteral("Importfout"),
               .pt = QStringLiteral("Erro de importação"),
               .ar = QStringLiteral("خطأ في الاستيراد")});
}

// The full-sentence counterpart of cachedRefreshFailed(): the part before the dash says what is on
// screen, the part after it why it may be out of date.
QString showingCachedRefreshFailed(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Showing cached library — Refresh failed"),
              {.fr = QStringLiteral("Bibliothèque en cache affichée — échec de l'actualisation"),
               .es = QStringLiteral("Mostrando biblioteca en caché — falló la actualización"),
               .de = QStringLiteral("Zwischengespeicherte Bibliothek — Aktualisierung fehlgeschlagen"),
               .tr = QStringLiteral("Önbellekteki kütüphane gösteriliyor — Yenileme başarısız"),
               .it = QStringLiteral("Libreria in cache mostrata — aggiornamento non riuscito"),
               .nl = QStringLiteral("Bibliotheek uit cache getoond — vernieuwen mislukt"),
               .pt = QStringLiteral("A mostrar biblioteca em cache — falha ao atualizar"),
               .ar = QStringLiteral("عرض المكتبة المخزّنة — فشل التحديث")});
}

QString partialImport(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Partial import — some sections reported errors"),
              {.fr = QStringLiteral("Importation partielle — certaines sections ont signalé des erreurs"),
               .es = QStringLiteral("Importación parcial — algunas secciones informaron errores"),
               .de = QStringLiteral("Teilimport — einige Bereiche meldeten Fehler"),
               .tr = QStringLiteral("Kısmi içe aktarma — bazı bölümler hata bildirdi"),
               .it = QStringLiteral("Importazione parziale — alcune sezioni hanno segnalato errori"),
               .nl = QStringLiteral("Gedeeltelijke import — sommige onderdelen meldden fouten"),
               .pt = QStringLiteral("Importação parcial — algumas secções reportaram erros"),
               .ar = QStringLiteral("استيراد جزئي — أبلغت بعض الأقسام عن أخطاء")});
}

// Builds one sentence with the cause in brackets and a second one saying when saving is tried
// again. With the cause "disk full" the English reads: Could not save your changes (disk full).
// They will be saved again with your next change and when the player closes. The second sentence
// is a promise about the caller's behaviour, so it must change if the moments of saving change.
QString unsavedChanges(const AppLocalizations &l10n, const QString &cause) {
    // Isolating the cause keeps its writing direction from reordering the words and brackets
    // around it, which matters most in the Arabic sentence. The piece brings its own leading space
    // and the full stop after the bracket, so the texts before it end without a space and those
    // after it begin with one.
    const QString because = QStringLiteral(" (") + text::isolateBidi(cause) + QStringLiteral(").");
    // The sentences are joined with + and not filled through arg(), so a cause that contains
    // something like %1 is shown unchanged.
    return tr(l10n,
              QStringLiteral("Could not save your changes") + because +
                  QStringLiteral(" They will be saved again with your next change and when the player closes."),
              {.fr = QStringLiteral("Impossible d’enregistrer vos modifications") + because +
                     QStringLiteral(" Elles seront enregistrées à nouveau lors de votre prochaine modification et à la "
                                    "fermeture du lecteur."),
               .es = QStringLiteral("No se pudieron guardar sus cambios") + because +
                     QStringLiteral(" Se guardarán de nuevo con su próximo cambio y al cerrar el reproductor."),
               .de = QStringLiteral("Ihre Änderungen konnten nicht gespeichert werden") + because +
                     QStringLiteral(" Sie werden bei Ihrer nächsten Änderung und beim Schließen des Players erneut "
                                    "gespeichert."),
               .tr = QStringLiteral("Değişiklikleriniz kaydedilemedi") + because +
                     QStringLiteral(" Bir sonraki değişikliğinizde ve oynatıcı kapanırken yeniden kaydedilecek."),
               .it = QStringLiteral("Impossibile salvare le modifiche") + because +
                     QStringLiteral(" Verranno salvate di nuovo alla prossima modifica e alla chiusura del lettore."),
               .nl = QStringLiteral("Je wijzigingen konden niet worden opgeslagen") + because +
                     QStringLiteral(" Ze worden opnieuw opgeslagen bij je volgende wijziging en wanneer de speler "
                                    "sluit."),
               .pt = QStringLiteral("Não foi possível salvar suas alterações") + because +
                     QStringLiteral(" Elas serão salvas novamente na próxima alteração e quando o player for fechado."),
               .ar = QStringLiteral("تعذّر حفظ تغييراتك") + because +
                     QStringLiteral(" سيُعاد حفظها عند تغييرك التالي وعند إغلاق المشغّل.")});
}

// Puts the name where each language needs it: after the verb or noun in English, French, Spanish,
// Italian, Portuguese and Arabic, but at the start in German, Turkish and Dutch. A single pattern
// with the name at the end would not fit those three.
QString restoringTitle(const AppLocalizations &l10n, const std::optional<QString> &name) {
    // Only an absent optional selects the fallback words. An empty string counts as a name, so a
    // caller without a name must pass std::nullopt. The fallback must be a null-terminated
    // literal, because fromUtf16() is given no length and reads up to the terminator.
    const auto named = [&name](const char16_t *missing) {
        return name ? text::isolateBidi(*name) : QString::fromUtf16(missing);
    };
    // The fallback words are shaped for their place in the sentence. French and Spanish include
    // the article, as in "Restauration de la bibliothèque enregistrée...", and German, Turkish and
    // Dutch begin with a capital because they open the sentence. All nine texts are built on each
    // call, so named() runs nine times.
    return tr(l10n, QStringLiteral("Restoring ") + named(u"Saved Library") + QStringLiteral("..."),
              {.fr = QStringLiteral("Restauration de ") + named(u"la bibliothèque enregistrée") + QStringLiteral("..."),
               .es = QStringLiteral("Restaurando ") + named(u"la biblioteca guardada") + QStringLiteral("..."),
               .de = named(u"Gespeicherte Bibliothek") + QStringLiteral(" wird wiederhergestellt..."),
               .tr = named(u"Kayıtlı kütüphane") + QStringLiteral(" geri yükleniyor..."),
               .it = QStringLiteral("Ripristino di ") + named(u"libreria salvata") + QStringLiteral("..."),
               .nl = named(u"Opgeslagen bibliotheek") + QStringLiteral(" wordt hersteld..."),
               .pt = QStringLiteral("A restaurar ") + named(u"biblioteca guardada") + QStringLiteral("..."),
               .ar = QStringLiteral("جارٍ استعادة ") + named(u"المكتبة المحفوظة") + QStringLiteral("...")});
}

QString restoringSubtitle(const AppLocalizations &l10n) {
    // Adjacent literals are joined into one string at compile time with nothing between them. The
    // space at the end of a piece is therefore what separates two words, and it must survive any
    // rewrapping.
    return tr(l10n,
              QStringLiteral("Decrypting and indexing your cached Live TV, Movies, and Series catalog on a background "
                             "thread."),
              {.fr = QStringLiteral("Déchiffrement et indexation de votre catalogue en cache de TV en direct, films et "
                                    "séries en arrière-plan."),
               .es = QStringLiteral("Descifrando e indexando en segundo plano tu catálogo en caché de TV en directo, "
                                    "películas y series."),
               .de = QStringLiteral("Ihr zwischengespeicherter Katalog mit Live-TV, Filmen und Serien wird im "
                                    "Hintergrund entschlüsselt und indiziert."),
               .tr = QStringLiteral("Önbellekteki Canlı TV, Film ve Dizi kataloğunuz arka planda çözülüp "
                                    "dizinleniyor."),
               .it = QStringLiteral("Decrittografia e indicizzazione in background del catalogo in cache di TV in "
                                    "diretta, film e serie."),
               .nl = QStringLiteral("Je gecachte catalogus met live-tv, films en series wordt op de achtergrond "
                                    "ontsleuteld en geïndexeerd."),
               .pt = QStringLiteral("A desencriptar e indexar em segundo plano o seu catálogo em cache de TV em "
                                    "direto, filmes e séries."),
               .ar = QStringLiteral("جارٍ فك تشفير كتالوج البث المباشر والأفلام والمسلسلات المخزّن وفهرسته في "
                                    "الخلفية.")});
}

} // namespace nimbral::UpperBandTexts
