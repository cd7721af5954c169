#include "core/logging/safe_logger.h"

#include <gtest/gtest.h>

using nimbral::SafeLogger;

TEST(SafeLoggerSanitizeText, MasksAddressesTokensAndSecretJsonMembers) {
    struct Case {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {"", ""},
        {"  padded  ", "padded"},
        {"Loading http://bob:pw@H.test/get.php?username=u&password=p&type=m3u now",
         "Loading http://<redacted>@h.test/get.php?username=<redacted>&password=<redacted>&type=m3u now"},
        {"Connecting rtmp://bob:pw@media.test/app/stream failed",
         "Connecting rtmp://<redacted>@media.test/app/stream failed"},
        {"try RTSPS://bob:pw@cam.test:8554/s and udp://u:p@239.0.0.1:1234 and mms://u:p@m.test/x",
         "try rtsps://<redacted>@cam.test:8554/s and udp://<redacted>@239.0.0.1:1234 and mms://<redacted>@m.test/x"},
        // The address ends at white space, a quote, "<" or ">"; punctuation right after it stays in its path.
        {"GET \"http://h.test/live/someone/hidden/5.ts\", retry",
         "GET \"http://h.test/live/<redacted>/<redacted>/5.ts\", retry"},
        {"Fetched http://h.test/list.m3u.", "Fetched http://h.test/list.m3u."},
        // A "|" header suffix inside the address is dropped.
        {"GET http://h.test/x.m3u|User-Agent=abc done", "GET http://h.test/x.m3u done"},
        // A text that starts with an address is rebuilt as one address as a whole.
        {"http://h.test/a failed | reason=x", "http://h.test/a%20failed"},
        // Bearer and Basic keep their word; the white space becomes one space.
        {"Authorization: Bearer abc.DEF-ghi_~+/= next", "Authorization: Bearer <redacted> next"},
        {"header basic    dXNlcjpwYXNz", "header basic <redacted>"},
        {"Bearerless token", "Bearerless token"},
        // String values of the secret JSON keys only.
        {"body {\"password\": \"hunter22\", \"count\": 5}", "body {\"password\": \"<redacted>\", \"count\": 5}"},
        {"body {\"API_KEY\":\"k1\",\"Token\" : \"\",\"name\":\"n\"}",
         "body {\"API_KEY\":\"<redacted>\",\"Token\" : \"<redacted>\",\"name\":\"n\"}"},
        {"body {\"password\": 12345, \"secret\": true}", "body {\"password\": 12345, \"secret\": true}"},
        // Raw-text redaction still runs on text that is not an address.
        {"retry with ?token=abc&page=2", "retry with ?token=<redacted>&page=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SafeLogger::sanitizeText(QString::fromUtf8(c.input)).toStdString(), c.expected);
    }
}
