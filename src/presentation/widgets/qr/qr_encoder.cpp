#include "presentation/widgets/qr/qr_encoder.h"

#include <qrcodegen.hpp>

namespace nimbral {

QrMatrix QrEncoder::encodeToMatrix(const QString &text) {
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    const QByteArray utf8 = text.toUtf8();
    const std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    try {
        // Byte mode even for digits, level L kept as it is, mask 0: pairing addresses always scan the same way.
        const QrCode code = QrCode::encodeSegments({QrSegment::makeBytes(bytes)}, QrCode::Ecc::LOW, 1, 6, 0, false);
        QrMatrix matrix(code.getSize(), std::vector<bool>(code.getSize()));
        for (int row = 0; row < code.getSize(); ++row)
            for (int column = 0; column < code.getSize(); ++column)
                matrix[row][column] = code.getModule(column, row);
        return matrix;
    } catch (const qrcodegen::data_too_long &) {
        return {};
    }
}

} // namespace nimbral
