#pragma once

#include <QString>

namespace nimbral {

// What the trailer stage shows, in this order.
enum class TrailerEmbedStatus { loading, ready, embeddingBlocked, unavailable, missingWebView2Runtime };

} // namespace nimbral
