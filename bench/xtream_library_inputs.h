/*
 * Turns the raw bytes of the six replies into the input of the library builder, with fixed account
 * values around them. The decoding happens inside the call, so a benchmark that times it together
 * with the build, as buildLibraryDocument does, measures both.
 */
#pragma once

#include "xtream_catalog_generator.h"

#include "core/text/text.h"
#include "domain/models/xtream_account_info.h"
#include "infrastructure/xtream/xtream_library_builder.h"

namespace nimbral::bench {

// What an import hands the library build for these replies: each one decoded as the client decodes it.
inline XtreamLibraryInputs decodedLibraryInputs(const XtreamCatalogReplies &bodies) {
    XtreamLibraryInputs inputs;
    // Default account data, since the replies hold catalogue bodies only and no login answer.
    inputs.accountInfo = XtreamAccountInfo();
    inputs.serverUrl = QStringLiteral("http://line.example-provider.invalid:8080");
    inputs.title = QStringLiteral("Bench");
    inputs.liveCategoriesBody = text::decodeUtf8Lenient(bodies.liveCategories);
    inputs.liveStreamsBody = text::decodeUtf8Lenient(bodies.liveStreams);
    inputs.vodCategoriesBody = text::decodeUtf8Lenient(bodies.vodCategories);
    inputs.vodStreamsBody = text::decodeUtf8Lenient(bodies.vodStreams);
    inputs.seriesCategoriesBody = text::decodeUtf8Lenient(bodies.seriesCategories);
    inputs.seriesBody = text::decodeUtf8Lenient(bodies.series);
    inputs.username = QStringLiteral("u48213");
    inputs.password = QStringLiteral("p90412");
    // Copies serverUrl, so it has to come after that is set.
    inputs.hostSummary = inputs.serverUrl;
    return inputs;
}

} // namespace nimbral::bench
