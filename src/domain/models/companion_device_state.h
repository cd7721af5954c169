#pragma once

#include "domain/models/companion_device_identity.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace nimbral {

// What the application shows about the companion link.
class CompanionDeviceState {
public:
    struct Fields {
        QString deviceId{};
        QString nickname{};
        QString portalBaseUrl{};
        bool isRegisteredOnServer = false;
        bool isLinkedToAccount = false;
        std::optional<QString> ownerEmailMasked{};
        bool isSyncing = false;
        std::optional<QString> lastSyncMessage{};
        std::optional<QString> lastSyncError{};
        int64_t syncedCloudPlaylistCount = 0;
    };

    // A given value replaces the field. The e-mail cannot be cleared here and the sync message cannot be
    // set here (only cleared); each clear flag wins over a value given for its field.
    struct Changes {
        std::optional<QString> deviceId{};
        std::optional<QString> nickname{};
        std::optional<QString> portalBaseUrl{};
        std::optional<bool> isRegisteredOnServer{};
        std::optional<bool> isLinkedToAccount{};
        std::optional<QString> ownerEmailMasked{};
        std::optional<bool> isSyncing{};
        std::optional<QString> lastSyncError{};
        std::optional<int64_t> syncedCloudPlaylistCount{};
        bool clearLastSyncError = false;
        bool clearLastSyncMessage = false;
    };

    explicit CompanionDeviceState(Fields fields) : m_fields(std::move(fields)) {}

    // The state shown before the portal has been asked anything.
    static CompanionDeviceState placeholder();

    CompanionDeviceState copyWith(const Changes &changes) const;

    const QString &deviceId() const { return m_fields.deviceId; }
    const QString &nickname() const { return m_fields.nickname; }
    const QString &portalBaseUrl() const { return m_fields.portalBaseUrl; }
    bool isRegisteredOnServer() const { return m_fields.isRegisteredOnServer; }
    bool isLinkedToAccount() const { return m_fields.isLinkedToAccount; }
    const std::optional<QString> &ownerEmailMasked() const { return m_fields.ownerEmailMasked; }
    bool isSyncing() const { return m_fields.isSyncing; }
    const std::optional<QString> &lastSyncMessage() const { return m_fields.lastSyncMessage; }
    const std::optional<QString> &lastSyncError() const { return m_fields.lastSyncError; }
    int64_t syncedCloudPlaylistCount() const { return m_fields.syncedCloudPlaylistCount; }
    const Fields &fields() const { return m_fields; }

private:
    Fields m_fields;
};

} // namespace nimbral
