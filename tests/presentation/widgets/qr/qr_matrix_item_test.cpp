/*
 * Loads the QML item and checks its fixed size, its first matrix and when it announces a new one.
 * The signal follows a change of the matrix, not of the text.
 */
#include "presentation/widgets/qr/qr_matrix_item.h"

#include "presentation/nimbral_qml_fixture.h"

#include <QSignalSpy>

namespace nimbral {
namespace {

class QrMatrixItemTest : public testing::NimbralQmlFixture {};

TEST_F(QrMatrixItemTest, EncodesWhenDataChangesAndAnnouncesOnlyNewMatrices) {
    ASSERT_TRUE(loadNimbral(R"(Item { QrMatrixItem { objectName: "qr"; data: "hello" } })"));
    auto *qr = item<QrMatrixItem>("qr");
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->width(), 176);
    EXPECT_EQ(qr->height(), 176);
    EXPECT_EQ(qr->moduleCount(), 21);
    EXPECT_EQ(qr->matrix(), QrEncoder::encodeToMatrix("hello"));

    // The spy is attached after loading, so the matrix made from the initial text is not counted.
    QSignalSpy matrixChanges(qr, &QrMatrixItem::matrixChanged);
    qr->setProperty("data", "hello");
    EXPECT_EQ(matrixChanges.count(), 0);
    qr->setProperty("data", QString(18, 'a'));
    EXPECT_EQ(matrixChanges.count(), 1);
    EXPECT_EQ(qr->moduleCount(), 25);
    // 135 bytes are one more than the encoder accepts, so the matrix goes from 25 rows to none,
    // which still counts as a change.
    qr->setProperty("data", QString(135, 'a'));
    EXPECT_EQ(matrixChanges.count(), 2);
    EXPECT_EQ(qr->moduleCount(), 0);
    qr->setProperty("data", QString(136, 'a')); // still no rows: nothing new to paint
    EXPECT_EQ(matrixChanges.count(), 2);
}

} // namespace
} // namespace nimbral
