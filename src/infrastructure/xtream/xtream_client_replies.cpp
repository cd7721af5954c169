/*
 * Turns the text of Xtream replies into account data, category maps and item lists, or into an
 * XtreamException whose title and message are ready to show. Bodies go through preparedReplyBody
 * and parseLenient, and the shape of the root value is settled before its members are read. The
 * account parser and the catalog check throw on a bad reply, while the category and list readers
 * answer with an empty result. Shortened texts and dropped entries are tallied in an IntakeCuts,
 * either the caller's or a local one that is discarded.
 */
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/text/bidi_isolate.h"
#include "core/text/number_text.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_details_reading.h"

#include <QScopeGuard>
#include <array>
#include <string_view>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;

// A missing member and a value without a text form both come back as an empty string, so callers
// can trim and compare without a null check but cannot tell the two cases apart.
QString textFormOf(const Json *value) {
    if (value == nullptr) return {};
    return json::textForm(*value).value_or(QString());
}

// Integers are compared as integers and only floats as doubles: 1 and 1.0 pass, 1.5 does not. Text
// and booleans give false, so callers test those themselves.
bool isNumberOne(const Json &value) {
    if (value.is_number_integer() || value.is_number_unsigned()) return json::readInt64Strict(value) == 1;
    return value.is_number_float() && value.get<double>() == 1.0;
}

// Exactly these pass: the number 1, the text "1", the boolean true and the text "true".
bool isAuthGranted(const Json *auth) {
    if (auth == nullptr) return false;
    if (auth->is_boolean()) return auth->get<bool>();
    if (auth->is_string()) {
        const QString value = json::readText(*auth).value_or(QString());
        // Neither trimmed nor lowercased, unlike isTruthyFlag: "True" or " 1" refuses the login
        // here.
        return value == u"1" || value == u"true";
    }
    return isNumberOne(*auth);
}

// The forgiving counterpart of isAuthGranted, for flags that do not decide access: " TRUE " is
// trimmed and lowercased to "true" and passes.
bool isTruthyFlag(const Json *value) {
    if (value == nullptr) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (isNumberOne(*value)) return true;
    const QString lowered = text::toLower(text::trim(textFormOf(value)));
    return lowered == u"1" || lowered == u"true";
}

// null counts as missing, so the next key is tried.
const Json *presentMember(const Json &object, std::string_view key) {
    const Json *value = json::member(object, key);
    return value != nullptr && !value->is_null() ? value : nullptr;
}

// Expects text that is already trimmed and lowercased, and compares whole words: "never" matches,
// "never expires" does not.
bool isUnlimitedExpiryWord(const QString &lowered) {
    static constexpr std::array<QStringView, 6> words{u"unlimited", u"never",    u"infinite",
                                                      u"lifetime",  u"no_limit", u"nolimit"};
    for (QStringView word : words)
        if (lowered == word) return true;
    return false;
}

// The presence of either key is enough; the type of its value is not looked at.
bool holdsAccountMetadata(const Json &object) {
    return json::member(object, "user_info") != nullptr || json::member(object, "server_info") != nullptr;
}

// Looks one level down, because a catalog may arrive as an object instead of an array: {"12":
// {"stream_id": 5}} holds an item, {"12": 5} does not.
bool holdsCatalogItem(const Json &object) {
    for (const auto &[key, value] : object.items()) {
        (void)key;
        if (!value.is_object()) continue;
        if (json::member(value, "stream_id") || json::member(value, "series_id") || json::member(value, "name"))
            return true;
    }
    return false;
}

// Moves the values out and drops the keys, so the object must not be read afterwards. Checks such
// as holdsCatalogItem have to run first.
std::vector<Json> valuesOf(Json &object) {
    std::vector<Json> values;
    values.reserve(object.size());
    for (auto &[key, value] : object.items()) {
        (void)key;
        values.push_back(std::move(value));
    }
    return values;
}

namespace failure {

XtreamException invalidResponse() {
    return {u"Invalid Xtream Server Response"_s,
            u"The server did not return valid Xtream JSON. Verify the Server URL and port, and ensure you are not "
            u"entering an M3U playlist link in the Server URL field."_s};
}

XtreamException unexpectedFormat() {
    return {u"Unexpected Xtream API Format"_s, u"The server response did not contain Xtream account metadata."_s};
}

XtreamException authenticationFailed() {
    return {u"Authentication Failed"_s, u"Invalid Xtream Codes credentials or unrecognized server response."_s};
}

// The provider's words are redacted (a refusal may quote the user name back), cut to `limit` and then isolated,
// in that order: a cut made first could leave the start of a password that redaction no longer recognises, and
// redaction reads an isolate's closing mark after an address as part of the address.
QString providerPiece(const QString &words, qsizetype limit, text::IntakeCuts &cuts) {
    return text::isolateBidi(cuts.bounded(SafeLogger::sanitizeText(words), limit));
}

XtreamException invalidCredentials(const QString &serverMessage, text::IntakeCuts &cuts) {
    // The caller trims the message, so one made of blanks also ends in the fixed text below.
    if (!serverMessage.isEmpty())
        return {u"Invalid Xtream Credentials"_s,
                u"Server message: "_s + providerPiece(serverMessage, text::kShownMessageLimit, cuts)};
    return {u"Invalid Xtream Credentials"_s, u"The username or password was rejected by the Xtream server."_s};
}

XtreamException inactiveAccount(const QString &status, text::IntakeCuts &cuts) {
    // Prepared once for both title and message, so a long status passes through the tally a single
    // time.
    const QString shown = providerPiece(status, text::kShownNameLimit, cuts);
    return {u"Account "_s + shown,
            u"Your Xtream Codes subscription authenticated, but its status is \""_s + shown + u"\"."_s};
}

XtreamException emptyPayload(const QString &label) {
    return {u"Empty "_s + label + u" Response"_s, u"The server returned an empty body for "_s + label + u'.'};
}

XtreamException truncatedPayload(const QString &label) {
    return {u"Truncated "_s + label + u" Response"_s,
            u"The server closed the connection before completing the "_s + label + u" JSON payload."_s};
}

XtreamException malformedPayload(const QString &label) {
    return {u"Malformed "_s + label + u" JSON"_s, u"The server returned invalid JSON while loading "_s + label + u'.'};
}

XtreamException accountMetadataInsteadOfCatalog(const QString &label) {
    return {u"Unexpected "_s + label + u" Response"_s,
            u"The server returned account status metadata instead of the "_s + label + u" catalog."_s};
}

} // namespace failure

} // namespace

// The checks run from outermost to innermost: valid JSON, an object root, a user_info object,
// granted auth, then an accepted status. Each has its own exception, so their order decides which
// message the user sees. Once they pass, odd optional members no longer throw; they leave their
// field empty or at its default.
XtreamAccountInfo XtreamClient::parseAccountAuthResponse(QStringView body, text::IntakeCuts *cuts) {
    // Stands in when the caller passes no tally, so the code below can write through one reference
    // without testing for null.
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;
    // Owns the tree that root, userInfo and the later member pointers refer to, so it has to live
    // until the result is built.
    const json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyBody(body));
    if (!parsed.ok()) throw failure::invalidResponse();
    const Json &root = parsed.value;
    if (!root.is_object()) throw failure::unexpectedFormat();
    const Json *userInfo = json::member(root, "user_info");
    if (userInfo == nullptr || !userInfo->is_object()) throw failure::authenticationFailed();

    // Auth is tested before status, so a refused login reports the server's message even when the
    // status is missing or says something else.
    if (!isAuthGranted(json::member(*userInfo, "auth")))
        throw failure::invalidCredentials(text::trim(textFormOf(json::member(*userInfo, "message"))), counted);

    QString status = text::trim(textFormOf(json::member(*userInfo, "status")));
    // A missing or blank status counts as active. The provider's spelling is kept for the result
    // and the lowercased copy serves comparisons.
    if (status.isEmpty()) status = u"Active"_s;
    const QString loweredStatus = text::toLower(status);
    if (loweredStatus != u"active" && loweredStatus != u"trial") throw failure::inactiveAccount(status, counted);

    // The first key that is not null decides: with is_unlimited 0 and unlimited 1 the flag stays
    // false.
    const Json *unlimitedFlag = presentMember(*userInfo, "is_unlimited");
    if (unlimitedFlag == nullptr) unlimitedFlag = presentMember(*userInfo, "unlimited");
    bool isUnlimited = isTruthyFlag(unlimitedFlag);

    std::optional<Instant> expiry;
    if (const Json *expDate = json::member(*userInfo, "exp_date")) {
        const QString raw = text::trim(textFormOf(expDate));
        const QString lowered = text::toLower(raw);
        // A word in place of a date switches the flag on, even if the flag members said otherwise,
        // and leaves expiry empty.
        if (isUnlimitedExpiryWord(lowered)) {
            isUnlimited = true;
        } else if (!raw.isEmpty() && lowered != u"null") {
            // Text that is not a whole number leaves expiry empty instead of failing the login.
            // The upper bound is tested before the multiplication, so the product cannot exceed
            // kMaxMillis: "1700000000" becomes 1700000000000 milliseconds, while "0" gives no
            // expiry.
            const std::optional<int64_t> seconds = text::parseDecimalInteger(raw);
            // A count of seconds beyond the representable range is no usable expiry.
            if (seconds && *seconds >= 1 && *seconds <= Instant::kMaxMillis / 1000)
                expiry = Instant::fromMillis(*seconds * 1000, /*isUtc=*/false);
        }
    }

    // Going through the text form gives the number 2 and the text "2" the same route. An absent
    // key yields no value, which differs from a count of zero.
    const auto connectionCount = [&](std::string_view key) -> std::optional<int64_t> {
        const Json *value = json::member(*userInfo, key);
        if (value == nullptr) return std::nullopt;
        return text::parseDecimalInteger(textFormOf(value));
    };
    const std::optional<int64_t> activeConnections = connectionCount("active_cons");
    const std::optional<int64_t> maxConnections = connectionCount("max_connections");

    // Either sign is enough: a status of "Trial" marks the account even when is_trial is absent.
    const bool isTrial = textFormOf(json::member(*userInfo, "is_trial")) == u"1" || loweredStatus == u"trial";

    QStringList formats;
    if (const Json *allowed = json::member(*userInfo, "allowed_output_formats"); allowed && allowed->is_array()) {
        std::size_t listed = 0;
        for (const Json &element : *allowed) {
            if (element.is_null()) continue;
            QString format = text::toLower(text::trim(json::textForm(element).value_or(QString())));
            // Blank entries are skipped before the count, so they neither use up the bound nor
            // appear in the dropped total.
            if (format.isEmpty()) continue;
            // Past the bound formats are counted, not kept.
            if (++listed > text::kKeptOutputFormats) continue;
            formats << counted.bounded(std::move(format), text::kShownNameLimit);
        }
        if (listed > text::kKeptOutputFormats)
            counted.droppedMembers(u"output formats", text::kKeptOutputFormats, listed);
    }

    // Stays unset when server_info is not an object or the zone has no text form.
    std::optional<QString> serverTimezone;
    if (const Json *serverInfo = json::member(root, "server_info"); serverInfo && serverInfo->is_object()) {
        if (const Json *zone = json::member(*serverInfo, "timezone")) {
            if (const std::optional<QString> zoneText = json::textForm(*zone))
                serverTimezone = counted.bounded(text::trim(*zoneText), text::kShownNameLimit);
        }
    }

    return XtreamAccountInfo(status, expiry, isUnlimited, activeConnections, maxConnections, isTrial, formats,
                             serverTimezone);
}

XtreamAccountInfo XtreamClient::_readAccount(QStringView body, const QString &host) const {
    text::IntakeCuts cuts;
    // The guard also runs when the parse throws, so cuts made in a refusal message are logged too.
    // It is declared after cuts and therefore runs before cuts is destroyed.
    const auto logCuts =
        qScopeGuard([&] { logIntakeCuts(m_logger, kLogTag, u"Account check ("_s + host + u')', cuts); });
    return parseAccountAuthResponse(body, &cuts);
}

// Returns true for an empty catalog and false for one that has content or is too long to test
// here; unusable replies throw. The cheap look at both ends comes first, so a long payload is
// judged without being parsed.
bool XtreamClient::_validateCatalogPayloadSummary(QStringView body, const QString &label) {
    // U+FEFF is itself trimmed, so a mark inside the trimmed range is never at its ends: removing it only
    // shortens the text by one. That keeps a long payload from being copied on the UI thread.
    qsizetype begin = 0;
    qsizetype end = body.size();
    while (begin < end && text::isTrimSpace(body[begin].unicode()))
        ++begin;
    while (end > begin && text::isTrimSpace(body[end - 1].unicode()))
        --end;
    const QStringView trimmed = body.sliced(begin, end - begin);
    if (trimmed.isEmpty()) throw failure::emptyPayload(label);

    const QChar first = trimmed.front();
    const QChar last = trimmed.back();
    // The ends must be a matching pair: [{"a":1} opens with a square bracket but closes with a
    // brace, so it is reported as truncated.
    const bool looksComplete = (first == u'[' && last == u']') || (first == u'{' && last == u'}');
    if (!looksComplete) throw failure::truncatedPayload(label);

    // One unit of slack leaves room for a mark that may still be subtracted. Anything longer is
    // over the limit either way, so the search for the mark is skipped.
    if (trimmed.size() > kPayloadTestMaxUnits + 1) return false;
    const qsizetype mark = body.indexOf(QChar(0xFEFF));
    // A mark in the trimmed margin is already absent from the trimmed size and must not be
    // subtracted again. A text one unit over the limit is parsed if the mark lies inside it and
    // otherwise returns false.
    const bool markInside = mark >= begin && mark < end;
    if (trimmed.size() - (markInside ? 1 : 0) > kPayloadTestMaxUnits) return false;

    const json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyBody(body));
    if (!parsed.ok()) throw failure::malformedPayload(label);
    const Json &payload = parsed.value;
    if (payload.is_array()) return payload.empty();
    if (payload.empty()) return true;
    // Metadata alone is an error, but metadata beside an item is a catalog:
    // {"user_info":{"auth":1}} throws, while {"user_info":{},"12":{"name":"News"}} returns false.
    if (!holdsAccountMetadata(payload)) return false;
    if (holdsCatalogItem(payload)) return false;
    throw failure::accountMetadataInsteadOfCatalog(label);
}

// Unreadable JSON or a scalar root gives an empty map, so the caller cannot tell a failed reply
// from one without categories.
XtreamCategoryMap XtreamClient::_parseCategoriesMap(QStringView body, text::IntakeCuts *cuts) {
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;
    XtreamCategoryMap categories;
    json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyBody(body));
    if (!parsed.ok()) return categories;
    // Both accepted shapes end up here, an array's elements or an object's values, so one loop
    // serves them.
    std::vector<Json> elements;
    if (parsed.value.is_array())
        elements = std::move(parsed.value.get_ref<Json::array_t &>());
    else if (parsed.value.is_object())
        elements = valuesOf(parsed.value);
    for (const Json &element : elements) {
        if (!element.is_object()) continue;
        const QString id = text::trim(textFormOf(json::member(element, "category_id")));
        // Bounded before the id is checked, so a shortened name is tallied even if its entry is
        // then skipped.
        const QString name =
            counted.bounded(text::trim(textFormOf(json::member(element, "category_name"))), text::kShownNameLimit);
        // An entry needs both id and name; a later entry with the same id replaces the earlier
        // name.
        if (!id.isEmpty() && !name.isEmpty()) categories.insertOrAssign(id, name);
    }
    return categories;
}

std::vector<Json> XtreamClient::_decodeJsonList(QStringView body) {
    json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyBody(body));
    if (!parsed.ok()) return {};
    Json &value = parsed.value;
    // get_ref yields an lvalue, so without the move the whole list would be copied.
    if (value.is_array()) return std::move(value.get_ref<Json::array_t &>());
    if (!value.is_object()) return {};
    // An account reply in place of a list counts as no items. This must precede valuesOf, which
    // empties the object. Elements are not filtered by type, so callers have to expect values that
    // are not objects.
    if (holdsAccountMetadata(value) && !holdsCatalogItem(value)) return {};
    return valuesOf(value);
}

} // namespace nimbral
