#pragma once

// Shared by the import files only: what one import runs with, how it ended, and the texts a failure shows.
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/logging/safe_logger.h"

#include <exception>
#include <optional>

namespace nimbral {

struct PlayerController::ImportCourse {
    ImportSourceDescriptor descriptor; // the id, the name (resolved for Xtream) and what to load
    ImportProgress onProgress{};
    bool openHomeOnSuccess = true;
    bool silentBackground = false;
    std::optional<QString> xmltvUrl{};         // M3U: the guide address the caller gave
    std::optional<QString> autoDetectedFrom{}; // the playlist address an Xtream account was recognised in
};

struct PlayerController::ImportOutcome {
    enum class End {
        applied,
        canceled, // cancelled with no newer import running
        stale,    // superseded, or no longer current when it looked
        failed,
    };
    End end = End::stale;
    std::shared_ptr<OperationToken> token;
    std::exception_ptr failure{}; // failed only
    bool tokenCurrent = false;    // failed only
    // Failed after the save step had made the source active; its document is shown.
    bool sourceSwitched = false;
    // Failed while the catalogue shown is this import's own source, so its failure is that catalogue's.
    bool ofShownSource = false;
    std::optional<QString> sourceName; // failed only
};

// What an import shows for a failure: a typed failure's own title and message, else `otherTitle` with the
// redacted text of the failure.
struct ShownFailure {
    QString title;
    QString message;
};

template <typename TypedFailure> ShownFailure describeFailure(std::exception_ptr failure, const QString &otherTitle) {
    try {
        std::rethrow_exception(failure);
    } catch (const TypedFailure &typed) {
        return {typed.title(), typed.message()};
    } catch (const std::exception &other) {
        return {otherTitle, SafeLogger::sanitizeText(failureTextForm(other))};
    } catch (...) {
        return {otherTitle, QStringLiteral("Unknown failure.")};
    }
}

} // namespace nimbral
