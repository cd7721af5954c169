#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbral {

// One entry of a section's category list: a real group of the source, or the virtual "__all__" or
// "__favorites__" entry. Identity is the object; lookups go by id.
class PlaylistCategory {
public:
    struct Fields {
        QString id{};   // the group name, or "__all__" / "__favorites__"
        QString name{}; // shown to the user
        int64_t itemCount = 0;
        bool isVirtual = false;
    };

    explicit PlaylistCategory(Fields fields) : m_fields(std::move(fields)) {}

    const QString &id() const { return m_fields.id; }
    const QString &name() const { return m_fields.name; }
    int64_t itemCount() const { return m_fields.itemCount; }
    bool isVirtual() const { return m_fields.isVirtual; }

private:
    Fields m_fields;
};

using PlaylistCategoryPtr = std::shared_ptr<const PlaylistCategory>;
using PlaylistCategoryList = std::vector<PlaylistCategoryPtr>;
using PlaylistCategoryListPtr = std::shared_ptr<const PlaylistCategoryList>;

} // namespace nimbral
