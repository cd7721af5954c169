#include "l10n/dynamic_string_translation.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(DynamicStringTranslationTest, TranslatesProgressPatternsAndPhrases) {
    struct Case {
        const char *language;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"de", "12m left", "Noch 12 Min."},
        {"fr", "  7m left\n", "7 min restantes"},
        {"tr", "007m left", "007 dk kaldı"}, // digits kept as written
        {"ar", "3m left", "متبقي 3 د"},
        {"es", "<1m left", "Queda <1 min"},
        {"fr", "<1m left", "< 1 min restante"},
        {"ar", "Watched 45%", "تمت مشاهدة 45%"},
        {"de", "Watched\t\u00A01h 5m", "Gesehen: 1h 5m"},
        {"tr", "Watched 10m left", "İzlenen: 10m left"}, // the rest is never translated
        {"fr", "Off", "Désactivé"},
        {"it", "  Off  ", "Disattivato"},
        {"pt", "Connecting to Xtream server...", "A ligar ao servidor Xtream..."},
        {"nl", "Restoring saved library...", "Opgeslagen bibliotheek herstellen..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        EXPECT_EQ(_translateDynamicString(QString::fromUtf8(c.text), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.expected));
    }
}

// Whatever does not match stays exactly as the caller gave it, surrounding blanks included.
TEST(DynamicStringTranslationTest, LeavesEverythingElseAsReceived) {
    struct Case {
        const char *language;
        const char *text;
    };
    const Case cases[] = {
        {"it", "  Not in the table  "},
        {"fr", "off"},                 // letter case differs
        {"de", "Select  Audio Track"}, // inner spacing differs
        {"de", "12m left soon"},       // the pattern covers the whole text
        {"es", "m left"},
        {"fr", "Watched "}, // nothing after the blanks once trimmed
        {"fr", "  "},
        {"fr", ""},
        {"en", "Off"}, // English has no column
        {"ja", "Off"},
        {"ja", "12m left"},
        {"ja", "Watched 3m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " [" + c.text + "]");
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(_translateDynamicString(text, QString::fromLatin1(c.language)), text);
    }
}

} // namespace
} // namespace nimbral
