/*
 * Builds the texts of an about page: a list of keyboard shortcut badges and a map of named
 * strings, which takes in the version and privacy texts. Most labels pair an English text with
 * variants for other languages and go through tr with the caller's localizations. This happens on
 * each call, so a result reflects the language at the time of the call and must be built again
 * after a switch. The version, platform and privacy texts bypass tr and stay English. The
 * functions do not depend on each other's state and can be called in any order.
 */
#include "presentation/dialogs/settings/about_page_texts.h"

#include "infrastructure/metadata/imdb_cast_photo_enricher.h"
#include "infrastructure/trailer/trailer_host_page.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/settings/appearance_texts.h"
#include "presentation/screens/app_identity.h"

#include <array>

namespace nimbral {

using namespace Qt::StringLiterals;

// Translates a fixed table row by row and returns the badges in table order. The table is display
// text only: nothing here binds a key, so a shortcut that changes where it is handled must be
// changed here too.
QList<AboutShortcutBadge> aboutShortcutBadges(const AppLocalizations &l10n) {
    struct Badge {
        // Shown as it stands in every language, including word names such as Space and Up / Down.
        QString keys;
        QString english;
        // Filled with designated initializers, which C++ accepts only in the order the members are
        // declared. A new language therefore has to take the same place in each row as in
        // TrVariants; a language left out of a row keeps the member's default.
        TrVariants variants;
    };
    // Built once, on the first call, and shared by later calls in whatever language. That is why
    // it holds the variants and not finished labels: a translated label stored here would keep the
    // language of the first call. The size must follow the rows: a sixteenth row does not compile
    // without raising it, while removing a row without lowering it leaves an empty badge at the
    // end of the list.
    static const std::array<Badge, 15> badges{{
        {u"Ctrl+K"_s,
         u"Global Search (Live, Movies, Series)"_s,
         {.fr = u"Recherche globale (direct, films, séries)"_s,
          .es = u"Búsqueda global (en vivo, películas, series)"_s,
          .de = u"Globale Suche (Live, Filme, Serien)"_s,
          .tr = u"Genel Arama (Canlı, Filmler, Diziler)"_s,
          .it = u"Ricerca globale (diretta, film, serie)"_s,
          .nl = u"Globaal zoeken (live, films, series)"_s,
          .pt = u"Busca global (ao vivo, filmes, séries)"_s,
          .ar = u"البحث الشامل (مباشر، أفلام، مسلسلات)"_s}},
        {u"Ctrl+F"_s,
         u"Search Catalog"_s,
         {.fr = u"Rechercher dans le catalogue"_s,
          .es = u"Buscar en el catálogo"_s,
          .de = u"Katalog durchsuchen"_s,
          .tr = u"Katalogda Ara"_s,
          .it = u"Cerca nel catalogo"_s,
          .nl = u"Catalogus doorzoeken"_s,
          .pt = u"Pesquisar no catálogo"_s,
          .ar = u"البحث في الكتالوج"_s}},
        {u"P"_s,
         u"Picture in Picture (PiP)"_s,
         {.fr = u"Image dans l’image (PiP)"_s,
          .es = u"Imagen en imagen (PiP)"_s,
          .de = u"Bild-in-Bild (PiP)"_s,
          .tr = u"Resim İçinde Resim (PiP)"_s,
          .it = u"Picture in Picture (PiP)"_s,
          .nl = u"Beeld-in-beeld (PiP)"_s,
          .pt = u"Imagem na imagem (PiP)"_s,
          .ar = u"صورة داخل صورة (PiP)"_s}},
        {u"F / F11"_s,
         u"Fullscreen"_s,
         {.fr = u"Plein écran"_s,
          .es = u"Pantalla completa"_s,
          .de = u"Vollbild"_s,
          .tr = u"Tam Ekran"_s,
          .it = u"Schermo intero"_s,
          .nl = u"Volledig scherm"_s,
          .pt = u"Tela cheia"_s,
          .ar = u"ملء الشاشة"_s}},
        {u"T"_s, u"Theater Mode"_s, theaterModeVariants()},
        {u"Space"_s,
         u"Play / Pause"_s,
         {.fr = u"Lecture / Pause"_s,
          .es = u"Reproducir / Pausa"_s,
          .de = u"Wiedergabe / Pause"_s,
          .tr = u"Oynat / Duraklat"_s,
          .it = u"Riproduci / Pausa"_s,
          .nl = u"Afspelen / Pauzeren"_s,
          .pt = u"Reproduzir / Pausar"_s,
          .ar = u"تشغيل / إيقاف مؤقت"_s}},
        {u"\u2190 / \u2192 (J / L)"_s,
         u"Skip -10s / +10s"_s,
         {.fr = u"Reculer de 10 s / Avancer de 10 s"_s,
          .es = u"Retroceder 10 s / Avanzar 10 s"_s,
          .de = u"10 s zurück / 10 s vor"_s,
          .tr = u"10 sn geri / 10 sn ileri"_s,
          .it = u"Indietro 10 s / Avanti 10 s"_s,
          .nl = u"10 s terug / 10 s vooruit"_s,
          .pt = u"Voltar 10 s / Avançar 10 s"_s,
          .ar = u"تخطي 10 ث للخلف / 10 ث للأمام"_s}},
        {u"M"_s,
         u"Mute / Unmute"_s,
         {.fr = u"Couper / Rétablir le son"_s,
          .es = u"Silenciar / Activar sonido"_s,
          .de = u"Stumm / Ton an"_s,
          .tr = u"Sesi Kapat / Aç"_s,
          .it = u"Disattiva / Riattiva audio"_s,
          .nl = u"Dempen / Dempen opheffen"_s,
          .pt = u"Silenciar / Ativar som"_s,
          .ar = u"كتم / إلغاء كتم الصوت"_s}},
        {u"Up / Down"_s,
         u"Volume +/-"_s,
         {.fr = u"Volume +/-"_s,
          .es = u"Volumen +/-"_s,
          .de = u"Lautstärke +/-"_s,
          .tr = u"Ses +/-"_s,
          .it = u"Volume +/-"_s,
          .nl = u"Volume +/-"_s,
          .pt = u"Volume +/-"_s,
          .ar = u"مستوى الصوت +/-"_s}},
        {u"PgUp / PgDn"_s,
         u"Prev / Next Channel"_s,
         {.fr = u"Chaîne précédente / suivante"_s,
          .es = u"Canal anterior / siguiente"_s,
          .de = u"Vorheriger / nächster Sender"_s,
          .tr = u"Önceki / Sonraki Kanal"_s,
          .it = u"Canale precedente / successivo"_s,
          .nl = u"Vorige / volgende zender"_s,
          .pt = u"Canal anterior / próximo"_s,
          .ar = u"القناة السابقة / التالية"_s}},
        {u"Esc"_s,
         u"Exit Fullscreen / Back"_s,
         {.fr = u"Quitter le plein écran / Retour"_s,
          .es = u"Salir de pantalla completa / Atrás"_s,
          .de = u"Vollbild beenden / Zurück"_s,
          .tr = u"Tam Ekrandan Çık / Geri"_s,
          .it = u"Esci da schermo intero / Indietro"_s,
          .nl = u"Volledig scherm verlaten / Terug"_s,
          .pt = u"Sair da tela cheia / Voltar"_s,
          .ar = u"الخروج من ملء الشاشة / رجوع"_s}},
        {u"Ctrl+X"_s,
         u"Xtream Sign-In"_s,
         {.fr = u"Connexion Xtream"_s,
          .es = u"Inicio de sesión Xtream"_s,
          .de = u"Xtream-Anmeldung"_s,
          .tr = u"Xtream Girişi"_s,
          .it = u"Accesso Xtream"_s,
          .nl = u"Xtream-aanmelding"_s,
          .pt = u"Login Xtream"_s,
          .ar = u"تسجيل الدخول إلى Xtream"_s}},
        {u"Ctrl+O"_s,
         u"Import M3U"_s,
         {.fr = u"Importer un M3U"_s,
          .es = u"Importar M3U"_s,
          .de = u"M3U importieren"_s,
          .tr = u"M3U İçe Aktar"_s,
          .it = u"Importa M3U"_s,
          .nl = u"M3U importeren"_s,
          .pt = u"Importar M3U"_s,
          .ar = u"استيراد M3U"_s}},
        {u"Ctrl+D"_s,
         u"Direct Stream URL"_s,
         {.fr = u"URL de flux direct"_s,
          .es = u"URL de transmisión directa"_s,
          .de = u"Direkte Stream-URL"_s,
          .tr = u"Doğrudan Yayın URL’si"_s,
          .it = u"URL di streaming diretto"_s,
          .nl = u"Directe stream-URL"_s,
          .pt = u"URL de transmissão direta"_s,
          .ar = u"رابط بث مباشر"_s}},
        {u"Ctrl+R"_s,
         u"Refresh Source"_s,
         {.fr = u"Actualiser la source"_s,
          .es = u"Actualizar fuente"_s,
          .de = u"Quelle aktualisieren"_s,
          .tr = u"Kaynağı Yenile"_s,
          .it = u"Aggiorna sorgente"_s,
          .nl = u"Bron vernieuwen"_s,
          .pt = u"Atualizar fonte"_s,
          .ar = u"تحديث المصدر"_s}},
    }};
    QList<AboutShortcutBadge> result;
    // Only the label passes through tr. For the Ctrl+F row, the keys are copied unchanged, while
    // tr receives "Search Catalog" with its eight variants and the localizations to choose by.
    for (const Badge &badge : badges)
        result.append({badge.keys, tr(l10n, badge.english, badge.variants)});
    return result;
}

// A fixed literal, not derived from build settings. The version 0.6.0-preview stands in it three
// times, the second time followed by the build number +8, so a version change has to touch all
// three places and a new build only the middle one.
QString aboutVersionText() {
    return u"Version 0.6.0-preview (Build 0.6.0-preview+8 \u2022 v0.6.0-preview)"_s;
}

// Joins four bullet points, parted by line breaks, into one string. The host names come from the
// constants of the cast photo and trailer code, so they follow a change there. The statements
// around them are fixed wording: a change in what is sent, stored or switched on by default must
// be carried into this text by hand.
QString aboutPrivacyText() {
    // Default-constructed settings supply the built-in service address, so an address set on
    // another settings object does not show here. Only the host name is taken, without scheme or
    // path.
    const QString suggestionHost = ImdbCastPhotoEnricherSettings{}.suggestionServiceBase.host();
    // Called without a length, fromUtf16 reads up to the terminating zero, so this constant and
    // the two trailer domains below must be zero-terminated.
    const QString photoHost = QString::fromUtf16(ImdbCastPhotoEnricher::photoHost);
    // Neighbouring literals with no plus between them are joined by the compiler, and a single _s
    // covers the joined whole. Nothing adds blanks at the seams, so the space that ends a piece,
    // as after "analytics", has to stay or two words run together.
    return u"\u2022 Playlists & Playback: Connects directly to the IPTV and guide servers you configure.\n"_s
           u"\u2022 Trailers: Watching a trailer connects to YouTube ("_s +
           QString::fromUtf16(trailer_host_page::kVideoSiteDomain) + u" / "_s +
           QString::fromUtf16(trailer_host_page::kPrivacyEnhancedDomain) + u") inside the trailer popup.\n"_s +
           u"\u2022 Experimental IMDb Cast Photos (Off by default): Only when enabled in Settings > Advanced, "
           u"displayed actor names without a provider photo are queried on demand against "_s +
           suggestionHost + u" (and headshots loaded from "_s + photoHost +
           u"). IPTV credentials, stream URLs, and account details are never sent.\n"_s +
           u"\u2022 Local Storage: Saved sign-ins, favorites, and watch history stay on this PC with no analytics "
           u"or tracking."_s;
}

// Readers find each value by its key, so a key renamed here must be renamed there as well; the
// compiler does not notice a mismatch. The badges are not part of the map: shortcutsTitle is only
// their heading, and the list comes from aboutShortcutBadges.
QVariantMap aboutTexts(const AppLocalizations &l10n) {
    // QVariantMap sorts by key, so the order written here is not kept: iteration starts at
    // displayName, not at title.
    return {
        {u"title"_s, l10n.settingsSectionAbout()},
        {u"subtitle"_s, tr(l10n, u"Application version, privacy overview, and keyboard shortcuts."_s,
                           {.fr = u"Version de l’application, aperçu de la confidentialité et raccourcis clavier."_s,
                            .es = u"Versión de la aplicación, resumen de privacidad y atajos de teclado."_s,
                            .de = u"App-Version, Datenschutzübersicht und Tastenkürzel."_s,
                            .tr = u"Uygulama sürümü, gizlilik özeti ve klavye kısayolları."_s,
                            .it = u"Versione dell’app, panoramica sulla privacy e scorciatoie da tastiera."_s,
                            .nl = u"App-versie, privacyoverzicht en sneltoetsen."_s,
                            .pt = u"Versão do aplicativo, visão geral de privacidade e atalhos de teclado."_s,
                            .ar = u"إصدار التطبيق ونظرة عامة على الخصوصية واختصارات لوحة المفاتيح."_s})},
        {u"displayName"_s, app_identity::displayName()},
        {u"version"_s, aboutVersionText()},
        {u"platform"_s, u"Linux x64 Desktop"_s},
        {u"privacyTitle"_s, tr(l10n, u"Privacy & Network Connections"_s,
                               {.fr = u"Confidentialité et connexions réseau"_s,
                                .es = u"Privacidad y conexiones de red"_s,
                                .de = u"Datenschutz & Netzwerkverbindungen"_s,
                                .tr = u"Gizlilik ve Ağ Bağlantıları"_s,
                                .it = u"Privacy e connessioni di rete"_s,
                                .nl = u"Privacy & netwerkverbindingen"_s,
                                .pt = u"Privacidade e conexões de rede"_s,
                                .ar = u"الخصوصية واتصالات الشبكة"_s})},
        {u"privacyText"_s, aboutPrivacyText()},
        {u"shortcutsTitle"_s, tr(l10n, u"Keyboard Shortcuts"_s,
                                 {.fr = u"Raccourcis clavier"_s,
                                  .es = u"Atajos de teclado"_s,
                                  .de = u"Tastenkürzel"_s,
                                  .tr = u"Klavye Kısayolları"_s,
                                  .it = u"Scorciatoie da tastiera"_s,
                                  .nl = u"Sneltoetsen"_s,
                                  .pt = u"Atalhos de teclado"_s,
                                  .ar = u"اختصارات لوحة المفاتيح"_s})},
        {u"licensesButton"_s, tr(l10n, u"View Open-Source Licenses"_s,
                                 {.fr = u"Voir les licences open source"_s,
                                  .es = u"Ver licencias de código abierto"_s,
                                  .de = u"Open-Source-Lizenzen anzeigen"_s,
                                  .tr = u"Açık Kaynak Lisanslarını Görüntüle"_s,
                                  .it = u"Visualizza licenze open source"_s,
                                  .nl = u"Opensourcelicenties bekijken"_s,
                                  .pt = u"Ver licenças de código aberto"_s,
                                  .ar = u"عرض تراخيص المصادر المفتوحة"_s})},
    };
}

} // namespace nimbral
