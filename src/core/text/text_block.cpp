/*
 * Packs several strings into one reference-counted block of UTF-16 units. Appending records only
 * views, closing a text groups the pieces since the last close into a slot, and the final pass
 * measures the slots, allocates once and copies. Strings handed out later point into that block
 * and hold references of their own, next to the one this object keeps. The calls must run in that
 * order: append, close, finish, read.
 */
#include "core/text/text_block.h"

#include "core/text/text.h"

#include <cstring>

namespace nimbral::text {

// Gives back the builder's own reference; the block is freed here only if no handed-out string
// still holds one.
TextBlock::~TextBlock() {
    if (m_block && !m_block->deref()) QTypedArrayData<char16_t>::deallocate(m_block);
}

TextBlock &TextBlock::append(QStringView piece) {
    Q_ASSERT(!m_block && m_pieceCount < kMaxPieces);
    m_pieces[static_cast<std::size_t>(m_pieceCount++)] = Piece{piece.utf16(), piece.size(), false};
    return *this;
}

TextBlock &TextBlock::appendLowerCase(QStringView piece) {
    for (const QChar unit : piece) {
        if (unit.unicode() >= 0x80) {
            // Full case mapping may change the length, so it is done now; ASCII is mapped while copying.
            if (!m_mapped) m_mapped = std::make_unique<std::array<QString, 8>>();
            Q_ASSERT(m_mappedCount < static_cast<int>(m_mapped->size()));
            QString &mapped = (*m_mapped)[static_cast<std::size_t>(m_mappedCount++)];
            mapped = toLower(piece);
            return append(mapped);
        }
    }
    Q_ASSERT(!m_block && m_pieceCount < kMaxPieces);
    m_pieces[static_cast<std::size_t>(m_pieceCount++)] = Piece{piece.utf16(), piece.size(), true};
    return *this;
}

int TextBlock::endText() {
    Q_ASSERT(m_textCount < kMaxTexts);
    qsizetype size = 0;
    // Pieces of 1 and 3 units make a text of size 4; its start stays 0 until finish() places it.
    for (int i = m_openPiece; i < m_pieceCount; ++i)
        size += m_pieces[static_cast<std::size_t>(i)].size;
    m_slots[static_cast<std::size_t>(m_textCount)] = Slot{m_openPiece, m_pieceCount - m_openPiece, 0, size, false};
    m_openPiece = m_pieceCount;
    return m_textCount++;
}

int TextBlock::add(QStringView text) {
    const int index = append(text).endText();
    // Size 0 alone cannot tell a null view from an empty one, so the difference is kept here for
    // text().
    m_slots[static_cast<std::size_t>(index)].isNull = text.isNull();
    return index;
}

int TextBlock::addLowerCaseOf(int index, QStringView text) {
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (c >= 0x80 || (c >= 'A' && c <= 'Z')) return addLowerCase(text);
    }
    return index;
}

void TextBlock::finish() {
    Q_ASSERT(!m_block && m_openPiece == m_pieceCount);
    qsizetype total = 0;
    for (int i = 0; i < m_textCount; ++i) {
        const Slot &slot = m_slots[static_cast<std::size_t>(i)];
        // One extra unit for the terminator: sizes 3, 0 and 2 need 4 + 3 = 7 units.
        if (slot.size > 0) total += slot.size + 1;
    }
    if (total == 0) return;
    const auto [block, data] = QTypedArrayData<char16_t>::allocate(total);
    Q_CHECK_PTR(block);
    m_block = block;
    m_data = data;

    char16_t *out = data;
    for (int i = 0; i < m_textCount; ++i) {
        Slot &slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.size == 0) continue;
        slot.start = out - data;
        for (int p = slot.firstPiece; p < slot.firstPiece + slot.pieceCount; ++p) {
            const Piece &piece = m_pieces[static_cast<std::size_t>(p)];
            const char16_t *units = piece.units;
            const qsizetype size = piece.size;
            if (piece.asciiLowerCase) {
                for (qsizetype u = 0; u < size; ++u) {
                    const char16_t c = units[u];
                    out[u] = c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + ('a' - 'A')) : c;
                }
            } else if (size > 0) {
                // The size check keeps the null pointer of an empty view away from memcpy.
                std::memcpy(out, units, static_cast<std::size_t>(size) * sizeof(char16_t));
            }
            out += size;
        }
        *out++ = u'\0';
    }
}

QString TextBlock::text(int index) const {
    Q_ASSERT(index >= 0 && index < m_textCount);
    const Slot &slot = m_slots[static_cast<std::size_t>(index)];
    if (slot.isNull) return QString();
    if (slot.size == 0) return QStringLiteral("");
    Q_ASSERT(m_block);
    // The QString built below takes over a reference without adding one, so it is counted first;
    // otherwise its destruction would release the builder's.
    m_block->ref();
    return QString(QString::DataPointer(m_block, m_data + slot.start, slot.size));
}

} // namespace nimbral::text
