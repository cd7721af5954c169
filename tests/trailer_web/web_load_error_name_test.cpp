/*
 * Checks, from a table of load failures, which short name each gives for the user's message.
 */
#include "presentation/dialogs/trailer/web_load_error_name.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(WebLoadErrorNameTest, TheNameComesFromTheCodesAndNeverFromPageText) {
    struct Case {
        int domain;
        int code;
        const char *engineText;
        const char *name;
    };
    // Domain 7 puts the code after "HTTP" and ignores the text. In the others, text that is
    // exactly "net::" and a capitalised name loses its prefix; -7 falls back to its number because
    // of the lower-case letters and the space.
    const Case cases[] = {
        {7, 404, R"(No webpage was found for the web address: <strong jscontent="failedUrl"></strong>)", "HTTP 404"},
        {7, 503, "", "HTTP 503"},
        {2, -102, "net::ERR_CONNECTION_REFUSED", "ERR_CONNECTION_REFUSED"},
        {3, -202, "net::ERR_CERT_AUTHORITY_INVALID", "ERR_CERT_AUTHORITY_INVALID"},
        // Anything around or inside the name, and text of no known shape, leave only the code.
        {2, -105, "<b>net::ERR_NAME_NOT_RESOLVED</b>", "error -105"},
        {2, -105, "net::ERR_NAME_NOT_RESOLVED\n<img src=x>", "error -105"},
        {2, -7, "net::ERR_timed out", "error -7"},
        {0, 0, "", "error 0"},
    };
    for (const Case &c : cases) {
        // Names the failing row by its engine text.
        SCOPED_TRACE(c.engineText);
        EXPECT_EQ(webLoadErrorName(c.domain, c.code, QString::fromUtf8(c.engineText)), QString::fromUtf8(c.name));
    }
}

} // namespace
} // namespace nimbral
