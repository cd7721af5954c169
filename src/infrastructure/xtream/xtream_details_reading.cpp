/*
 * Brings raw replies and loosely typed JSON values into forms the parsers can use. A body loses
 * its first U+FEFF and its outer white space before it is decoded; after that, members are looked
 * up under alternative keys and written as trimmed text. Absence travels as nullptr for a value
 * and as an empty optional for its text, so calls can be chained without checks in between.
 */
#include "infrastructure/xtream/xtream_details_reading.h"

#include "core/text/number_text.h"
#include "core/text/text.h"

namespace nimbral::xtream_reading {

namespace {

using json::Json;

// Calls itself for nested values, so {"a": [1, null]} becomes "{a: [1, null]}". A null inside a
// container is written out, whereas valueText turns a null at the top into none. Trimming is left
// to valueText, so inner text keeps its spaces.
QString untrimmedText(const Json &value) {
    if (value.is_null()) return QStringLiteral("null");
    if (value.is_array()) {
        QString written = QStringLiteral("[");
        bool first = true;
        for (const Json &element : value) {
            if (!first) written += QStringLiteral(", ");
            first = false;
            written += untrimmedText(element);
        }
        return written + u']';
    }
    if (value.is_object()) {
        QString written = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first) written += QStringLiteral(", ");
            first = false;
            written += json::keyText(key) + QStringLiteral(": ") + untrimmedText(member);
        }
        return written + u'}';
    }
    return json::textForm(value).value_or(QString());
}

} // namespace

QString preparedReplyBody(QStringView body) {
    const qsizetype mark = body.indexOf(QChar(0xFEFF));
    if (mark < 0) return text::trim(body);
    QString without;
    without.reserve(body.size() - 1);
    without.append(body.left(mark));
    without.append(body.mid(mark + 1));
    return text::trim(without);
}

QByteArray preparedReplyUtf8(QStringView body) {
    const qsizetype mark = body.indexOf(QChar(0xFEFF));
    // With no mark the trimmed view is encoded directly, and no second UTF-16 text is made.
    if (mark < 0) return text::toUtf8(text::trimmedView(body));
    QStringView before = body.first(mark);
    QStringView after = body.sliced(mark + 1);
    // Joined, two halves of a surrogate pair around the mark would be a pair again.
    if (!before.isEmpty() && !after.isEmpty() && before.back().isHighSurrogate() && after.front().isLowSurrogate())
        return text::toUtf8(preparedReplyBody(body));
    // Trimmed as one text: the start within the first half unless it is blank, the end likewise.
    const auto trimStart = [](QStringView piece) {
        while (!piece.isEmpty() && text::isTrimSpace(piece.front().unicode()))
            piece = piece.sliced(1);
        return piece;
    };
    const auto trimEnd = [](QStringView piece) {
        while (!piece.isEmpty() && text::isTrimSpace(piece.back().unicode()))
            piece.chop(1);
        return piece;
    };
    // When only spaces precede the mark, this half becomes empty and the text really starts in the
    // second half, so that one is trimmed at its start too.
    before = trimStart(before);
    if (before.isEmpty()) after = trimStart(after);
    after = trimEnd(after);
    if (after.isEmpty()) before = trimEnd(before);
    return text::toUtf8(before) + text::toUtf8(after);
}

std::optional<QString> valueText(const Json *value) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    return text::trim(untrimmedText(*value));
}

const Json *firstPresent(const Json &object, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const Json *value = json::member(object, key);
        if (value != nullptr && !value->is_null()) return value;
    }
    return nullptr;
}

std::optional<int64_t> integerText(const std::optional<QString> &value) {
    if (!value) return std::nullopt;
    return text::parseIntegerText(*value);
}

bool isNotBlank(const std::optional<QString> &value) {
    return value && !text::isBlank(*value);
}

std::optional<QString> nonBlank(const std::optional<QString> &value) {
    return isNotBlank(value) ? value : std::nullopt;
}

} // namespace nimbral::xtream_reading
