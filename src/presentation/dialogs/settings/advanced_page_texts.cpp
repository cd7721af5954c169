/*
 * Holds the translated phrases of the Advanced page in one constant table and looks them up by
 * enumerator. A caller passes the current localisation and an AdvancedText value; advancedText
 * finds the row and hands its English text and its variants to tr, which returns the string to
 * show. Nothing is cached here, so callers must ask again after a language change. Six phrases go
 * straight into the page's text map, while startPlayingFirst, castPhotosLead and castPhotosTail
 * are used when the page state is computed.
 */
#include "presentation/dialogs/settings/advanced_page_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"

#include <array>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

namespace advanced_phrases {

// One row of the table. It is an aggregate with no constructor, so the rows fill it by position:
// the enumerator, the English text, then the braces with the variants. Changing the order of these
// fields means changing each row as well. The row owns its strings, and a lookup reads them by
// reference without altering them, so one table can serve every call.
struct Phrase {
    // The only link between a row and its enumerator. Lookup compares this value and never uses
    // the row's position, so rows may be reordered freely and need not follow the order of the
    // enum. It should be unique: with two rows for the same id the first would be found and the
    // second would never be shown.
    AdvancedText id;
    // Kept apart from the variants, which have no English entry. Long texts are split into
    // adjacent literals that the compiler joins, with the suffix on the last piece making one
    // QString of the whole. No space is added at a join, so each piece must carry its own: "for an
    // external " followed by "player." reads correctly only because of the blank before the
    // closing quote.
    QString english;
    // Filled with designated initialisers, which C++ accepts only in the order in which TrVariants
    // declares its members, so a new row must keep the sequence fr, es, de, tr, it, nl, pt, ar. A
    // language left out still compiles, because the member then takes its default value, so a
    // forgotten translation is not reported by the compiler. The accented and Arabic letters are
    // written directly in the literals, so the file's encoding must be preserved when it is
    // edited.
    TrVariants variants;
};

// The array's type and length are deduced from the rows, which is why each one spells out Phrase;
// adding a row needs no count to be updated. Some wording depends on how the page joins it.
// castPhotosLead ends without a full stop in each language, because the page appends the host in
// brackets and then the stop: "… from IMDb suggestions" becomes "… from IMDb suggestions (host). "
// and castPhotosTail follows as a new sentence. A stop added to the lead in a translation would
// appear before the bracket.
const std::array kPhrases{
    Phrase{AdvancedText::subtitle,
           u"External player stream handoff, technical details, and troubleshooting diagnostics."_s,
           {.fr = u"Transfert du flux vers un lecteur externe, détails techniques et diagnostics de dépannage."_s,
            .es = u"Envío del flujo a un reproductor externo, detalles técnicos y diagnósticos de solución de "
                  u"problemas."_s,
            .de = u"Stream-Übergabe an externe Player, technische Details und Diagnose zur Fehlerbehebung."_s,
            .tr = u"Harici oynatıcıya yayın aktarımı, teknik ayrıntılar ve sorun giderme tanılamaları."_s,
            .it = u"Passaggio dello stream a un lettore esterno, dettagli tecnici e diagnostica per la risoluzione "
                  u"dei problemi."_s,
            .nl = u"Stream doorgeven aan een externe speler, technische details en diagnose voor probleemoplossing."_s,
            .pt = u"Envio do stream para um player externo, detalhes técnicos e diagnósticos para solução de "
                  u"problemas."_s,
            .ar = u"تمرير البث إلى مشغّل خارجي، والتفاصيل التقنية، وتشخيصات استكشاف الأخطاء."_s}},
    Phrase{AdvancedText::externalPlayerTitle,
           u"External Player Stream URL Handoff"_s,
           {.fr = u"Transfert de l’URL du flux vers un lecteur externe"_s,
            .es = u"Envío de la URL del flujo a un reproductor externo"_s,
            .de = u"Stream-URL an externen Player übergeben"_s,
            .tr = u"Yayın URL’sini Harici Oynatıcıya Aktarma"_s,
            .it = u"Passaggio dell’URL dello stream a un lettore esterno"_s,
            .nl = u"Stream-URL doorgeven aan externe speler"_s,
            .pt = u"Envio da URL do stream para um player externo"_s,
            .ar = u"تمرير رابط البث إلى مشغّل خارجي"_s}},
    Phrase{AdvancedText::startPlayingFirst,
           u"Start playing a Live TV channel, Movie, or Episode first to copy its stream URL for an external "
           u"player."_s,
           {.fr = u"Lancez d’abord une chaîne TV en direct, un film ou un épisode pour copier son URL de flux pour "
                  u"un lecteur externe."_s,
            .es = u"Reproduzca primero un canal de TV en directo, una película o un episodio para copiar su URL de "
                  u"flujo para un reproductor externo."_s,
            .de = u"Starten Sie zuerst einen Live-TV-Sender, einen Film oder eine Episode, um die Stream-URL für "
                  u"einen externen Player zu kopieren."_s,
            .tr = u"Harici bir oynatıcı için yayın URL’sini kopyalamak üzere önce bir Canlı TV kanalı, film veya "
                  u"bölüm oynatın."_s,
            .it = u"Avvia prima un canale TV in diretta, un film o un episodio per copiarne l’URL dello stream per "
                  u"un lettore esterno."_s,
            .nl = u"Speel eerst een live-tv-zender, film of aflevering af om de stream-URL voor een externe speler "
                  u"te kopiëren."_s,
            .pt = u"Reproduza primeiro um canal de TV ao vivo, um filme ou um episódio para copiar a URL do stream "
                  u"para um player externo."_s,
            .ar = u"شغّل أولاً قناة بث مباشر أو فيلماً أو حلقة لنسخ رابط البث الخاص بها لمشغّل خارجي."_s}},
    Phrase{AdvancedText::externalPlayerWarning,
           u"Warning: The copied stream URL may contain private account credentials or tokens. Do not share it "
           u"publicly."_s,
           {.fr = u"Attention : l’URL de flux copiée peut contenir des identifiants ou jetons privés du compte. Ne la "
                  u"partagez pas publiquement."_s,
            .es = u"Advertencia: la URL del flujo copiada puede contener credenciales o tokens privados de la cuenta. "
                  u"No la comparta públicamente."_s,
            .de = u"Warnung: Die kopierte Stream-URL kann private Zugangsdaten oder Tokens des Kontos enthalten. "
                  u"Teilen Sie sie nicht öffentlich."_s,
            .tr = u"Uyarı: Kopyalanan yayın URL’si özel hesap kimlik bilgileri veya belirteçler içerebilir. Herkese "
                  u"açık paylaşmayın."_s,
            .it = u"Attenzione: l’URL dello stream copiato può contenere credenziali o token privati dell’account. "
                  u"Non condividerlo pubblicamente."_s,
            .nl = u"Waarschuwing: de gekopieerde stream-URL kan privé-inloggegevens of tokens van het account "
                  u"bevatten. Deel hem niet openbaar."_s,
            .pt = u"Aviso: a URL do stream copiada pode conter credenciais ou tokens privados da conta. Não a "
                  u"compartilhe publicamente."_s,
            .ar = u"تحذير: قد يحتوي رابط البث المنسوخ على بيانات اعتماد أو رموز خاصة بالحساب. لا تشاركه علناً."_s}},
    Phrase{AdvancedText::castPhotosTitle,
           u"Experimental IMDb Cast Photos"_s,
           {.fr = u"Photos des acteurs IMDb (expérimental)"_s,
            .es = u"Fotos del reparto de IMDb (experimental)"_s,
            .de = u"Experimentelle IMDb-Besetzungsfotos"_s,
            .tr = u"Deneysel IMDb Oyuncu Fotoğrafları"_s,
            .it = u"Foto del cast da IMDb (sperimentale)"_s,
            .nl = u"Experimentele IMDb-castfoto’s"_s,
            .pt = u"Fotos do elenco do IMDb (experimental)"_s,
            .ar = u"صور طاقم التمثيل من IMDb (تجريبي)"_s}},
    Phrase{AdvancedText::experimental,
           u"Experimental"_s,
           {.fr = u"Expérimental"_s,
            .es = u"Experimental"_s,
            .de = u"Experimentell"_s,
            .tr = u"Deneysel"_s,
            .it = u"Sperimentale"_s,
            .nl = u"Experimenteel"_s,
            .pt = u"Experimental"_s,
            .ar = u"تجريبي"_s}},
    Phrase{AdvancedText::castPhotosLead,
           u"Off by default. When enabled, missing actor photos on Movie and Series details pages are requested on "
           u"demand from IMDb suggestions"_s,
           {.fr = u"Désactivé par défaut. Une fois activé, les photos d’acteurs manquantes des pages de détails des "
                  u"films et séries sont demandées à la volée aux suggestions IMDb"_s,
            .es = u"Desactivado por defecto. Al activarlo, las fotos de actores que faltan en las páginas de "
                  u"detalles de películas y series se solicitan bajo demanda a las sugerencias de IMDb"_s,
            .de = u"Standardmäßig aus. Wenn aktiviert, werden fehlende Schauspielerfotos auf den Detailseiten von "
                  u"Filmen und Serien bei Bedarf von den IMDb-Vorschlägen abgerufen"_s,
            .tr = u"Varsayılan olarak kapalı. Etkinleştirildiğinde, Film ve Dizi ayrıntı sayfalarındaki eksik "
                  u"oyuncu fotoğrafları gerektiğinde IMDb önerilerinden istenir"_s,
            .it = u"Disattivato per impostazione predefinita. Se attivato, le foto mancanti degli attori nelle "
                  u"pagine di dettaglio di film e serie vengono richieste su richiesta ai suggerimenti di IMDb"_s,
            .nl = u"Standaard uit. Indien ingeschakeld worden ontbrekende acteursfoto’s op detailpagina’s van films "
                  u"en series op verzoek opgevraagd bij IMDb-suggesties"_s,
            .pt = u"Desativado por padrão. Quando ativado, as fotos de atores ausentes nas páginas de detalhes de "
                  u"filmes e séries são solicitadas sob demanda às sugestões do IMDb"_s,
            .ar = u"معطّل افتراضياً. عند تفعيله، تُطلب صور الممثلين الناقصة في صفحات تفاصيل الأفلام والمسلسلات عند "
                  u"الحاجة من اقتراحات IMDb"_s}},
    Phrase{AdvancedText::castPhotosTail,
           u"Provider-supplied cast photos always take priority, ambiguous names stay text-only, and cast lists or "
           u"character roles are never altered."_s,
           {.fr = u"Les photos fournies par le fournisseur restent prioritaires, les noms ambigus restent en texte "
                  u"seul et les distributions ou rôles ne sont jamais modifiés."_s,
            .es = u"Las fotos del proveedor siempre tienen prioridad, los nombres ambiguos quedan solo como texto y "
                  u"las listas de reparto o los papeles nunca se modifican."_s,
            .de = u"Vom Anbieter gelieferte Fotos haben immer Vorrang, mehrdeutige Namen bleiben reiner Text, und "
                  u"Besetzungslisten oder Rollen werden nie verändert."_s,
            .tr = u"Sağlayıcının verdiği oyuncu fotoğrafları her zaman önceliklidir, belirsiz adlar yalnızca metin "
                  u"kalır ve oyuncu listeleri ya da karakter rolleri asla değiştirilmez."_s,
            .it = u"Le foto fornite dal provider hanno sempre la priorità, i nomi ambigui restano solo testo e gli "
                  u"elenchi del cast o i ruoli non vengono mai modificati."_s,
            .nl = u"Castfoto’s van de aanbieder gaan altijd voor, dubbelzinnige namen blijven alleen tekst en "
                  u"castlijsten of rollen worden nooit gewijzigd."_s,
            .pt = u"As fotos fornecidas pelo provedor sempre têm prioridade, nomes ambíguos ficam apenas como texto "
                  u"e listas de elenco ou papéis nunca são alterados."_s,
            .ar = u"تبقى صور الطاقم التي يوفرها المزوّد ذات أولوية دائماً، وتبقى الأسماء الملتبسة نصاً فقط، ولا تُغيَّر "
                  u"قوائم الطاقم أو أدوار الشخصيات أبداً."_s}},
    Phrase{AdvancedText::castPhotosPrivacy,
           u"Privacy & Licensing: Sends only normalized actor names to IMDb (never IPTV credentials, stream URLs, "
           u"or account info). Uses an undocumented public suggestion endpoint that is not licensed for commercial "
           u"redistribution."_s,
           {.fr = u"Confidentialité et licences : seuls les noms d’acteurs normalisés sont envoyés à IMDb (jamais "
                  u"d’identifiants IPTV, d’URL de flux ni d’informations de compte). Utilise un point d’accès public "
                  u"de suggestions non documenté, sans licence de redistribution commerciale."_s,
            .es = u"Privacidad y licencias: solo envía a IMDb nombres de actores normalizados (nunca credenciales "
                  u"IPTV, URL de flujos ni datos de la cuenta). Usa un punto de acceso público de sugerencias no "
                  u"documentado y sin licencia para redistribución comercial."_s,
            .de = u"Datenschutz und Lizenz: Sendet nur normalisierte Schauspielernamen an IMDb (nie IPTV-Zugangsdaten, "
                  u"Stream-URLs oder Kontodaten). Nutzt einen undokumentierten öffentlichen Vorschlagsendpunkt, der "
                  u"nicht für kommerzielle Weiterverbreitung lizenziert ist."_s,
            .tr = u"Gizlilik ve Lisans: IMDb’ye yalnızca normalleştirilmiş oyuncu adları gönderilir (asla IPTV kimlik "
                  u"bilgileri, yayın URL’leri veya hesap bilgileri gönderilmez). Ticari yeniden dağıtım için "
                  u"lisanslanmamış, belgelenmemiş herkese açık bir öneri uç noktası kullanır."_s,
            .it = u"Privacy e licenze: invia a IMDb solo nomi di attori normalizzati (mai credenziali IPTV, URL degli "
                  u"stream o dati dell’account). Usa un endpoint pubblico di suggerimenti non documentato e non "
                  u"concesso in licenza per la ridistribuzione commerciale."_s,
            .nl = u"Privacy en licenties: stuurt alleen genormaliseerde acteursnamen naar IMDb (nooit IPTV-gegevens, "
                  u"stream-URL’s of accountinfo). Gebruikt een ongedocumenteerd openbaar suggestie-eindpunt dat niet "
                  u"is gelicentieerd voor commerciële herverspreiding."_s,
            .pt = u"Privacidade e licenciamento: envia ao IMDb apenas nomes de atores normalizados (nunca credenciais "
                  u"IPTV, URLs de stream ou dados da conta). Usa um endpoint público de sugestões não documentado, "
                  u"sem licença para redistribuição comercial."_s,
            .ar = u"الخصوصية والترخيص: يرسل إلى IMDb أسماء الممثلين الموحّدة فقط (ولا يرسل أبداً بيانات اعتماد IPTV أو "
                  u"روابط البث أو معلومات الحساب). يستخدم نقطة اقتراحات عامة غير موثّقة وغير مرخّصة لإعادة التوزيع "
                  u"التجاري."_s}},
};

} // namespace advanced_phrases

} // namespace

// Works by a linear search, which is cheap for nine rows. Asking for castPhotosTail, the eighth
// row, passes over seven rows and returns at the eighth. This is a free function and not a member
// of a QObject, so tr here is the project's own function taking a localisation, not Qt's
// QObject::tr. The result depends on the language of l10n at the time of the call and does not
// change afterwards.
QString advancedText(const AppLocalizations &l10n, AdvancedText text) {
    // The loop takes each row by const reference. Copying it instead would copy the English string
    // and the whole set of variants for every row passed over, since only the id is needed until a
    // match is found. The return inside the loop ends the search at the first match.
    for (const advanced_phrases::Phrase &phrase : advanced_phrases::kPhrases)
        if (phrase.id == text) return tr(l10n, phrase.english, phrase.variants);
    // Reached only when no row carries the requested id. Adding an enumerator without a row
    // therefore compiles and gives an empty string, which would show as a blank label on the page.
    // Add the enumerator and its row together.
    return {};
}

} // namespace nimbral
