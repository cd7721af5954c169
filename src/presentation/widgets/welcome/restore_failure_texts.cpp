/*
 * Words the explanation shown when saved library files cannot be opened, in the language of the
 * given localization. title() is the same for every failure, while subtitle() joins a sentence
 * saying that the files still exist with the advice from remedy(), or with a general hint when
 * remedy() has none. remedy() switches on the kind of failure and picks among the private helpers,
 * filling in a path or a ready-made terminal command. reasonSentence() stands apart: it tidies a
 * raw cause into a sentence without translating it. Commands are only put into text here, not run.
 */
#include "presentation/widgets/welcome/restore_failure_texts.h"

#include "l10n/nimbral_localization_build_context.h"

#include <QRegularExpression>

namespace nimbral::RestoreFailureTexts {

// Takes no failure, so it must stay true for every kind of remedy. Anything specific belongs in
// subtitle().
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

namespace {

// These are the Unicode characters LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL ISOLATE. They belong
// together: an isolate that is not closed runs on to the end of the paragraph and would take the
// following words with it.
const QChar kLeftToRightIsolate(0x2066);
const QChar kPopDirectionalIsolate(0x2069);

// A path or command read left to right in every language, kept whole among the words around it.
QString leftToRight(const QString &text) {
    // Without the isolate, the slashes and spaces of a path inside an Arabic sentence take their
    // direction from the surrounding text, and its parts can appear in the wrong order. The marks
    // are invisible but are real characters of the result, so they count in its length and in
    // comparisons.
    return kLeftToRightIsolate + text + kPopDirectionalIsolate;
}

// The path as a shell reads it back: quoted unless every character is plain.
QString shellWord(const QString &path) {
    // The pattern lists ASCII characters that the shell does not treat specially. A space, a $, a
    // ~ or an accented letter is not among them, so a path containing one goes on to be quoted.
    // The + asks for at least one character, so an empty path is quoted too and still stands as a
    // word of its own. Being static, the expression is built once and reused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch()) return path;
    QString quoted = path;
    // Nothing can be escaped inside single quotes, so each quote in the path becomes four
    // characters: close the quoting, an escaped quote, open it again. The path /tmp/it's here ends
    // up as '/tmp/it'\''s here'. This must happen before the outer quotes are added, or they would
    // be replaced as well.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// Opens every subtitle and introduces the files. The key file texts that may follow speak of
// "their key file" or "them" and rely on this sentence to say what is meant.
QString stillOnDevice(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("The files are still on this device but cannot be read."),
              {.fr = QStringLiteral("Les fichiers sont toujours sur cet appareil, mais ne peuvent pas être lus."),
               .es = QStringLiteral("Los archivos siguen en este dispositivo, pero no se pueden leer."),
               .de = QStringLiteral("Die Dateien sind noch auf diesem Gerät, können aber nicht gelesen werden."),
               .tr = QStringLiteral("Dosyalar hâlâ bu cihazda, ancak okunamıyor."),
               .it = QStringLiteral("I file sono ancora su questo dispositivo, ma non possono essere letti."),
               .nl = QStringLiteral("De bestanden staan nog op dit apparaat, maar kunnen niet worden gelezen."),
               .pt = QStringLiteral("Os ficheiros continuam neste dispositivo, mas não podem ser lidos."),
               .ar = QStringLiteral("لا تزال الملفات على هذا الجهاز، لكن تتعذّر قراءتها.")});
}

// The general hint for a failure without its own remedy. It points to a cause below it, so the
// view has to show one there. It also names the Retry choice, as the remedies do. The word for it
// is the same across these texts in each language, and it has to match the label the user sees.
QString fixTheCauseBelow(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Fix the cause below, then choose Retry."),
              {.fr = QStringLiteral("Corrigez la cause ci-dessous, puis choisissez Réessayer."),
               .es = QStringLiteral("Corrige la causa indicada abajo y elige Reintentar."),
               .de = QStringLiteral("Beheben Sie die unten genannte Ursache und wählen Sie dann „Erneut versuchen“."),
               .tr = QStringLiteral("Aşağıdaki nedeni giderin, ardından Yeniden Dene'yi seçin."),
               .it = QStringLiteral("Risolvi la causa indicata sotto, poi scegli Riprova."),
               .nl = QStringLiteral("Verhelp de oorzaak hieronder en kies dan Opnieuw proberen."),
               .pt = QStringLiteral("Corrija a causa indicada abaixo e escolha Tentar novamente."),
               .ar = QStringLiteral("أصلح السبب الموضّح أدناه، ثم اختر «إعادة المحاولة».")});
}

// The command arrives complete, already quoted for the shell and isolated, so it must not be
// wrapped again here. The placeholder keeps the command out of the translations, which therefore
// cannot alter it.
QString restrictKeyFile(const AppLocalizations &l10n, const QString &command) {
    // The arg() call at the end works on the text tr() has returned, so every translation needs
    // its own %1. In one without it the command would be missing and Qt would print a warning. Its
    // position is free: Turkish writes "%1 komutunu", which puts the case ending on the word for
    // command and not on the command itself.
    return tr(l10n,
              QStringLiteral("Their key file does not have the access rights the player needs, so it is not used. "
                             "Make it readable only by you: run %1 in a terminal, then choose Retry."),
              {.fr = QStringLiteral("Leur fichier de clé n'a pas les droits d'accès requis par le lecteur, il n'est "
                                    "donc pas utilisé. Rendez-le lisible par vous seul : exécutez %1 dans un "
                                    "terminal, puis choisissez Réessayer."),
               .es = QStringLiteral("Su archivo de clave no tiene los permisos que necesita el reproductor, así que "
                                    "no se usa. Haz que solo tú puedas leerlo: ejecuta %1 en una terminal y elige "
                                    "Reintentar."),
               .de = QStringLiteral("Ihre Schlüsseldatei hat nicht die Zugriffsrechte, die der Player braucht, und "
                                    "wird deshalb nicht verwendet. Machen Sie sie nur für Sie lesbar: Führen Sie %1 "
                                    "in einem Terminal aus und wählen Sie dann „Erneut versuchen“."),
               .tr = QStringLiteral("Anahtar dosyaları oynatıcının gerektirdiği erişim izinlerine sahip değil, bu "
                                    "yüzden kullanılmıyor. Dosyayı yalnızca sizin okuyabileceğiniz hâle getirin: bir "
                                    "terminalde %1 komutunu çalıştırın, ardından Yeniden Dene'yi seçin."),
               .it = QStringLiteral("Il loro file della chiave non ha i permessi richiesti dal lettore, quindi non "
                                    "viene usato. Rendilo leggibile solo da te: esegui %1 in un terminale, poi "
                                    "scegli Riprova."),
               .nl = QStringLiteral("Hun sleutelbestand heeft niet de toegangsrechten die de speler nodig heeft en "
                                    "wordt daarom niet gebruikt. Maak het alleen voor jou leesbaar: voer %1 uit in "
                                    "een terminal en kies dan Opnieuw proberen."),
               .pt = QStringLiteral("O ficheiro de chave não tem as permissões de que o leitor precisa, por isso não "
                                    "é usado. Torne-o legível só por si: execute %1 num terminal e escolha Tentar "
                                    "novamente."),
               .ar = QStringLiteral("لا يملك ملف المفتاح الخاص بها أذونات الوصول التي يحتاجها المشغّل، لذا لا "
                                    "يُستخدم. اجعله مقروءًا لك وحدك: شغّل %1 في الطرفية، ثم اختر «إعادة "
                                    "المحاولة».")})
        .arg(command);
}

// Differs from restrictKeyFile() in the cause: here the owner is wrong, not the access rights. The
// advice is conditional, "if it is yours", because the command hands the file to the person who
// runs it, and the text cannot know whose file it is. As there, the command comes in finished and
// each translation must keep its %1.
QString takeBackKeyFile(const AppLocalizations &l10n, const QString &command) {
    return tr(l10n,
              QStringLiteral("Their key file belongs to another user account, which happens when the player runs as "
                             "administrator, so it is not used. If it is yours, take it back: run %1 in a terminal, "
                             "then choose Retry."),
              {.fr = QStringLiteral("Leur fichier de clé appartient à un autre compte utilisateur, ce qui arrive quand "
                                    "le lecteur est lancé en administrateur ; il n'est donc pas utilisé. S'il est à "
                                    "vous, reprenez-le : exécutez %1 dans un terminal, puis choisissez Réessayer."),
               .es = QStringLiteral("Su archivo de clave pertenece a otra cuenta de usuario, lo que ocurre cuando el "
                                    "reproductor se ejecuta como administrador, así que no se usa. Si es tuyo, "
                                    "recupéralo: ejecuta %1 en una terminal y elige Reintentar."),
               .de = QStringLiteral("Ihre Schlüsseldatei gehört einem anderen Benutzerkonto, was geschieht, wenn der "
                                    "Player als Administrator läuft, und wird deshalb nicht verwendet. Wenn sie Ihnen "
                                    "gehört, holen Sie sie zurück: Führen Sie %1 in einem Terminal aus und wählen Sie "
                                    "dann „Erneut versuchen“."),
               .tr = QStringLiteral("Anahtar dosyaları başka bir kullanıcı hesabına ait; oynatıcı yönetici olarak "
                                    "çalıştığında bu olur. Bu yüzden kullanılmıyor. Sizinse geri alın: bir terminalde "
                                    "%1 komutunu çalıştırın, ardından Yeniden Dene'yi seçin."),
               .it =
                   QStringLiteral("Il loro file della chiave appartiene a un altro account utente, cosa che succede "
                                  "quando il lettore viene eseguito come amministratore, quindi non viene usato. Se è "
                                  "tuo, riprenditelo: esegui %1 in un terminale, poi scegli Riprova."),
               .nl = QStringLiteral("Hun sleutelbestand is van een ander gebruikersaccount, wat gebeurt als de speler "
                                    "als beheerder draait, en wordt daarom niet gebruikt. Is het van jou, neem het dan "
                                    "terug: voer %1 uit in een terminal en kies dan Opnieuw proberen."),
               .pt = QStringLiteral("O ficheiro de chave pertence a outra conta de utilizador, o que acontece quando o "
                                    "leitor é executado como administrador, por isso não é usado. Se for seu, "
                                    "recupere-o: execute %1 num terminal e escolha Tentar novamente."),
               .ar = QStringLiteral("ملف المفتاح الخاص بها مملوك لحساب مستخدم آخر، وهذا يحدث عند تشغيل المشغّل "
                                    "بصلاحيات المسؤول، لذا لا يُستخدم. إن كان ملفك فاستعِده: شغّل %1 في الطرفية، ثم "
                                    "اختر «إعادة المحاولة».")})
        .arg(command);
}

// Needs no path or command, because no command can bring the lost key file back. It offers two
// ways out, restoring the old key file or removing the source and adding it again, and every
// translation has to keep both, since a user without a copy of the old file can only take the
// second.
QString putBackKeyFile(const AppLocalizations &l10n) {
    return tr(l10n,
              QStringLiteral("Something else now stands where their key file was. Put back the key file that "
                             "sealed them and choose Retry, or remove the source and add it again."),
              {.fr = QStringLiteral("Autre chose a pris la place de leur fichier de clé. Remettez le fichier de clé "
                                    "qui les a chiffrés et choisissez Réessayer, ou supprimez la source et "
                                    "ajoutez-la de nouveau."),
               .es = QStringLiteral("Algo ocupa ahora el lugar de su archivo de clave. Vuelve a colocar el archivo "
                                    "de clave que los cifró y elige Reintentar, o quita la fuente y añádela de "
                                    "nuevo."),
               .de = QStringLiteral("An der Stelle ihrer Schlüsseldatei steht jetzt etwas anderes. Legen Sie die "
                                    "Schlüsseldatei zurück, mit der sie verschlüsselt wurden, und wählen Sie "
                                    "„Erneut versuchen“, oder entfernen Sie die Quelle und fügen Sie sie erneut "
                                    "hinzu."),
               .tr = QStringLiteral("Anahtar dosyalarının yerinde artık başka bir şey var. Onları şifreleyen anahtar "
                                    "dosyasını geri koyup Yeniden Dene'yi seçin ya da kaynağı kaldırıp yeniden "
                                    "ekleyin."),
               .it = QStringLiteral("Al posto del loro file della chiave ora c'è qualcos'altro. Rimetti il file "
                                    "della chiave che li ha cifrati e scegli Riprova, oppure rimuovi la sorgente e "
                                    "aggiungila di nuovo."),
               .nl = QStringLiteral("Op de plek van hun sleutelbestand staat nu iets anders. Zet het sleutelbestand "
                                    "terug waarmee ze zijn versleuteld en kies Opnieuw proberen, of verwijder de bron "
                                    "en voeg hem opnieuw toe."),
               .pt = QStringLiteral("Algo ocupa agora o lugar do ficheiro de chave. Reponha o ficheiro de chave que "
                                    "os cifrou e escolha Tentar novamente, ou remova a origem e adicione-a de novo."),
               .ar = QStringLiteral("يوجد الآن شيء آخر في مكان ملف المفتاح الخاص بها. أعِد ملف المفتاح الذي شفّرها "
                                    "واختر «إعادة المحاولة»، أو أزِل المصدر وأضِفه من جديد.")});
}

// Gives the same two ways out as putBackKeyFile(), but for a different finding: there is a key
// file in place, and it is not the one the files were sealed with. A change to the advice in one
// usually belongs in the other.
QString sealedByAnotherKey(const AppLocalizations &l10n) {
    return tr(l10n,
              QStringLiteral("They were sealed with another key file than the one there now. Put back the key file "
                             "that sealed them and choose Retry, or remove the source and add it again."),
              {.fr = QStringLiteral("Ils ont été chiffrés avec un autre fichier de clé que celui présent. Remettez le "
                                    "fichier de clé qui les a chiffrés et choisissez Réessayer, ou supprimez la "
                                    "source et ajoutez-la de nouveau."),
               .es = QStringLiteral("Se cifraron con otro archivo de clave distinto del actual. Vuelve a colocar el "
                                    "archivo de clave que los cifró y elige Reintentar, o quita la fuente y añádela "
                                    "de nuevo."),
               .de = QStringLiteral("Sie wurden mit einer anderen Schlüsseldatei verschlüsselt als der jetzt "
                                    "vorhandenen. Legen Sie die Schlüsseldatei zurück, mit der sie verschlüsselt "
                                    "wurden, und wählen Sie „Erneut versuchen“, oder entfernen Sie die Quelle und "
                                    "fügen Sie sie erneut hinzu."),
               .tr = QStringLiteral("Şu anki anahtar dosyasından farklı bir anahtar dosyasıyla şifrelenmişler. "
                                    "Onları şifreleyen anahtar dosyasını geri koyup Yeniden Dene'yi seçin ya da "
                                    "kaynağı kaldırıp yeniden ekleyin."),
               .it = QStringLiteral("Sono stati cifrati con un file della chiave diverso da quello attuale. Rimetti "
                                    "il file della chiave che li ha cifrati e scegli Riprova, oppure rimuovi la "
                                    "sorgente e aggiungila di nuovo."),
               .nl = QStringLiteral("Ze zijn versleuteld met een ander sleutelbestand dan het huidige. Zet het "
                                    "sleutelbestand terug waarmee ze zijn versleuteld en kies Opnieuw proberen, of "
                                    "verwijder de bron en voeg hem opnieuw toe."),
               .pt = QStringLiteral("Foram cifrados com um ficheiro de chave diferente do atual. Reponha o ficheiro "
                                    "de chave que os cifrou e escolha Tentar novamente, ou remova a origem e "
                                    "adicione-a de novo."),
               .ar = QStringLiteral("شُفّرت بملف مفتاح غير الموجود حاليًا. أعِد ملف المفتاح الذي شفّرها واختر "
                                    "«إعادة المحاولة»، أو أزِل المصدر وأضِفه من جديد.")});
}

// Explains how the wrong key came to be there and gives no advice. It is therefore not a complete
// remedy: remedy() puts it in front of sealedByAnotherKey(), which tells the user what to do.
QString newKeyFileWritten(const AppLocalizations &l10n) {
    return tr(l10n,
              QStringLiteral("No key file was found when the player started, so a new one was written; it cannot "
                             "open them."),
              {.fr = QStringLiteral("Aucun fichier de clé n'a été trouvé au démarrage du lecteur : un nouveau a donc "
                                    "été écrit, mais il ne peut pas les ouvrir."),
               .es = QStringLiteral("No se encontró ningún archivo de clave al iniciar el reproductor, así que se "
                                    "escribió uno nuevo, pero no puede abrirlos."),
               .de = QStringLiteral("Beim Start des Players wurde keine Schlüsseldatei gefunden, daher wurde eine "
                                    "neue geschrieben; sie kann die Dateien nicht öffnen."),
               .tr = QStringLiteral("Oynatıcı başlarken anahtar dosyası bulunamadı, bu yüzden yenisi yazıldı; yeni "
                                    "dosya onları açamaz."),
               .it = QStringLiteral("All'avvio del lettore non è stato trovato alcun file della chiave, quindi ne è "
                                    "stato scritto uno nuovo, che però non può aprirli."),
               .nl = QStringLiteral("Bij het starten van de speler is geen sleutelbestand gevonden, dus is er een "
                                    "nieuw geschreven; dat kan ze niet openen."),
               .pt = QStringLiteral("Não foi encontrado nenhum ficheiro de chave quando o leitor arrancou, por isso "
                                    "foi escrito um novo, que não os consegue abrir."),
               .ar = QStringLiteral("لم يُعثر على ملف مفتاح عند تشغيل المشغّل، لذا كُتب ملف جديد؛ ولا يمكنه "
                                    "فتحها.")});
}

// Takes the plain path and isolates it itself, unlike the helpers that receive a finished command.
// The path is there to be read, not pasted into a shell, so it is not quoted. No command is
// suggested, as the text leaves open whether the owner or the permissions were changed.
QString grantAccess(const AppLocalizations &l10n, const QString &path) {
    // One arg() call does not look again at the text it has inserted, so a path that itself
    // contains %1 comes through unchanged. A second chained arg() would replace that part of the
    // path too.
    return tr(l10n,
              QStringLiteral("Your user account is not allowed to read %1. Give yourself access to it again (its "
                             "owner or permissions were changed), then choose Retry."),
              {.fr = QStringLiteral("Votre compte utilisateur n'a pas le droit de lire %1. Redonnez-vous l'accès "
                                    "(son propriétaire ou ses droits ont été modifiés), puis choisissez Réessayer."),
               .es = QStringLiteral("Tu cuenta de usuario no tiene permiso para leer %1. Vuelve a darte acceso (se "
                                    "cambió su propietario o sus permisos) y elige Reintentar."),
               .de = QStringLiteral("Ihr Benutzerkonto darf %1 nicht lesen. Geben Sie sich wieder Zugriff darauf "
                                    "(Eigentümer oder Rechte wurden geändert) und wählen Sie dann „Erneut "
                                    "versuchen“."),
               .tr = QStringLiteral("Kullanıcı hesabınızın %1 konumunu okuma izni yok. Kendinize yeniden erişim "
                                    "verin (sahibi ya da izinleri değiştirilmiş), ardından Yeniden Dene'yi seçin."),
               .it = QStringLiteral("Il tuo account utente non può leggere %1. Ridatti l'accesso (il proprietario o "
                                    "i permessi sono stati cambiati), poi scegli Riprova."),
               .nl = QStringLiteral("Je gebruikersaccount mag %1 niet lezen. Geef jezelf er weer toegang toe (de "
                                    "eigenaar of de rechten zijn gewijzigd) en kies dan Opnieuw proberen."),
               .pt = QStringLiteral("A sua conta de utilizador não tem permissão para ler %1. Volte a dar-se acesso "
                                    "(o dono ou as permissões foram alterados) e escolha Tentar novamente."),
               .ar = QStringLiteral("لا يُسمح لحساب المستخدم الخاص بك بقراءة %1. امنح نفسك حق الوصول إليه مجددًا "
                                    "(تغيّر مالكه أو أذوناته)، ثم اختر «إعادة المحاولة».")})
        .arg(leftToRight(path));
}

// The one remedy about writing instead of reading. It names two possible causes, a full disk and a
// folder that is not writable, because the failure kind does not tell them apart. The path is
// handled as in grantAccess(): passed in plain, isolated here and shown without shell quotes.
QString freeDataFolder(const AppLocalizations &l10n, const QString &path) {
    return tr(l10n,
              QStringLiteral("The player cannot write to its data folder %1. Free some disk space or make the folder "
                             "writable by you, then choose Retry."),
              {.fr = QStringLiteral("Le lecteur ne peut pas écrire dans son dossier de données %1. Libérez de "
                                    "l'espace disque ou rendez le dossier accessible en écriture pour vous, puis "
                                    "choisissez Réessayer."),
               .es = QStringLiteral("El reproductor no puede escribir en su carpeta de datos %1. Libera espacio en "
                                    "disco o haz que puedas escribir en la carpeta y elige Reintentar."),
               .de = QStringLiteral("Der Player kann nicht in seinen Datenordner %1 schreiben. Geben Sie "
                                    "Speicherplatz frei oder machen Sie den Ordner für Sie beschreibbar und wählen "
                                    "Sie dann „Erneut versuchen“."),
               .tr = QStringLiteral("Oynatıcı %1 veri klasörüne yazamıyor. Diskte yer açın ya da klasörü sizin "
                                    "yazabileceğiniz hâle getirin, ardından Yeniden Dene'yi seçin."),
               .it = QStringLiteral("Il lettore non può scrivere nella sua cartella dei dati %1. Libera spazio su "
                                    "disco o rendi la cartella scrivibile da te, poi scegli Riprova."),
               .nl = QStringLiteral("De speler kan niet schrijven naar zijn gegevensmap %1. Maak schijfruimte vrij of "
                                    "maak de map voor jou beschrijfbaar en kies dan Opnieuw proberen."),
               .pt = QStringLiteral("O leitor não consegue escrever na sua pasta de dados %1. Liberte espaço em disco "
                                    "ou torne a pasta gravável por si e escolha Tentar novamente."),
               .ar = QStringLiteral("لا يستطيع المشغّل الكتابة في مجلد بياناته %1. حرّر بعض المساحة على القرص أو "
                                    "اجعل المجلد قابلًا للكتابة لك، ثم اختر «إعادة المحاولة».")})
        .arg(leftToRight(path));
}

} // namespace

// Puts the general sentence first and the advice second, with a single space between them.
// Example: for Remedy::other the English result is "The files are still on this device but cannot
// be read. Fix the cause below, then choose Retry."
QString subtitle(const AppLocalizations &l10n, const UnreadableFiles &failure) {
    // An empty string is the sign that there is no specific advice. It is tested here so that the
    // subtitle does not end after the first sentence, with nothing for the user to do.
    const QString what = remedy(l10n, failure);
    return stillOnDevice(l10n) + u' ' + (what.isEmpty() ? fixTheCauseBelow(l10n) : what);
}

// Returns the advice alone, without the opening sentence, and an empty string when there is none,
// so callers must be ready for that. The path in the failure is used for four of the kinds: as
// part of a command for the two key file repairs, and as plain text for access and for the data
// folder.
QString remedy(const AppLocalizations &l10n, const UnreadableFiles &failure) {
    using Remedy = UnreadableFiles::Remedy;
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // Remedy value is not handled here.
    switch (failure.remedy) {
    case Remedy::restrictKeyFile:
        // Mode 600 lets the owner read and write and gives nobody else any access. Only the path
        // goes through shellWord(), since quoting the whole line would turn it into one word. The
        // isolate is put around the complete command, so that it stays in one piece within an
        // Arabic sentence. Example: /data/my key gives chmod 600 '/data/my key'.
        return restrictKeyFile(l10n, leftToRight(QStringLiteral("chmod 600 ") + shellWord(failure.path)));
    case Remedy::putBackKeyFile: return putBackKeyFile(l10n);
    case Remedy::takeBackKeyFile:
        // $USER stays outside the quotes, so the user's shell expands it before sudo starts. It
        // therefore stands for the person at the terminal and not for root. sudo is needed because
        // an ordinary user may not take over a file that belongs to another account.
        return takeBackKeyFile(l10n, leftToRight(QStringLiteral("sudo chown $USER ") + shellWord(failure.path)));
    case Remedy::sealedByAnotherKey:
        // keyFileNew matters for this kind only. When it is set, the explanation of the new key
        // file comes first and the way out follows; otherwise the way out stands alone.
        return failure.keyFileNew ? newKeyFileWritten(l10n) + u' ' + sealedByAnotherKey(l10n)
                                  : sealedByAnotherKey(l10n);
    case Remedy::grantAccess: return grantAccess(l10n, failure.path);
    case Remedy::freeDataFolder: return freeDataFolder(l10n, failure.path);
    case Remedy::other: break;
    }
    // Reached for Remedy::other, and also for a value outside the listed ones. The empty result
    // makes subtitle() fall back to its general hint.
    return {};
}

// Turns a bare cause into a sentence by raising the first letter and closing it with a full stop.
// For example, "permission denied" becomes "Permission denied." and "Disk full." stays as it is.
// It takes no localization, so the words keep the language they came in.
QString reasonSentence(const QString &reason) {
    // An empty reason stays empty instead of becoming a lone full stop. The check also protects
    // the access to the first character below, which is not valid on an empty string.
    if (reason.isEmpty()) return reason;
    QString sentence = reason;
    // Only the first character changes, so names and paths further on keep their spelling. The
    // work is done on a copy, and the caller's string is untouched.
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.')) sentence += u'.';
    return sentence;
}

} // namespace nimbral::RestoreFailureTexts
