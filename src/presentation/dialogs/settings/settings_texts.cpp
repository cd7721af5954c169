/*
 * Turns a SettingsText id into a text for the given language by searching a fixed table of
 * phrases, each with an English text and its translations. settingsText finds the entry and hands
 * it to tr, which picks the text for the AppLocalizations passed in. customCategoryLocksText calls
 * tr directly, because its text contains a number and cannot be stored ready-made. No result is
 * cached here, so a caller that keeps one has to ask again after a language change, as
 * PlaybackPageViewModel::rebuildTexts does.
 */
#include "presentation/dialogs/settings/settings_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"

#include <array>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

namespace settings_phrases {

// One row of the table. It is an aggregate filled by position, so the fields must stay in the
// order id, English, variants; reordering them or adding a constructor would break the entries
// below. The English text stands apart from the variants because tr takes it as an argument of its
// own.
struct Phrase {
    // The search key. Rows are found by comparing this value, not by position, so a row may be
    // moved freely and the enumeration may be reordered. That differs from settingsSections(),
    // where the position itself is the index.
    SettingsText id;
    // Required in practice for a useful row: it is passed to tr whatever the language is. A change
    // of meaning here has to be carried into the variants by hand, since nothing links the texts
    // to each other.
    QString english;
    // Filled with designated initialisers, which C++ requires in the order the members are
    // declared. The full rows show that order: fr, es, de, tr, it, nl, pt, ar. A row may leave
    // some out, and those members then keep their default value. The .tr member is the Turkish
    // text and has nothing to do with the function tr.
    TrVariants variants;
};

// The array's size and element type are deduced from the rows, so adding a phrase needs no count
// to be updated, but each row has to name Phrase for the deduction to work. The QStrings are built
// during static initialisation, so a lookup from another file's static initialiser could run
// before the table exists. Numbers in the texts, such as the 8-second countdown and the 4–8 digit
// PIN, are plain words: if the behaviour changes, they must be edited in each language. Where a
// literal is split over two lines, the first part keeps its trailing space.
const std::array kPhrases{
    Phrase{SettingsText::dialogSubtitle,
           u"Manage your playlists, playback, subtitles, and display options."_s,
           {.fr = u"Gérez vos listes, la lecture, les sous-titres et les options d’affichage."_s,
            .es = u"Administre sus listas, la reproducción, los subtítulos y las opciones de pantalla."_s,
            .de = u"Verwalten Sie Ihre Playlisten, Wiedergabe, Untertitel und Anzeigeoptionen."_s,
            .tr = u"Oynatma listelerinizi, oynatmayı, altyazıları ve görüntü seçeneklerini yönetin."_s,
            .it = u"Gestisci playlist, riproduzione, sottotitoli e opzioni di visualizzazione."_s,
            .nl = u"Beheer je afspeellijsten, weergave, ondertitels en beeldopties."_s,
            .pt = u"Gerencie suas listas, a reprodução, as legendas e as opções de exibição."_s,
            .ar = u"أدر قوائم التشغيل والتشغيل والترجمة وخيارات العرض."_s}},
    Phrase{SettingsText::saveFailed,
           u"Could not save settings."_s,
           {.fr = u"Impossible d’enregistrer les paramètres."_s,
            .es = u"No se pudo guardar la configuración."_s,
            .de = u"Einstellungen konnten nicht gespeichert werden."_s,
            .tr = u"Ayarlar kaydedilemedi."_s,
            .it = u"Impossibile salvare le impostazioni."_s,
            .nl = u"Instellingen konden niet worden opgeslagen."_s,
            .pt = u"Não foi possível salvar as configurações."_s,
            .ar = u"تعذّر حفظ الإعدادات."_s}},
    Phrase{
        SettingsText::sourcesSubtitle,
        u"Add or switch IPTV accounts and playlists, refresh your library, or connect a guide feed."_s,
        {.fr =
             u"Ajoutez ou changez de comptes IPTV et de listes, actualisez votre bibliothèque ou connectez un guide."_s,
         .es = u"Añada o cambie cuentas IPTV y listas, actualice su biblioteca o conecte una guía."_s,
         .de =
             u"IPTV-Konten und Playlisten hinzufügen oder wechseln, Bibliothek aktualisieren oder einen Guide verbinden."_s,
         .tr =
             u"IPTV hesapları ve listeleri ekleyin veya değiştirin, kitaplığınızı yenileyin ya da bir rehber bağlayın."_s,
         .it = u"Aggiungi o cambia account IPTV e playlist, aggiorna la libreria o collega una guida."_s,
         .nl = u"Voeg IPTV-accounts en afspeellijsten toe of wissel, vernieuw je bibliotheek of koppel een gids."_s,
         .pt = u"Adicione ou troque contas IPTV e listas, atualize sua biblioteca ou conecte um guia."_s,
         .ar = u"أضف حسابات IPTV وقوائم التشغيل أو بدّل بينها، وحدّث مكتبتك، أو اربط مصدر دليل."_s}},
    Phrase{SettingsText::addXtreamAccount,
           u"Add Xtream Account"_s,
           {.fr = u"Ajouter un compte Xtream"_s,
            .es = u"Añadir cuenta Xtream"_s,
            .de = u"Xtream-Konto hinzufügen"_s,
            .tr = u"Xtream Hesabı Ekle"_s,
            .it = u"Aggiungi account Xtream"_s,
            .nl = u"Xtream-account toevoegen"_s,
            .pt = u"Adicionar conta Xtream"_s,
            .ar = u"إضافة حساب Xtream"_s}},
    Phrase{SettingsText::importM3uPlaylist,
           u"Import M3U Playlist"_s,
           {.fr = u"Importer une liste M3U"_s,
            .es = u"Importar lista M3U"_s,
            .de = u"M3U-Playlist importieren"_s,
            .tr = u"M3U Listesi İçe Aktar"_s,
            .it = u"Importa playlist M3U"_s,
            .nl = u"M3U-afspeellijst importeren"_s,
            .pt = u"Importar lista M3U"_s,
            .ar = u"استيراد قائمة M3U"_s}},
    Phrase{SettingsText::openDirectStreamUrl,
           u"Open Direct Stream URL"_s,
           {.fr = u"Ouvrir une URL de flux direct"_s,
            .es = u"Abrir URL de transmisión directa"_s,
            .de = u"Direkte Stream-URL öffnen"_s,
            .tr = u"Doğrudan Yayın URL’si Aç"_s,
            .it = u"Apri URL di streaming diretto"_s,
            .nl = u"Directe stream-URL openen"_s,
            .pt = u"Abrir URL de transmissão direta"_s,
            .ar = u"فتح رابط بث مباشر"_s}},
    Phrase{SettingsText::noSavedSources,
           u"No Saved Sources Configured"_s,
           {.fr = u"Aucune source enregistrée"_s,
            .es = u"No hay fuentes guardadas"_s,
            .de = u"Keine gespeicherten Quellen"_s,
            .tr = u"Kayıtlı Kaynak Yok"_s,
            .it = u"Nessuna sorgente salvata"_s,
            .nl = u"Geen opgeslagen bronnen"_s,
            .pt = u"Nenhuma fonte salva"_s,
            .ar = u"لا توجد مصادر محفوظة"_s}},
    Phrase{
        SettingsText::noSavedSourcesHint,
        u"Add an Xtream account or M3U playlist above to load Live TV, Movies, Series, and the TV Guide."_s,
        {.fr =
             u"Ajoutez un compte Xtream ou une liste M3U ci-dessus pour charger la TV en direct, les films, les séries et le guide TV."_s,
         .es =
             u"Añada arriba una cuenta Xtream o una lista M3U para cargar TV en vivo, películas, series y la guía de TV."_s,
         .de =
             u"Fügen Sie oben ein Xtream-Konto oder eine M3U-Playlist hinzu, um Live-TV, Filme, Serien und den TV-Guide zu laden."_s,
         .tr =
             u"Canlı TV, filmler, diziler ve TV rehberini yüklemek için yukarıdan bir Xtream hesabı veya M3U listesi ekleyin."_s,
         .it =
             u"Aggiungi sopra un account Xtream o una playlist M3U per caricare TV in diretta, film, serie e la guida TV."_s,
         .nl =
             u"Voeg hierboven een Xtream-account of M3U-afspeellijst toe om live-tv, films, series en de tv-gids te laden."_s,
         .pt =
             u"Adicione acima uma conta Xtream ou lista M3U para carregar TV ao vivo, filmes, séries e o guia de TV."_s,
         .ar = u"أضف حساب Xtream أو قائمة M3U أعلاه لتحميل البث المباشر والأفلام والمسلسلات ودليل التلفزيون."_s}},
    Phrase{SettingsText::guideFeedTitle,
           u"TV Guide Feed"_s,
           {.fr = u"Source du guide TV"_s,
            .es = u"Fuente de la guía de TV"_s,
            .de = u"TV-Guide-Quelle"_s,
            .tr = u"TV Rehberi Kaynağı"_s,
            .it = u"Fonte della guida TV"_s,
            .nl = u"Tv-gidsbron"_s,
            .pt = u"Fonte do guia de TV"_s,
            .ar = u"مصدر دليل التلفزيون"_s}},
    Phrase{
        SettingsText::guideFeedXtreamSubtitle,
        u"Uses your provider guide automatically. You can also connect a custom XMLTV guide URL."_s,
        {.fr =
             u"Utilise automatiquement le guide de votre fournisseur. Vous pouvez aussi connecter une URL de guide XMLTV personnalisée."_s,
         .es =
             u"Usa automáticamente la guía de su proveedor. También puede conectar una URL de guía XMLTV personalizada."_s,
         .de =
             u"Verwendet automatisch den Guide Ihres Anbieters. Sie können auch eine eigene XMLTV-Guide-URL verbinden."_s,
         .tr = u"Sağlayıcınızın rehberini otomatik kullanır. Özel bir XMLTV rehber URL’si de bağlayabilirsiniz."_s,
         .it =
             u"Usa automaticamente la guida del tuo provider. Puoi anche collegare un URL di guida XMLTV personalizzato."_s,
         .nl = u"Gebruikt automatisch de gids van je provider. Je kunt ook een eigen XMLTV-gids-URL koppelen."_s,
         .pt =
             u"Usa automaticamente o guia do seu provedor. Você também pode conectar uma URL de guia XMLTV personalizada."_s,
         .ar = u"يستخدم دليل مزوّدك تلقائياً. يمكنك أيضاً ربط رابط دليل XMLTV مخصص."_s}},
    Phrase{SettingsText::configureGuideFeed,
           u"Configure Guide Feed"_s,
           {.fr = u"Configurer le guide"_s,
            .es = u"Configurar guía"_s,
            .de = u"Guide-Quelle einrichten"_s,
            .tr = u"Rehber Kaynağını Yapılandır"_s,
            .it = u"Configura guida"_s,
            .nl = u"Gidsbron instellen"_s,
            .pt = u"Configurar guia"_s,
            .ar = u"إعداد مصدر الدليل"_s}},
    Phrase{SettingsText::encryptedNote,
           u"Saved account sign-ins are encrypted on this device for your user account."_s,
           {.fr = u"Les identifiants enregistrés sont chiffrés sur cet appareil pour votre compte utilisateur."_s,
            .es = u"Los inicios de sesión guardados se cifran en este dispositivo para su cuenta de usuario."_s,
            .de = u"Gespeicherte Kontoanmeldungen werden auf diesem Gerät für Ihr Benutzerkonto verschlüsselt."_s,
            .tr = u"Kayıtlı hesap girişleri bu cihazda kullanıcı hesabınız için şifrelenir."_s,
            .it = u"Gli accessi salvati sono cifrati su questo dispositivo per il tuo account utente."_s,
            .nl = u"Opgeslagen aanmeldingen worden op dit apparaat versleuteld voor je gebruikersaccount."_s,
            .pt = u"Os logins salvos são criptografados neste dispositivo para sua conta de usuário."_s,
            .ar = u"تُشفَّر بيانات تسجيل الدخول المحفوظة على هذا الجهاز لحساب المستخدم الخاص بك."_s}},
    Phrase{
        SettingsText::playbackSubtitle,
        u"Control video acceleration, episode continuation, stream recovery, and volume."_s,
        {.fr = u"Contrôlez l’accélération vidéo, l’enchaînement des épisodes, la reprise des flux et le volume."_s,
         .es =
             u"Controle la aceleración de video, la continuación de episodios, la recuperación de la transmisión y el volumen."_s,
         .de = u"Steuern Sie Videobeschleunigung, Episodenfortsetzung, Stream-Wiederherstellung und Lautstärke."_s,
         .tr = u"Video hızlandırma, bölüm devamı, yayın kurtarma ve ses düzeyini yönetin."_s,
         .it = u"Controlla accelerazione video, continuazione degli episodi, ripristino dello stream e volume."_s,
         .nl = u"Beheer videoversnelling, doorgaan naar volgende aflevering, streamherstel en volume."_s,
         .pt =
             u"Controle a aceleração de vídeo, a continuação de episódios, a recuperação da transmissão e o volume."_s,
         .ar = u"تحكّم في تسريع الفيديو ومتابعة الحلقات واستعادة البث ومستوى الصوت."_s}},
    Phrase{SettingsText::hardwareDecodingTitle,
           u"Hardware Video Decoding"_s,
           {.fr = u"Décodage vidéo matériel"_s,
            .es = u"Decodificación de video por hardware"_s,
            .de = u"Hardware-Videodekodierung"_s,
            .tr = u"Donanım Video Kod Çözme"_s,
            .it = u"Decodifica video hardware"_s,
            .nl = u"Hardwarematige videodecodering"_s,
            .pt = u"Decodificação de vídeo por hardware"_s,
            .ar = u"فك ترميز الفيديو بالعتاد"_s}},
    Phrase{SettingsText::hardwareDecodingSubtitle,
           u"Use your graphics card for smoother video playback and lower CPU usage."_s,
           {.fr = u"Utilisez votre carte graphique pour une lecture plus fluide et une charge processeur réduite."_s,
            .es = u"Use su tarjeta gráfica para una reproducción más fluida y un menor uso de CPU."_s,
            .de = u"Nutzen Sie Ihre Grafikkarte für flüssigere Wiedergabe und geringere CPU-Last."_s,
            .tr = u"Daha akıcı oynatma ve daha düşük CPU kullanımı için ekran kartınızı kullanın."_s,
            .it = u"Usa la scheda grafica per una riproduzione più fluida e un minore uso della CPU."_s,
            .nl = u"Gebruik je videokaart voor vloeiender afspelen en minder CPU-gebruik."_s,
            .pt = u"Use sua placa de vídeo para uma reprodução mais suave e menor uso de CPU."_s,
            .ar = u"استخدم بطاقة الرسوميات لتشغيل أكثر سلاسة واستهلاك أقل للمعالج."_s}},
    Phrase{SettingsText::nextEpisodeSubtitle,
           u"Automatically start the next episode after an 8-second countdown."_s,
           {.fr = u"Lancer automatiquement l’épisode suivant après un compte à rebours de 8 secondes."_s,
            .es = u"Iniciar automáticamente el siguiente episodio tras una cuenta atrás de 8 segundos."_s,
            .de = u"Nächste Episode nach einem 8-Sekunden-Countdown automatisch starten."_s,
            .tr = u"8 saniyelik geri sayımdan sonra sonraki bölümü otomatik başlat."_s,
            .it = u"Avvia automaticamente l’episodio successivo dopo un conto alla rovescia di 8 secondi."_s,
            .nl = u"Start de volgende aflevering automatisch na een aftelling van 8 seconden."_s,
            .pt = u"Iniciar automaticamente o próximo episódio após uma contagem regressiva de 8 segundos."_s,
            .ar = u"تشغيل الحلقة التالية تلقائياً بعد عدّ تنازلي مدته 8 ثوانٍ."_s}},
    Phrase{SettingsText::recoveryTitle,
           u"Automatic Stream Recovery"_s,
           {.fr = u"Reprise automatique du flux"_s,
            .es = u"Recuperación automática de la transmisión"_s,
            .de = u"Automatische Stream-Wiederherstellung"_s,
            .tr = u"Otomatik Yayın Kurtarma"_s,
            .it = u"Ripristino automatico dello stream"_s,
            .nl = u"Automatisch streamherstel"_s,
            .pt = u"Recuperação automática da transmissão"_s,
            .ar = u"الاستعادة التلقائية للبث"_s}},
    Phrase{SettingsText::recoverySubtitle,
           u"Reconnect automatically if a live channel or video stream drops."_s,
           {.fr = u"Se reconnecter automatiquement si une chaîne en direct ou un flux vidéo se coupe."_s,
            .es = u"Reconectar automáticamente si se corta un canal en vivo o una transmisión de video."_s,
            .de = u"Automatisch neu verbinden, wenn ein Live-Sender oder Videostream abbricht."_s,
            .tr = u"Canlı kanal veya video yayını kesilirse otomatik olarak yeniden bağlan."_s,
            .it = u"Riconnetti automaticamente se un canale live o uno stream video si interrompe."_s,
            .nl = u"Automatisch opnieuw verbinden als een livezender of videostream wegvalt."_s,
            .pt = u"Reconectar automaticamente se um canal ao vivo ou uma transmissão de vídeo cair."_s,
            .ar = u"إعادة الاتصال تلقائياً عند انقطاع قناة مباشرة أو بث فيديو."_s}},
    Phrase{SettingsText::playerVolume,
           u"Player Volume"_s,
           {.fr = u"Volume du lecteur"_s,
            .es = u"Volumen del reproductor"_s,
            .de = u"Player-Lautstärke"_s,
            .tr = u"Oynatıcı Ses Düzeyi"_s,
            .it = u"Volume del lettore"_s,
            .nl = u"Spelervolume"_s,
            .pt = u"Volume do player"_s,
            .ar = u"مستوى صوت المشغّل"_s}},
    Phrase{SettingsText::mutedUnmute,
           u"Muted (Unmute)"_s,
           {.fr = u"Muet (réactiver le son)"_s,
            .es = u"Silenciado (activar sonido)"_s,
            .de = u"Stumm (Ton an)"_s,
            .tr = u"Sessiz (Sesi Aç)"_s,
            .it = u"Muto (riattiva audio)"_s,
            .nl = u"Gedempt (dempen opheffen)"_s,
            .pt = u"Sem som (ativar som)"_s,
            .ar = u"مكتوم (إلغاء الكتم)"_s}},
    Phrase{SettingsText::mute,
           u"Mute"_s,
           {.fr = u"Couper le son"_s,
            .es = u"Silenciar"_s,
            .de = u"Stumm schalten"_s,
            .tr = u"Sesi Kapat"_s,
            .it = u"Disattiva audio"_s,
            .nl = u"Dempen"_s,
            .pt = u"Silenciar"_s,
            .ar = u"كتم الصوت"_s}},
    Phrase{SettingsText::pipTitle,
           u"Desktop Picture in Picture (PiP) Window Position"_s,
           {.ar = u"موضع نافذة صورة داخل صورة (PiP) على سطح المكتب"_s}},
    Phrase{SettingsText::pipSubtitle,
           u"DarezaZuruvo remembers your last custom PiP window size and screen position. Reset to return to the "
           u"default bottom-right placement."_s,
           {.ar = u"يتذكّر DarezaZuruvo آخر حجم مخصص لنافذة PiP وموضعها على الشاشة. أعد الضبط للعودة إلى الموضع "
                  u"الافتراضي أسفل اليمين."_s}},
    Phrase{SettingsText::pipReset, u"Reset PiP Position"_s, {.ar = u"إعادة ضبط موضع PiP"_s}},
    Phrase{SettingsText::parentalTitle,
           u"Parental Controls & Category PIN Lock"_s,
           {.ar = u"الرقابة الأبوية وقفل الفئات برمز PIN"_s}},
    Phrase{SettingsText::parentalSubtitle,
           u"Protect 18+/adult content and manually locked categories with a 4–8 digit PIN code."_s,
           {.ar = u"احمِ محتوى البالغين (+18) والفئات المقفلة يدوياً برمز PIN من 4 إلى 8 أرقام."_s}},
    Phrase{SettingsText::adultTitle,
           u"Auto-lock 18+ / Adult Categories & Channels"_s,
           {.ar = u"القفل التلقائي لفئات وقنوات البالغين (+18)"_s}},
    Phrase{SettingsText::adultSubtitle,
           u"Automatically hide and require PIN for categories or titles marked 18+, Adult, XXX, or NSFW."_s,
           {.ar = u"إخفاء الفئات أو العناوين المعلَّمة بـ 18+ أو Adult أو XXX أو NSFW تلقائياً وطلب رمز PIN لها."_s}},
    Phrase{SettingsText::lockSessionNow, u"Lock Session Now"_s, {.ar = u"قفل الجلسة الآن"_s}},
    Phrase{SettingsText::unlockSessionWithPin, u"Unlock Session with PIN"_s, {.ar = u"فتح الجلسة برمز PIN"_s}},
    Phrase{SettingsText::changePin, u"Change PIN"_s, {.ar = u"تغيير رمز PIN"_s}},
};

} // namespace settings_phrases

} // namespace

// Walks the table from the start and returns the translation of the first row with this id. For
// SettingsText::pipReset it passes "Reset PiP Position" and the Arabic variant to tr, together
// with l10n. The cost grows with the table, which suits pages that fetch their texts once per
// language and keep them, as the Playback page does in m_texts. The call to tr reaches the free
// function because this is not a QObject member; inside such a class the name would find
// QObject::tr first.
QString settingsText(const AppLocalizations &l10n, SettingsText text) {
    // The first match ends the search, so a second row with the same id would never be shown and
    // nothing would report it. The row is taken by reference, which avoids copying its strings for
    // each one passed over.
    for (const settings_phrases::Phrase &phrase : settings_phrases::kPhrases)
        if (phrase.id == text) return tr(l10n, phrase.english, phrase.variants);
    // Reached when no row has the id, for example after an enumerator was added without a phrase.
    // The compiler does not notice that gap, and the result is a null QString, which a page shows
    // as blank text. In PlaybackPageViewModel the key would still be in the texts map, with an
    // empty value, so add the row together with the enumerator.
    return {};
}

// Builds the text around the number instead of looking it up, because the number's place depends
// on the language: English starts with it and Arabic ends with it. A count of 3 gives "3 custom
// category lock(s) active". Zero gets no special treatment and would give "0 custom category
// lock(s) active", so a caller that wants no text without locks has to skip the call. The "(s)"
// covers singular and plural, so no plural rule is applied.
QString customCategoryLocksText(const AppLocalizations &l10n, qsizetype count) {
    // Formatted once and used in both texts. QString::number writes plain digits without group
    // separators or regard to the locale, so 1200 becomes "1200" in Arabic as well.
    const QString number = QString::number(count);
    // Both texts are put together before tr chooses, since they are ordinary arguments. The spaces
    // next to the number belong to the literals: one begins the English text and one ends the
    // Arabic text after the colon, and without them the number would touch the words. A further
    // language is added as another designated member, before .ar if TrVariants declares it
    // earlier, with the number placed where that language needs it.
    return tr(l10n, number + u" custom category lock(s) active"_s,
              {.ar = u"عدد أقفال الفئات المخصصة النشطة: "_s + number});
}

} // namespace nimbral
