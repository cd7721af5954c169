/*
 * Translates English texts that reach the interface as finished strings, some with a number or a
 * time already inside. _translateDynamicString trims the text and tries three patterns, then looks
 * for the whole text in a phrase table through a hash index. Each pattern has its own set of
 * translated pieces, which are joined around the captured part. A text that matches nothing, or
 * has no translation for the language, comes back unchanged, so callers can pass any string.
 */
#include "l10n/dynamic_string_translation.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "l10n/translated_texts.h"

#include <QHash>
#include <array>

namespace nimbral {

namespace {

// Pairs one English text with its translations. The translations are told apart by position alone,
// in the order French, Spanish, German, Turkish, Italian, Dutch, Portuguese, Arabic, so a new row
// must keep that order.
struct PhraseRow {
    // The lookup key. Texts are trimmed before the lookup, so a key with outer spaces would never
    // be found.
    std::u16string_view english;
    TranslatedTexts translations;
};

// Exact English texts (case and inner spacing included) that call sites pass without variants.
constexpr std::array kPhraseTable{
    PhraseRow{u"Off",
              {u"Désactivé", u"Desactivado", u"Aus", u"Kapalı", u"Disattivato", u"Uit", u"Desativado", u"إيقاف"}},
    PhraseRow{u"Select Audio Track",
              {u"Sélectionner la piste audio", u"Seleccionar pista de audio", u"Audiospur auswählen",
               u"Ses Parçasını Seç", u"Seleziona traccia audio", u"Audiospoor selecteren", u"Selecionar faixa de áudio",
               u"اختر المسار الصوتي"}},
    PhraseRow{u"Select Subtitle Track",
              {u"Sélectionner la piste de sous-titres", u"Seleccionar pista de subtítulos", u"Untertitelspur auswählen",
               u"Altyazı Parçasını Seç", u"Seleziona traccia sottotitoli", u"Ondertitelspoor selecteren",
               u"Selecionar faixa de legendas", u"اختر مسار الترجمة"}},
    PhraseRow{u"Choose an audio stream exposed by the active media.",
              {u"Choisissez un flux audio fourni par le média actif.",
               u"Elija una pista de audio expuesta por el medio activo.",
               u"Wählen Sie einen vom aktuellen Medium bereitgestellten Audiostream.",
               u"Etkin medya tarafından sunulan bir ses akışı seçin.",
               u"Scegli un flusso audio esposto dal contenuto attivo.", u"Kies een audiostream uit de actieve media.",
               u"Escolha uma faixa de áudio disponível na mídia ativa.",
               u"اختر مساراً صوتياً متاحاً في الوسائط الحالية."}},
    PhraseRow{
        u"Choose embedded subtitles or turn subtitles off.",
        {u"Choisissez des sous-titres intégrés ou désactivez-les.", u"Elija subtítulos integrados o desactívelos.",
         u"Wählen Sie eingebettete Untertitel oder schalten Sie sie aus.",
         u"Gömülü altyazıları seçin veya altyazıları kapatın.", u"Scegli i sottotitoli incorporati o disattivali.",
         u"Kies ingesloten ondertitels of schakel ondertitels uit.",
         u"Escolha legendas integradas ou desative as legendas.", u"اختر ترجمة مدمجة أو أوقف تشغيل الترجمة."}},
    PhraseRow{u"Enter a Playlist Name (e.g. Home IPTV or Family).",
              {u"Saisissez un nom de liste (ex. IPTV Maison ou Famille).",
               u"Introduzca un nombre de lista (p. ej., IPTV Casa o Familia).",
               u"Geben Sie einen Playlisten-Namen ein (z. B. Heim-IPTV oder Familie).",
               u"Bir oynatma listesi adı girin (ör. Ev IPTV veya Aile).",
               u"Inserisci un nome per la playlist (es. IPTV Casa o Famiglia).",
               u"Voer een afspeellijstnaam in (bijv. Thuis IPTV of Familie).",
               u"Introduza um nome para a lista (ex.: IPTV Casa ou Família).",
               u"أدخل اسم قائمة التشغيل (مثل IPTV المنزل أو العائلة)."}},
    PhraseRow{u"Enter your Xtream Codes username.",
              {u"Saisissez votre nom d’utilisateur Xtream Codes.", u"Introduzca su nombre de usuario de Xtream Codes.",
               u"Geben Sie Ihren Xtream Codes-Benutzernamen ein.", u"Xtream Codes kullanıcı adınızı girin.",
               u"Inserisci il nome utente Xtream Codes.", u"Voer uw Xtream Codes-gebruikersnaam in.",
               u"Introduza o seu nome de utilizador Xtream Codes.", u"أدخل اسم مستخدم Xtream Codes."}},
    PhraseRow{u"Enter your Xtream Codes password.",
              {u"Saisissez votre mot de passe Xtream Codes.", u"Introduzca su contraseña de Xtream Codes.",
               u"Geben Sie Ihr Xtream Codes-Passwort ein.", u"Xtream Codes parolanızı girin.",
               u"Inserisci la password Xtream Codes.", u"Voer uw Xtream Codes-wachtwoord in.",
               u"Introduza a sua palavra-passe Xtream Codes.", u"أدخل كلمة مرور Xtream Codes."}},
    PhraseRow{u"Connecting to Xtream server...",
              {u"Connexion au serveur Xtream...", u"Conectando al servidor Xtream...",
               u"Verbindung zum Xtream-Server wird hergestellt...", u"Xtream sunucusuna bağlanılıyor...",
               u"Connessione al server Xtream...", u"Verbinden met Xtream-server...", u"A ligar ao servidor Xtream...",
               u"جاري الاتصال بخادم Xtream..."}},
    PhraseRow{u"Connecting & validating Xtream account...",
              {u"Connexion et validation du compte Xtream...", u"Conectando y validando la cuenta Xtream...",
               u"Verbindung und Überprüfung des Xtream-Kontos...", u"Xtream hesabı bağlanıyor ve doğrulanıyor...",
               u"Connessione e convalida dell’account Xtream...", u"Verbinden en Xtream-account valideren...",
               u"A ligar e validar a conta Xtream...", u"جاري الاتصال والتحقق من حساب Xtream..."}},
    PhraseRow{u"Validating local M3U file...",
              {u"Validation du fichier M3U local...", u"Validando archivo M3U local...",
               u"Lokale M3U-Datei wird überprüft...", u"Yerel M3U dosyası doğrulanıyor...",
               u"Convalida del file M3U locale...", u"Lokaal M3U-bestand valideren...",
               u"A validar ficheiro M3U local...", u"جاري التحقق من ملف M3U المحلي..."}},
    PhraseRow{u"Connecting to playlist server...",
              {u"Connexion au serveur de liste...", u"Conectando al servidor de la lista...",
               u"Verbindung zum Playlisten-Server...", u"Oynatma listesi sunucusuna bağlanılıyor...",
               u"Connessione al server della playlist...", u"Verbinden met afspeellijstserver...",
               u"A ligar ao servidor da lista...", u"جاري الاتصال بخادم قائمة التشغيل..."}},
    PhraseRow{u"Restoring saved library...",
              {u"Restauration de la bibliothèque enregistrée...", u"Restaurando biblioteca guardada...",
               u"Gespeicherte Mediathek wird wiederhergestellt...", u"Kayıtlı kütüphane geri yükleniyor...",
               u"Ripristino della libreria salvata...", u"Opgeslagen bibliotheek herstellen...",
               u"A restaurar a biblioteca guardada...", u"جاري استعادة المكتبة المحفوظة..."}},
};

// Finds the translations of an exact English text, or null. The index is built once, on the first
// call, and saves comparing every row on each lookup.
const TranslatedTexts *phraseRowFor(const QString &english) {
    static const QHash<QString, const TranslatedTexts *> index = [] {
        QHash<QString, const TranslatedTexts *> rows;
        for (const PhraseRow &row : kPhraseTable) {
            // fromRawData makes keys that point at the literals without copying them. This holds
            // because the table's texts exist for the whole run, as do the translations the values
            // point to. If two rows had the same English text, the later one would replace the
            // earlier.
            rows.insert(QString::fromRawData(reinterpret_cast<const QChar *>(row.english.data()),
                                             static_cast<qsizetype>(row.english.size())),
                        &row.translations);
        }
        return rows;
    }();
    return index.value(english, nullptr);
}

// "<N>m left": the count goes between these two pieces.
constexpr TranslatedTexts kMinutesLeftBefore{u"", u"Quedan ", u"Noch ", u"", u"", u"Nog ", u"Restam ", u"متبقي "};
// Goes with the table above, language by language: "12m left" becomes "12 min restantes" in
// French, from an empty first piece, and "Quedan 12 min" in Spanish. A change to one table must be
// matched in the other.
constexpr TranslatedTexts kMinutesLeftAfter{u" min restantes", u" min", u" Min.", u" dk kaldı",
                                            u" min rimanenti", u" min", u" min",  u" د"};
// A full phrase per language, as there is no count to insert and the wording can differ from the
// plural: Spanish has "Queda" here but "Quedan" above.
constexpr TranslatedTexts kLessThanOneMinuteLeft{u"< 1 min restante", u"Queda <1 min",      u"Noch <1 Min.",
                                                 u"<1 dk kaldı",      u"<1 min rimanente",  u"Nog <1 min",
                                                 u"Resta <1 min",     u"متبقي أقل من دقيقة"};
// "Watched <rest>": the rest follows this prefix.
constexpr TranslatedTexts kWatchedBefore{u"Visionné : ", u"Visto: ",   u"Gesehen: ",   u"İzlenen: ",
                                         u"Visto: ",     u"Bekeken: ", u"Assistido: ", u"تمت مشاهدة "};

} // namespace

// Tries the patterns first and the phrase table last. A pattern that matches but has no
// translation for the language does not end the search; the text falls through to the later checks
// and finally to the unchanged return.
QString _translateDynamicString(const QString &text, QStringView languageCode) {
    const QString trimmed = text::trim(text);
    // Returns the original and not the trimmed form, so a text of blanks keeps its blanks.
    if (trimmed.isEmpty()) return text;

    // Anchored at both ends, so only a bare count of minutes matches. "1h 5m left" does not, and
    // passes on to the checks below.
    NIMBRAL_FIXED_REGEX(_minutesLeftPattern, "^(\\d+)m left$", Regex::Flag::None);
    if (const RegexMatch minutes = _minutesLeftPattern.match(trimmed); minutes.matched) {
        const std::optional<QString> before = kMinutesLeftBefore.forLanguage(languageCode);
        // An optional holding an empty string still counts as true, so a language whose first
        // piece is empty is not mistaken for a missing one. The second lookup relies on this test,
        // which is why both tables must cover the same languages.
        if (before) return *before + minutes.group(1) + *kMinutesLeftAfter.forLanguage(languageCode);
    }
    // Needs its own pattern because the "<" keeps this text from matching the digits-only one
    // above.
    NIMBRAL_FIXED_REGEX(_lessThanOneMinLeftPattern, "^<1m left$", Regex::Flag::None);
    if (_lessThanOneMinLeftPattern.test(trimmed)) {
        if (std::optional<QString> translated = kLessThanOneMinuteLeft.forLanguage(languageCode)) return *translated;
    }
    // Needs at least one space and some text after "Watched", so the word alone is not matched.
    NIMBRAL_FIXED_REGEX(_watchedTimePattern, "^Watched\\s+(.+)$", Regex::Flag::None);
    if (const RegexMatch watched = _watchedTimePattern.match(trimmed); watched.matched) {
        // Only the prefix is translated; the captured rest is added as it came. "Watched 45m"
        // gives "Visionné : 45m" in French.
        if (std::optional<QString> before = kWatchedBefore.forLanguage(languageCode)) return *before + watched.group(1);
    }
    // The match is exact apart from outer spaces: " Off " is found and gives "Aus" in German,
    // without the spaces, while "off" is not found.
    if (const TranslatedTexts *row = phraseRowFor(trimmed)) {
        if (std::optional<QString> translated = row->forLanguage(languageCode)) return *translated;
    }
    // Gives back the caller's text with its outer spaces, not the trimmed copy used for matching.
    return text;
}

} // namespace nimbral
