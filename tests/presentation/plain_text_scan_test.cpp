#include "support/beside_program.h"
#include "support/qstring_print.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The text of the block that opens at `open` (a "{"), up to its closing brace.
QStringView blockAt(QStringView source, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        if (source[i] == u'{') ++depth;
        if (source[i] == u'}' && --depth == 0) return source.sliced(open, i - open + 1);
    }
    return source.sliced(open);
}

// A default Text reads a tag on its first line as markup and fetches an <img>, so one holding a stranger's words
// would draw what they asked for. Every text item of the interface is plain text, whatever it shows today
// (AppText, the display text component, is one itself).
TEST(PlainTextScanTest, EveryTextItemOfTheInterfaceIsPlainText) {
    const QString root = testing::besideProgram(NIMBRAL_SOURCE_DIR);
    static const QRegularExpression opening(QStringLiteral("^\\s*(Text|TextEdit)\\s*\\{"),
                                            QRegularExpression::MultilineOption);
    QStringList markup;
    int scanned = 0;
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto found = opening.globalMatch(source); found.hasNext();) {
            const QRegularExpressionMatch match = found.next();
            ++scanned;
            const QStringView block = blockAt(source, match.capturedEnd() - 1);
            if (!block.contains(QStringLiteral("textFormat: ") + match.captured(1) + QStringLiteral(".PlainText")))
                markup << QDir(root).relativeFilePath(path) + u':' +
                              QString::number(source.first(match.capturedStart(1)).count(u'\n') + 1);
        }
    }
    EXPECT_GT(scanned, 10);
    EXPECT_EQ(markup, QStringList());
}

} // namespace
} // namespace nimbral
