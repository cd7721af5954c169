/*
 * Reads one portal playlist from JSON and derives the id under which it is saved. fromJson copies
 * an overlong id, credential or address whole and reports nothing, so a caller has to ask
 * overlongMember before relying on the playlist. internalSourceId depends on the id alone, so a
 * new name or address leaves the saved source id as it was.
 */
#include "domain/models/cloud_synced_playlist.h"

#include "core/text/outside_data_bounds.h"

namespace nimbral {

CloudSyncedPlaylist CloudSyncedPlaylist::fromJson(const json::Json &object, text::IntakeCuts *cuts) {
    static const json::Json kNoCredentials = json::Json::object();
    const json::Json *credentials = json::member(object, "credentials");
    // Missing or non-object credentials are read as an empty object, so the four optional fields
    // stay none.
    if (!credentials || !credentials->is_object()) credentials = &kNoCredentials;
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;

    Fields f;
    f.id = json::textForm(object, "id").value_or(QString());
    // The name goes into the saved sources' index and every view that lists them.
    f.name = counted.bounded(json::textForm(object, "name").value_or(u"Cloud Playlist"_qs), text::kShownNameLimit);
    f.sourceType = counted.bounded(json::textForm(object, "sourceType").value_or(u"xtream"_qs), text::kShownNameLimit);
    f.serverUrl = json::textForm(*credentials, "serverUrl");
    f.username = json::textForm(*credentials, "username");
    f.password = json::textForm(*credentials, "password");
    f.m3uUrl = json::textForm(*credentials, "m3uUrl");
    return CloudSyncedPlaylist(std::move(f));
}

std::optional<CloudSyncedPlaylist::OverlongMember> CloudSyncedPlaylist::overlongMember() const {
    const auto sizeOf = [](const std::optional<QString> &value) { return value ? value->size() : qsizetype(0); };
    const struct {
        qsizetype size;
        const char16_t *what;
        qsizetype limit;
    } members[] = {
        {m_fields.id.size(), u"an id", text::kKeptIdLimit},
        {sizeOf(m_fields.username), u"a user name", text::kKeptCredentialLimit},
        {sizeOf(m_fields.password), u"a password", text::kKeptCredentialLimit},
        {sizeOf(m_fields.serverUrl), u"a server address", text::kKeptAddressLimit},
        {sizeOf(m_fields.m3uUrl), u"an M3U address", text::kKeptAddressLimit},
    };
    // The table order decides which member is reported when several are too long; a size equal to
    // its limit passes.
    for (const auto &member : members)
        if (member.size > member.limit) return OverlongMember{QString::fromUtf16(member.what), member.limit};
    return std::nullopt;
}

QString CloudSyncedPlaylist::internalSourceId() const {
    QString id = m_fields.id;
    // Works on UTF-16 code units, so a character outside the basic plane becomes two underscores;
    // "ab-12" gives "src_cloud_ab_12".
    for (QChar &unit : id) {
        const char16_t u = unit.unicode();
        const bool asciiAlnum = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!asciiAlnum) unit = u'_';
    }
    return kCloudSourcePrefix + id;
}

} // namespace nimbral
