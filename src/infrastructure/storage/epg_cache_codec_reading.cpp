#include "infrastructure/storage/epg_cache_codec.h"

#include "core/async/parallel_for.h"
#include "core/io/gzip.h"
#include "core/json/flat_json.h"
#include "core/json/json_event_reader.h"
#include "domain/models/ordered_map.h"
#include "infrastructure/storage/vault_json.h"

#include <QUtf8StringView>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbral {

namespace {

using json::Json;

const char *const kGuideNotJson = "the content is not valid JSON";
constexpr std::string_view kGuideProgramsKey = "xmltvProgramsByChannelId";
constexpr std::string_view kGuideSchedulesKey = "channelSchedulesByChannelId";

// Keys come from the file, so their hash is seeded as the ordered maps' own.
struct GuideKeyHash {
    std::size_t operator()(const std::string &key) const {
        return qHash(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), QHashSeed::globalSeed());
    }
};

// One member of the programmes object as the last of its repeats left it: a list of programme objects, or
// something else, which the reader skips.
struct ProgrammeList {
    bool isList = false;
    std::vector<std::string_view> objects;
};

// The two members that hold programmes, as texts of their objects in place, each read later on its own thread;
// the rest of the cache into a small tree. What a parse of the whole text builds is kept exactly: the last of a
// repeated key wins, at the place of its first, and a member of the wrong shape reads as empty.
class GuideCacheEvents {
public:
    explicit GuideCacheEvents(Json &rest) : m_rest(rest, /*allow_exceptions=*/false) {}

    OrderedMap<std::string, ProgrammeList, GuideKeyHash> programmes;
    OrderedMap<std::string, std::optional<std::string_view>, GuideKeyHash> schedules;

    bool failed() const { return m_rest.is_errored(); }

    bool defersObject() const {
        if (m_member == Member::programmes) return m_depth == 3 && m_memberIsObject && m_listOpen;
        if (m_member == Member::schedules) return m_depth == 2 && m_memberIsObject;
        return false;
    }
    bool deferredObject(std::string_view text) {
        if (m_member == Member::programmes)
            programmes.find(m_key)->objects.push_back(text);
        else
            schedules.insertOrAssign(m_key, text);
        return true;
    }

    bool null() {
        return scalar([](auto &sink) { return sink.null(); });
    }
    bool boolean(bool value) {
        return scalar([value](auto &sink) { return sink.boolean(value); });
    }
    bool number_integer(Json::number_integer_t value) {
        return scalar([value](auto &sink) { return sink.number_integer(value); });
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return scalar([value](auto &sink) { return sink.number_unsigned(value); });
    }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return scalar([value, &text](auto &sink) { return sink.number_float(value, text); });
    }
    bool string(Json::string_t &value) {
        return scalar([&value](auto &sink) { return sink.string(value); });
    }
    bool binary(Json::binary_t &) { return false; } // JSON text has none
    // The texts inside the two members end up nowhere.
    bool wantsString() const { return m_member == Member::none; }

    bool key(Json::string_t &key) {
        if (m_depth == 1 && m_topIsObject) {
            m_member = key == kGuideProgramsKey    ? Member::programmes
                       : key == kGuideSchedulesKey ? Member::schedules
                                                   : Member::none;
            if (m_member == Member::none) return m_rest.key(key);
            // A repeat replaces what came before it.
            m_memberIsObject = false;
            if (m_member == Member::programmes) programmes = {};
            if (m_member == Member::schedules) schedules = {};
            return true;
        }
        if (m_member == Member::none) return m_rest.key(key);
        if (m_depth == 2 && m_memberIsObject) {
            m_key = key;
            if (m_member == Member::programmes) programmes.insertOrAssign(m_key, ProgrammeList{});
            if (m_member == Member::schedules) schedules.insertOrAssign(m_key, std::nullopt);
        }
        return true;
    }

    bool start_object(std::size_t size) { return open(true, size); }
    bool start_array(std::size_t size) { return open(false, size); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class Member { none, programmes, schedules };

    template <typename Event> bool scalar(Event event) {
        if (m_member == Member::none) return event(m_rest);
        if (m_depth == 1) m_member = Member::none; // the member's value is a scalar
        return true;
    }

    bool open(bool isObject, std::size_t size) {
        const int depth = m_depth++;
        if (depth == 0) m_topIsObject = isObject;
        if (m_member == Member::none) return isObject ? m_rest.start_object(size) : m_rest.start_array(size);
        if (depth == 1) m_memberIsObject = isObject;
        if (depth == 2 && m_member == Member::programmes && m_memberIsObject && !isObject) {
            programmes.find(m_key)->isList = true;
            m_listOpen = true;
        }
        return true;
    }

    bool close(bool isObject) {
        const int depth = --m_depth;
        if (m_member == Member::none) return isObject ? m_rest.end_object() : m_rest.end_array();
        if (depth == 2) m_listOpen = false;
        if (depth == 1) m_member = Member::none;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_rest;
    int m_depth = 0;
    bool m_topIsObject = false;
    Member m_member = Member::none;
    bool m_memberIsObject = false;
    bool m_listOpen = false;
    std::string m_key;
};

// One piece of the building work: a guide channel's programmes, or one schedule.
struct GuideWork {
    const ProgrammeList *programmes = nullptr;
    std::string_view schedule;
};

// Reads each object in its place: programmes sit inside the top-level object, theirs and a list; schedules
// inside the top-level object and theirs.
class GuideBuilder {
public:
    EpgProgramListPtr programmes(const ProgrammeList &list) {
        auto programs = std::make_shared<EpgProgramList>();
        programs->reserve(list.objects.size());
        for (const std::string_view text : list.objects)
            programs->push_back(EpgProgram::fromJson(read(text, 3), m_shared));
        return programs;
    }

    ChannelEpgSchedulePtr schedule(std::string_view text) {
        return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::fromJson(read(text, 2), m_shared));
    }

private:
    json::FlatJson::Value read(std::string_view text, int depth) {
        if (!m_flat.read(text, depth)) throw VaultContentError(kGuideNotJson);
        return m_flat.root();
    }

    json::FlatJson m_flat;
    EpgProgram::SharedTexts m_shared;
};

} // namespace

SourceEpgCacheSnapshot EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(QByteArrayView bytes,
                                                                            const QString &sourceId) {
    // libdeflate inflates a whole buffer several times faster than a stream; the failures are zlib's either way.
    const QByteArray utf8 = io::gzipDecompressWhole(bytes);
    if (!QUtf8StringView(utf8).isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    Json rest;
    GuideCacheEvents events(rest);
    if (!json::readJsonEvents(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), events) ||
        events.failed())
        throw VaultContentError(kGuideNotJson);
    if (!rest.is_object()) return SourceEpgCacheSnapshot::empty(sourceId);

    std::vector<GuideWork> work;
    for (const auto &[key, list] : events.programmes)
        if (list.isList && !list.objects.empty()) work.push_back({&list, {}});
    for (const auto &[key, text] : events.schedules)
        if (text) work.push_back({nullptr, *text});
    // The programmes are most of a guide; each thread reads whole channels with a builder of its own.
    std::vector<EpgProgramListPtr> programmeLists(work.size());
    std::vector<ChannelEpgSchedulePtr> schedules(work.size());
    parallelFor(work.size(), [&](std::size_t i) {
        thread_local GuideBuilder builder;
        if (work[i].programmes)
            programmeLists[i] = builder.programmes(*work[i].programmes);
        else
            schedules[i] = builder.schedule(work[i].schedule);
    });

    auto programmesById = std::make_shared<EpgProgramsByChannelId>();
    auto schedulesById = std::make_shared<ChannelEpgScheduleMap>();
    std::size_t next = 0;
    for (const auto &[key, list] : events.programmes)
        if (list.isList && !list.objects.empty())
            programmesById->insertOrAssign(json::keyText(key), std::move(programmeLists[next++]));
    for (const auto &[key, text] : events.schedules)
        if (text) schedulesById->insertOrAssign(json::keyText(key), std::move(schedules[next++]));

    const SourceEpgCacheSnapshot head = SourceEpgCacheSnapshot::fromJson(rest, sourceId);
    return SourceEpgCacheSnapshot(
        {head.sourceId(), head.xmltvFetchedAtUtc(), head.xmltvChannels(), programmesById, schedulesById});
}

} // namespace nimbral
