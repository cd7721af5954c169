/*
 * Turns loosely shaped provider data (lists, maps, JSON held in strings, separated plain text)
 * into one bounded list of cast members without repeated names. Three inputs go through a single
 * CastCollector, whose process, processMap and processText call each other until they reach a name
 * and hand it to add. The seen names, the result and the record of cuts are shared by all three
 * inputs, so the first source to give a name wins. take moves the result out and so has to come
 * last.
 */
#include "domain/models/cast_member.h"

#include "core/regex/regex.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "core/uri/uri.h"

#include <QSet>
#include <array>
#include <string_view>
#include <utility>

namespace nimbral {

namespace {

// Provider data is nested only a few levels deep; deeper values are ignored so hostile input cannot
// exhaust the stack.
constexpr int kMaxNesting = 64;

// In each key list the order is the priority, as firstPresent stops at the first hit.
constexpr std::array<std::string_view, 4> kContainerKeys{"cast", "actors", "credits", "items"};
constexpr std::array<std::string_view, 5> kNameKeys{"name", "actor", "person", "original_name", "person_name"};
constexpr std::array<std::string_view, 3> kCharacterKeys{"character", "role", "character_name"};
constexpr std::array<std::string_view, 9> kPhotoKeys{"profile_path", "photo",  "photo_url", "profile_url", "image",
                                                     "thumb",        "avatar", "headshot",  "person_img"};

bool isOneOf(const QString &value, std::initializer_list<QStringView> words) {
    for (QStringView word : words)
        if (value == word) return true;
    return false;
}

template <std::size_t N>
const json::Json *firstPresent(const json::Json &map, const std::array<std::string_view, N> &keys) {
    for (std::string_view key : keys) {
        const json::Json *found = json::member(map, key);
        // JSON null counts as absent, so {"name": null, "actor": "Ann"} goes on to "actor". An
        // empty string does count as present.
        if (found && !found->is_null()) return found;
    }
    return nullptr;
}

// Scalars in their text form. A list or a map where text belongs is no text: written out it would only
// show JSON syntax as a name.
std::optional<QString> firstPresentText(const json::Json &map, const auto &keys) {
    const json::Json *found = firstPresent(map, keys);
    if (!found) return std::nullopt;
    return json::textForm(*found);
}

class CastCollector {
public:
    void process(const json::Json &value, int depth) {
        if (depth > kMaxNesting) return;
        if (value.is_object()) {
            processMap(value, depth);
        } else if (value.is_array()) {
            for (const json::Json &element : value) {
                // A string in a list is taken as one whole name: ["Smith, John"] gives one member,
                // while the bare text "Smith, John" is split into two.
                if (element.is_object()) {
                    processMap(element, depth + 1);
                } else if (const std::optional<QString> text = json::textForm(element)) {
                    add(*text, std::nullopt, std::nullopt);
                }
            }
        } else if (value.is_string()) {
            processText(json::readText(value).value_or(QString()), depth);
        }
    }

    CastMemberList take(text::IntakeCuts *cuts) {
        if (cuts) {
            // The second number is the total before the bound: 3 dropped after 100 kept is
            // reported as 100 of 103.
            if (m_dropped > 0) m_cuts.droppedMembers(u"cast members", m_result.size(), m_result.size() + m_dropped);
            cuts->add(m_cuts);
        }
        return std::move(m_result);
    }

private:
    void processMap(const json::Json &map, int depth) {
        // Checked here as well because the list branch of process calls this method directly.
        if (depth > kMaxNesting) return;
        // A container key wins over a name, so a map holding both "cast" and "name" is read as a
        // wrapper and its own name is not added.
        if (const json::Json *container = firstPresent(map, kContainerKeys)) {
            process(*container, depth + 1);
            return;
        }
        const std::optional<QString> name = firstPresentText(map, kNameKeys);
        if (!name || text::isBlank(*name)) {
            // Without a usable name the values are searched instead, which finds the people in a
            // map such as {"1": {"name": "Ann"}, "2": {"name": "Bob"}}.
            for (const json::Json &member : map)
                process(member, depth + 1);
            return;
        }
        add(*name, firstPresentText(map, kCharacterKeys), firstPresentText(map, kPhotoKeys));
    }

    void processText(const QString &raw, int depth) {
        const QString trimmed = text::trim(raw);
        if (trimmed.isEmpty()) return;
        const bool bracketed = trimmed.startsWith(u'[') && trimmed.endsWith(u']');
        const bool braced = trimmed.startsWith(u'{') && trimmed.endsWith(u'}');
        if (bracketed || braced) {
            const json::ParseResult decoded = json::parseLenient(trimmed);
            if (decoded.ok() && (decoded.value.is_array() || decoded.value.is_object())) {
                // Decoding counts as a nesting level, so JSON strings inside JSON strings also end
                // at kMaxNesting.
                process(decoded.value, depth + 1);
                return;
            }
        }
        NIMBRAL_FIXED_REGEX(separators, "[,;/\u2022|\\n]+", Regex::Flag::None);
        for (const QString &piece : separators.split(trimmed))
            add(piece, std::nullopt, std::nullopt);
    }

    void add(const QString &rawName, const std::optional<QString> &rawCharacter,
             const std::optional<QString> &rawPhoto) {
        QString name = text::trim(rawName);
        if (name.isEmpty() || isOneOf(text::toLower(name), {u"n/a", u"null", u"none", u"unknown", u"-"})) return;
        std::optional<QString> character;
        if (rawCharacter) character = text::trim(*rawCharacter);
        // An explicit character leaves the name whole; only without one is "Ann (Eve)" split into
        // Ann and Eve. This runs before the key is made, so "Ann (Eve)" and "ann" count as the
        // same person.
        if (!character || character->isEmpty()) splitRoleFromName(name, character);
        // The "" case clears a blank character for which the name held no role either.
        if (character && isOneOf(text::toLower(*character), {u"", u"null", u"n/a", u"none", u"unknown"}))
            character.reset();
        if (name.isEmpty()) return;
        const QString key = text::toLower(name);
        if (m_seen.contains(key)) return;
        // Recorded before the bound is checked, so a repeated name past the bound is counted as
        // dropped once. The key is the full name, so names that differ only after the display
        // limit stay separate.
        m_seen.insert(key);
        if (m_result.size() >= text::kKeptCastMembers) {
            ++m_dropped;
            return;
        }
        m_cuts.bound(character, text::kShownNameLimit);
        m_result.emplace_back(CastMember::Fields{.name = m_cuts.bounded(std::move(name), text::kShownNameLimit),
                                                 .character = std::move(character),
                                                 .photoUrl = resolvePhoto(rawPhoto)});
    }

    // "Name (Role)", then "Name as Role" / "Name como Role".
    static void splitRoleFromName(QString &name, std::optional<QString> &character) {
        // The role is the last bracketed part: "Ann (Jr) (Eve)" gives "Ann (Jr)" and "Eve".
        NIMBRAL_FIXED_REGEX(parenthesised, "^(.+?)\\s*\\(([^()]+)\\)\\s*$", Regex::Flag::None);
        // Spaces are required around the word, so "Thomas" is not cut.
        NIMBRAL_FIXED_REGEX(spokenRole, "^(.+?)\\s+(?:as|como)\\s+(.+)$", Regex::Flag::CaseInsensitive);
        RegexMatch found = parenthesised.match(name);
        if (!found.matched) found = spokenRole.match(name);
        if (!found.matched) return;
        name = text::trim(found.group(1));
        character = text::trim(found.group(2));
    }

    std::optional<QString> resolvePhoto(const std::optional<QString> &raw) {
        if (!raw) return std::nullopt;
        const QString photo = text::trim(*raw);
        // An overlong address is dropped whole, since a shortened one would point somewhere else.
        if (photo.size() > text::kKeptAddressLimit) {
            m_cuts.droppedAddress();
            return std::nullopt;
        }
        if (isOneOf(text::toLower(photo), {u"", u"null", u"0", u"none", u"n/a"})) return std::nullopt;
        if (photo.startsWith(u"http://") || photo.startsWith(u"https://")) {
            const std::optional<Uri> address = Uri::parse(photo);
            if (address && !address->host().isEmpty()) return photo;
            return std::nullopt;
        }
        // "/a.jpg" is appended to the base address; a bare "a.jpg" or a path of four characters or
        // fewer gives no photo.
        if (photo.startsWith(u'/') && photo.size() > 4) return CastMember::kProfileImageBaseUrl.toString() + photo;
        return std::nullopt;
    }

    CastMemberList m_result;
    QSet<QString> m_seen;
    std::size_t m_dropped = 0; // distinct members past the bound
    text::IntakeCuts m_cuts;
};

} // namespace

CastMemberList CastMember::parseFromProvider(const json::Json &cast, const json::Json &rawActors,
                                             const json::Json &rawCredits, text::IntakeCuts *cuts) {
    CastCollector collector;
    // The order decides between duplicates: a name already found in rawCredits keeps that entry's
    // character and photo, and later entries fill no gaps.
    collector.process(rawCredits, 0);
    collector.process(cast, 0);
    collector.process(rawActors, 0);
    return collector.take(cuts);
}

} // namespace nimbral
