/*
 * Builds the Appearance page's wording for the language carried by the AppLocalizations passed in.
 * A few texts come from its own accessors; the others are written here as an English sentence with
 * eight translations, and tr receives both. The results are plain strings fixed at the time of the
 * call, so a language change takes effect only when the caller asks again, as
 * AppearancePageViewModel does in rebuildTexts and recompute. Wording needed in more than one
 * place has its own function, and the English poster captions stay in the preview table of
 * appearance_page_state.cpp.
 */
#include "presentation/dialogs/settings/appearance_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/settings/appearance_page_state.h"

#include <array>

namespace nimbral {

using namespace Qt::StringLiterals;

// Returns one map with all the fixed wording of the page, which the view model stores whole and
// exposes as its texts property. The keys are a contract with their readers: recompute looks up
// "livePreview" by name to build the preview heading, and a lookup of a missing key in a
// QVariantMap yields an invalid value that converts to an empty string, so a renamed key loses its
// text without any error. Wording that depends on a setting, such as the chip labels and the
// preview caption, is left out because it changes with the state and not only with the language.
QVariantMap appearanceTexts(const AppLocalizations &l10n) {
    // The map sorts by key, so the order of entries here follows the page only for the reader's
    // sake, and a repeated key would replace the earlier text. Long sentences are split into
    // adjacent literals that the compiler joins before the closing _s applies; each piece but the
    // last must therefore end with its own space, or two words run together. Shortcuts are part of
    // the wording: T in the theater subtitle, F and F11 in the fullscreen subtitle. If a key
    // binding changes, the English sentence and all eight translations have to change with it.
    return {
        {u"title"_s, l10n.settingsSectionAppearance()},
        {u"subtitle"_s,
         tr(l10n, u"Adjust application language, catalog poster size, playback layout modes, and default sort order."_s,
            {.fr = u"Réglez la langue de l’application, la taille des affiches, les modes d’affichage de la lecture "
                   u"et l’ordre de tri par défaut."_s,
             .es = u"Ajuste el idioma de la aplicación, el tamaño de los pósteres, los modos de diseño de "
                   u"reproducción y el orden predeterminado."_s,
             .de = u"Passen Sie App-Sprache, Postergröße, Wiedergabe-Layoutmodi und Standardsortierung an."_s,
             .tr = u"Uygulama dilini, katalog afiş boyutunu, oynatma düzeni modlarını ve varsayılan sıralamayı "
                   u"ayarlayın."_s,
             .it = u"Regola lingua dell’app, dimensione delle locandine, modalità di layout della riproduzione e "
                   u"ordinamento predefinito."_s,
             .nl = u"Pas de app-taal, postergrootte, weergave-indelingen en standaardsortering aan."_s,
             .pt = u"Ajuste o idioma do aplicativo, o tamanho dos pôsteres, os modos de layout de reprodução e a "
                   u"ordem padrão."_s,
             .ar = u"اضبط لغة التطبيق وحجم الملصقات وأوضاع تخطيط التشغيل وترتيب الفرز الافتراضي."_s})},
        {u"languageTitle"_s, l10n.settingsLanguageTitle()},
        {u"languageDescription"_s, l10n.settingsLanguageDescription()},
        {u"posterTitle"_s, tr(l10n, u"Poster Size"_s,
                              {.fr = u"Taille des affiches"_s,
                               .es = u"Tamaño de los pósteres"_s,
                               .de = u"Postergröße"_s,
                               .tr = u"Afiş Boyutu"_s,
                               .it = u"Dimensione locandine"_s,
                               .nl = u"Postergrootte"_s,
                               .pt = u"Tamanho dos pôsteres"_s,
                               .ar = u"حجم الملصقات"_s})},
        {u"posterDescription"_s,
         tr(l10n,
            u"Scale posters, 2-line titles, and rating badges in Movies and Series for comfortable viewing from any "
            u"distance."_s,
            {.fr = u"Ajustez les affiches, les titres sur 2 lignes et les badges de note des films et séries pour un "
                   u"confort de lecture à toute distance."_s,
             .es = u"Escale pósteres, títulos de 2 líneas e insignias de valoración en Películas y Series para verlos "
                   u"cómodamente a cualquier distancia."_s,
             .de = u"Skalieren Sie Poster, zweizeilige Titel und Bewertungsabzeichen in Filmen und Serien für "
                   u"angenehmes Sehen aus jeder Entfernung."_s,
             .tr = u"Filmler ve Dizilerde afişleri, 2 satırlık başlıkları ve puan rozetlerini her mesafeden rahat "
                   u"izleme için ölçeklendirin."_s,
             .it = u"Ridimensiona locandine, titoli su 2 righe e badge di valutazione in Film e Serie per una visione "
                   u"comoda da qualsiasi distanza."_s,
             .nl = u"Schaal posters, titels van 2 regels en beoordelingsbadges in Films en Series voor prettig kijken "
                   u"vanaf elke afstand."_s,
             .pt = u"Ajuste pôsteres, títulos de 2 linhas e selos de avaliação em Filmes e Séries para uma "
                   u"visualização confortável a qualquer distância."_s,
             .ar = u"غيّر حجم الملصقات والعناوين ذات السطرين وشارات التقييم في الأفلام والمسلسلات لمشاهدة مريحة من "
                   u"أي مسافة."_s})},
        {u"livePreview"_s, tr(l10n, u"Live Preview"_s,
                              {.fr = u"Aperçu en direct"_s,
                               .es = u"Vista previa en vivo"_s,
                               .de = u"Live-Vorschau"_s,
                               .tr = u"Canlı Önizleme"_s,
                               .it = u"Anteprima dal vivo"_s,
                               .nl = u"Live voorbeeld"_s,
                               .pt = u"Pré-visualização ao vivo"_s,
                               .ar = u"معاينة مباشرة"_s})},
        {u"theaterTitle"_s, tr(l10n, u"Theater Mode"_s, theaterModeVariants())},
        {u"theaterSubtitle"_s,
         tr(l10n, u"Hide sidebars during playback so video fills the window (Shortcut: T)."_s,
            {.fr = u"Masquer les panneaux latéraux pendant la lecture pour que la vidéo remplisse la fenêtre "
                   u"(raccourci : T)."_s,
             .es = u"Ocultar las barras laterales durante la reproducción para que el video llene la ventana "
                   u"(atajo: T)."_s,
             .de = u"Seitenleisten während der Wiedergabe ausblenden, damit das Video das Fenster füllt "
                   u"(Tastenkürzel: T)."_s,
             .tr = u"Video pencereyi doldursun diye oynatma sırasında kenar çubuklarını gizle (Kısayol: T)."_s,
             .it = u"Nascondi le barre laterali durante la riproduzione così il video riempie la finestra "
                   u"(scorciatoia: T)."_s,
             .nl = u"Verberg zijbalken tijdens afspelen zodat de video het venster vult (sneltoets: T)."_s,
             .pt = u"Ocultar as barras laterais durante a reprodução para o vídeo preencher a janela (atalho: T)."_s,
             .ar = u"إخفاء الأشرطة الجانبية أثناء التشغيل ليملأ الفيديو النافذة (الاختصار: T)."_s})},
        {u"fullscreenTitle"_s, tr(l10n, u"Fullscreen Window Mode"_s,
                                  {.fr = u"Mode fenêtre plein écran"_s,
                                   .es = u"Modo de ventana a pantalla completa"_s,
                                   .de = u"Vollbild-Fenstermodus"_s,
                                   .tr = u"Tam Ekran Pencere Modu"_s,
                                   .it = u"Modalità finestra a schermo intero"_s,
                                   .nl = u"Volledig scherm"_s,
                                   .pt = u"Modo de janela em tela cheia"_s,
                                   .ar = u"وضع النافذة بملء الشاشة"_s})},
        {u"fullscreenSubtitle"_s,
         tr(l10n, u"Expand DarezaZuruvo across the screen with auto-hiding controls (Shortcut: F or F11)."_s,
            {.fr = u"Étendre DarezaZuruvo sur tout l’écran avec des commandes masquées automatiquement "
                   u"(raccourci : F ou F11)."_s,
             .es = u"Expandir DarezaZuruvo a toda la pantalla con controles que se ocultan solos (atajo: F o F11)."_s,
             .de = u"DarezaZuruvo bildschirmfüllend mit automatisch ausgeblendeten Steuerelementen anzeigen "
                   u"(Tastenkürzel: F oder F11)."_s,
             .tr = u"DarezaZuruvo’yu otomatik gizlenen kontrollerle tüm ekrana yay (Kısayol: F veya F11)."_s,
             .it = u"Espandi DarezaZuruvo a tutto schermo con controlli che si nascondono da soli "
                   u"(scorciatoia: F o F11)."_s,
             .nl = u"Toon DarezaZuruvo schermvullend met automatisch verbergende bediening (sneltoets: F of F11)."_s,
             .pt = u"Expandir o DarezaZuruvo por toda a tela com controles que se ocultam sozinhos "
                   u"(atalho: F ou F11)."_s,
             .ar = u"توسيع DarezaZuruvo على الشاشة بأكملها مع عناصر تحكم تختفي تلقائياً (الاختصار: F أو F11)."_s})},
        {u"movieSortTitle"_s, tr(l10n, u"Movies Sort Order"_s,
                                 {.fr = u"Tri des films"_s,
                                  .es = u"Orden de las películas"_s,
                                  .de = u"Sortierung der Filme"_s,
                                  .tr = u"Film Sıralaması"_s,
                                  .it = u"Ordinamento dei film"_s,
                                  .nl = u"Sortering van films"_s,
                                  .pt = u"Ordem dos filmes"_s,
                                  .ar = u"ترتيب الأفلام"_s})},
        {u"movieSortSubtitle"_s, tr(l10n, u"Default ordering used in the Movies poster grid."_s,
                                    {.fr = u"Ordre par défaut de la grille d’affiches des films."_s,
                                     .es = u"Orden predeterminado de la cuadrícula de pósteres de Películas."_s,
                                     .de = u"Standardreihenfolge im Postergitter der Filme."_s,
                                     .tr = u"Filmler afiş ızgarasında kullanılan varsayılan sıralama."_s,
                                     .it = u"Ordine predefinito della griglia di locandine dei film."_s,
                                     .nl = u"Standaardvolgorde in het postergrid van Films."_s,
                                     .pt = u"Ordem padrão da grade de pôsteres de Filmes."_s,
                                     .ar = u"الترتيب الافتراضي المستخدم في شبكة ملصقات الأفلام."_s})},
        {u"seriesSortTitle"_s, tr(l10n, u"Series Sort Order"_s,
                                  {.fr = u"Tri des séries"_s,
                                   .es = u"Orden de las series"_s,
                                   .de = u"Sortierung der Serien"_s,
                                   .tr = u"Dizi Sıralaması"_s,
                                   .it = u"Ordinamento delle serie"_s,
                                   .nl = u"Sortering van series"_s,
                                   .pt = u"Ordem das séries"_s,
                                   .ar = u"ترتيب المسلسلات"_s})},
        {u"seriesSortSubtitle"_s, tr(l10n, u"Default ordering used in the Series poster grid."_s,
                                     {.fr = u"Ordre par défaut de la grille d’affiches des séries."_s,
                                      .es = u"Orden predeterminado de la cuadrícula de pósteres de Series."_s,
                                      .de = u"Standardreihenfolge im Postergitter der Serien."_s,
                                      .tr = u"Diziler afiş ızgarasında kullanılan varsayılan sıralama."_s,
                                      .it = u"Ordine predefinito della griglia di locandine delle serie."_s,
                                      .nl = u"Standaardvolgorde in het postergrid van Series."_s,
                                      .pt = u"Ordem padrão da grade de pôsteres de Séries."_s,
                                      .ar = u"الترتيب الافتراضي المستخدم في شبكة ملصقات المسلسلات."_s})},
        {u"themeTitle"_s, tr(l10n, u"Active Theme"_s,
                             {.fr = u"Thème actif"_s,
                              .es = u"Tema activo"_s,
                              .de = u"Aktives Design"_s,
                              .tr = u"Etkin Tema"_s,
                              .it = u"Tema attivo"_s,
                              .nl = u"Actief thema"_s,
                              .pt = u"Tema ativo"_s,
                              .ar = u"السمة النشطة"_s})},
        {u"themeSubtitle"_s,
         tr(l10n, u"Obsidian Broadcast (Charcoal & Cyan) \u2014 Dark palette tuned for comfortable viewing."_s,
            {.fr = u"Obsidian Broadcast (anthracite et cyan) \u2014 Palette sombre réglée pour un visionnage "
                   u"confortable."_s,
             .es = u"Obsidian Broadcast (carbón y cian) \u2014 Paleta oscura ajustada para una visualización "
                   u"cómoda."_s,
             .de = u"Obsidian Broadcast (Anthrazit & Cyan) \u2014 Dunkle Palette für angenehmes Sehen."_s,
             .tr = u"Obsidian Broadcast (Kömür ve Camgöbeği) \u2014 Rahat izleme için ayarlanmış koyu palet."_s,
             .it = u"Obsidian Broadcast (antracite e ciano) \u2014 Tavolozza scura pensata per una visione "
                   u"confortevole."_s,
             .nl = u"Obsidian Broadcast (antraciet & cyaan) \u2014 Donker palet afgestemd op prettig kijken."_s,
             .pt = u"Obsidian Broadcast (carvão e ciano) \u2014 Paleta escura ajustada para uma visualização "
                   u"confortável."_s,
             .ar = u"Obsidian Broadcast (فحمي وسماوي) \u2014 لوحة ألوان داكنة مضبوطة لمشاهدة مريحة."_s})},
        {u"defaultPill"_s, appearanceDefaultText(l10n)},
    };
}

// Holds only the translations of the theater mode name; the English text comes from the caller, as
// appearanceTexts does with "Theater Mode". Keeping the variants in a function of their own lets
// other code use the same translations without copying them. The reference points to a
// function-local static, so it stays valid after the call and callers may keep it, but they cannot
// alter the shared texts through it.
const TrVariants &theaterModeVariants() {
    // Built once, on the first call, and the language guarantees that this happens only once even
    // if several threads arrive together. The designated initializers have to follow the order in
    // which TrVariants declares its members, so a new language goes in at the matching position
    // here and in every other list. A language left out still compiles and merely keeps the
    // member's default, so a forgotten translation is not reported as an error.
    static const TrVariants variants{.fr = u"Mode cinéma"_s,
                                     .es = u"Modo cine"_s,
                                     .de = u"Kinomodus"_s,
                                     .tr = u"Sinema Modu"_s,
                                     .it = u"Modalità cinema"_s,
                                     .nl = u"Theatermodus"_s,
                                     .pt = u"Modo cinema"_s,
                                     .ar = u"وضع المسرح"_s};
    return variants;
}

// Gives the one word that marks a default, so that the "defaultPill" text and the medium poster
// chip always agree. The chip adds its own space and parentheses: in German this returns
// "Standard" and the chip's label ends in " (Standard)". Return the bare word here, without
// punctuation, or the chip would show it twice. Unlike the rest of the map, it is also fetched on
// every recompute, because the chip labels belong to the state.
QString appearanceDefaultText(const AppLocalizations &l10n) {
    return tr(l10n, u"Default"_s,
              {.fr = u"Par défaut"_s,
               .es = u"Predeterminado"_s,
               .de = u"Standard"_s,
               .tr = u"Varsayılan"_s,
               .it = u"Predefinito"_s,
               .nl = u"Standaard"_s,
               .pt = u"Padrão"_s,
               .ar = u"افتراضي"_s});
}

// Translates the line under the live preview for one poster size. The English wording is not
// repeated here but taken from posterPreview, so the English captions and their translations live
// in two tables that must be edited together: a new meaning in one needs the same change in the
// other. previewValues calls this on every recompute, so the caption follows both the chosen size
// and the current language.
QString posterPreviewCaption(const AppLocalizations &l10n, CatalogPosterSize size) {
    // One row per poster size, in the order of the enum's values and of the layouts table in
    // posterPreview: compact, balanced default, large, extra large. Swapping two rows would
    // compile and then show a translated caption that belongs to another size, while English
    // stayed right. The array has a fixed length of four; a fifth row without a new length is a
    // compile error, but a longer length with a row missing gives empty variants. A new size
    // therefore needs a row here, a row in layouts and an entry in kPosterSizes. Being static, the
    // table is built once and reused.
    static const std::array<TrVariants, 4> variants{{
        {.fr = u"Grille compacte \u2022 Un maximum de titres visibles à la fois"_s,
         .es = u"Cuadrícula compacta \u2022 Máximo de títulos visibles a la vez"_s,
         .de = u"Kompaktes Raster \u2022 Maximal viele Titel auf einen Blick"_s,
         .tr = u"Kompakt ızgara \u2022 Aynı anda en fazla başlık"_s,
         .it = u"Griglia compatta \u2022 Il massimo dei titoli visibili insieme"_s,
         .nl = u"Compact raster \u2022 Zoveel mogelijk titels tegelijk zichtbaar"_s,
         .pt = u"Grade compacta \u2022 Máximo de títulos visíveis de uma vez"_s,
         .ar = u"شبكة مضغوطة \u2022 أكبر عدد من العناوين في آن واحد"_s},
        {.fr = u"Équilibre par défaut \u2022 Standard bureau et salon"_s,
         .es = u"Equilibrio predeterminado \u2022 Estándar para escritorio y salón"_s,
         .de = u"Ausgewogener Standard \u2022 Für Schreibtisch und Wohnzimmer"_s,
         .tr = u"Dengeli varsayılan \u2022 Masaüstü ve oturma odası standardı"_s,
         .it = u"Predefinito bilanciato \u2022 Standard per scrivania e salotto"_s,
         .nl = u"Gebalanceerde standaard \u2022 Voor bureau en woonkamer"_s,
         .pt = u"Padrão equilibrado \u2022 Ideal para mesa e sala de estar"_s,
         .ar = u"افتراضي متوازن \u2022 معيار سطح المكتب وغرفة المعيشة"_s},
        {.fr = u"Grandes cartes \u2022 Titres plus lisibles depuis le canapé"_s,
         .es = u"Tarjetas grandes \u2022 Títulos más fáciles de leer desde el sofá"_s,
         .de = u"Große Karten \u2022 Titel vom Sofa aus besser lesbar"_s,
         .tr = u"Büyük kartlar \u2022 Kanepeden daha kolay okunan başlıklar"_s,
         .it = u"Schede grandi \u2022 Titoli più leggibili dal divano"_s,
         .nl = u"Grote kaarten \u2022 Titels makkelijker leesbaar vanaf de bank"_s,
         .pt = u"Cartões grandes \u2022 Títulos mais fáceis de ler do sofá"_s,
         .ar = u"بطاقات كبيرة \u2022 قراءة أسهل للعناوين من الأريكة"_s},
        {.fr = u"Très grand \u2022 Lisibilité maximale depuis l’autre bout de la pièce"_s,
         .es = u"Extra grande \u2022 Máxima legibilidad desde el otro lado de la sala"_s,
         .de = u"Extra groß \u2022 Beste Lesbarkeit quer durch den Raum"_s,
         .tr = u"Ekstra Büyük \u2022 Odanın öbür ucundan en iyi okunabilirlik"_s,
         .it = u"Extra grande \u2022 Massima leggibilità dall’altro lato della stanza"_s,
         .nl = u"Extra groot \u2022 Maximale leesbaarheid van de andere kant van de kamer"_s,
         .pt = u"Extra grande \u2022 Máxima legibilidade do outro lado da sala"_s,
         .ar = u"كبير جداً \u2022 أقصى وضوح من الطرف الآخر للغرفة"_s},
    }};
    // Both lookups use the same numeric value, which is what pairs the English caption with its
    // translations. If large has the value 2, posterPreview supplies "Large cards • Easier title
    // reading from a couch" and the third row here supplies "Grandes cartes" for French and "Große
    // Karten" for German. toString copies the caption's view into a QString, the type the other tr
    // calls pass as well. A value outside the four rows makes at() throw std::out_of_range instead
    // of reading past the table.
    return tr(l10n, posterPreview(size).caption.toString(), variants.at(static_cast<std::size_t>(size)));
}

} // namespace nimbral
