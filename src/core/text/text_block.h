#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <memory>

namespace nimbral::text {

// The texts of one record in a single allocation. Texts are described first, then finish() writes them
// into one block of QString data, and text() hands each out as an ordinary QString that shares the block
// through its reference count: a record with eight texts costs one allocation and one header instead of
// eight. Each text is followed by a null unit, as QString data always is. A copy of any one text keeps the
// whole block alive, and changing a copy detaches it as usual.
//
// The views given must stay valid until finish(): the units are copied only then, straight into the block.
class TextBlock {
public:
    static constexpr int kMaxTexts = 16;
    static constexpr int kMaxPieces = 32;

    TextBlock() = default;
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;
    ~TextBlock();

    // The pieces appended until endText() form one text.
    TextBlock &append(QStringView piece);
    // The piece lower-cased as text::toLower does.
    TextBlock &appendLowerCase(QStringView piece);
    // Closes the current text and returns its index. At most kMaxTexts texts of kMaxPieces pieces in all.
    int endText();

    int add(QStringView text);
    int addLowerCase(QStringView text) { return appendLowerCase(text).endText(); }
    // The lower-case form of `text`, already added as `index`: that same index when lower-casing changes nothing.
    int addLowerCaseOf(int index, QStringView text);

    // Writes the texts into the shared block; nothing can be added afterwards.
    void finish();
    // Text `index` (after finish()): null when it was added from a null view, empty texts take no room.
    QString text(int index) const;

private:
    // Plain data, left uninitialised until written: a record builds one block per record, and zeroing
    // arrays sized for the largest record would cost more than the copying.
    struct Piece {
        const char16_t *units;
        qsizetype size;
        bool asciiLowerCase; // map A-Z while copying
    };
    struct Slot {
        int firstPiece;
        int pieceCount;
        qsizetype start;
        qsizetype size;
        bool isNull;
    };

    std::array<Piece, kMaxPieces> m_pieces;
    std::array<Slot, kMaxTexts> m_slots;
    // Lower-case forms of non-ASCII pieces, which full case mapping may lengthen; made when first needed.
    std::unique_ptr<std::array<QString, 8>> m_mapped;
    int m_pieceCount = 0;
    int m_textCount = 0;
    int m_mappedCount = 0;
    int m_openPiece = 0;
    QTypedArrayData<char16_t> *m_block = nullptr;
    char16_t *m_data = nullptr;
};

} // namespace nimbral::text
