#include "domain/models/cloud_synced_playlist.h"

namespace nimbral {

CloudSyncedPlaylist CloudSyncedPlaylist::fromJson(const json::Json &object) {
    static const json::Json kNoCredentials = json::Json::object();
    const json::Json *credentials = json::member(object, "credentials");
    if (!credentials || !credentials->is_object()) credentials = &kNoCredentials;

    Fields f;
    f.id = json::textForm(object, "id").value_or(QString());
    f.name = json::textForm(object, "name").value_or(u"Cloud Playlist"_qs);
    f.sourceType = json::textForm(object, "sourceType").value_or(u"xtream"_qs);
    f.serverUrl = json::textForm(*credentials, "serverUrl");
    f.username = json::textForm(*credentials, "username");
    f.password = json::textForm(*credentials, "password");
    f.m3uUrl = json::textForm(*credentials, "m3uUrl");
    return CloudSyncedPlaylist(std::move(f));
}

QString CloudSyncedPlaylist::internalSourceId() const {
    QString id = m_fields.id;
    for (QChar &unit : id) {
        const char16_t u = unit.unicode();
        const bool asciiAlnum = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!asciiAlnum) unit = u'_';
    }
    return kCloudSourcePrefix + id;
}

} // namespace nimbral
