#pragma once

#include "support/loopback_http_server.h"

namespace nimbral::testing {

// A plain answer of the loopback server with its content type.
inline ScriptedResponse typedResponse(int status, const QByteArray &contentType, QByteArray body) {
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", contentType}};
    response.body = std::move(body);
    return response;
}

} // namespace nimbral::testing
