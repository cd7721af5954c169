#include "infrastructure/playlist/m3u_attribute_scanner.h"

#include "core/regex/regex.h"

#include <QList>
#include <QPair>
#include <gtest/gtest.h>

using nimbral::M3uAttributeScanner;
using nimbral::Regex;

namespace m3u_attribute_scanner_test {
namespace {

using Attributes = QList<QPair<QString, QString>>;

Attributes scanned(QStringView line) {
    Attributes found;
    M3uAttributeScanner::forEach(line, [&found](QStringView key, QStringView value) {
        found.append({key.toString(), value.toString()});
    });
    return found;
}

// The pattern the scanner stands in for, run through the regex engine.
Attributes matchedByPattern(QStringView line) {
    static const Regex pattern(uR"re(([a-zA-Z0-9_-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s,]+)))re");
    Attributes found;
    for (const nimbral::RegexMatch &match : pattern.matchAll(line)) {
        QString value = match.hasGroup(2) ? match.group(2) : match.hasGroup(3) ? match.group(3) : match.group(4);
        found.append({match.group(1), value});
    }
    return found;
}

} // namespace

TEST(M3uAttributeScanner, FindsWhatThePatternFinds) {
    const char16_t *lines[] = {
        u"#EXTINF:-1 tvg-id=\"bbc1.uk\" tvg-name=\"BBC One\" tvg-logo=\"http://l/1.png\" group-title=\"UK\"",
        u"#EXTINF:-1 TVG-ID = 'single' group=bare,rest",
        u"#EXTINF:0 a=\"unclosed value",   // the bare form takes the quote along
        u"#EXTINF:0 a='unclosed b=\"x\"",  // the bare form stops at the space
        u"#EXTINF:0 a= ,b=1",              // no value before the comma: no match at a
        u"#EXTINF:0 a=\u00A0\"spaced\"",   // ECMAScript white space around "="
        u"#EXTINF:0 a=\u0085x",            // U+0085 is not white space for the pattern
        u"#EXTINF:0 key=a=b=c other=\"\"", // bare values run on past "="; an empty quoted value
        u"x==y k=v",                       // "x=" then "=y" is a bare value
        u"#EXTINF:0 t\u00e9st=1 ok_key-2=\"\U0001F600\"",
        u"#EXTM3U url-tvg=\"http://a/1.xml,http://b/2.xml\" x-tvg-url=ftp://c",
        u"=== no key",
        u"trailing=",
        u"",
    };
    for (const char16_t *line : lines) {
        const QString text = QString::fromUtf16(line);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(scanned(text), matchedByPattern(text));
    }
}

TEST(M3uAttributeScanner, KeepsLoneSurrogatesInValues) {
    const QString line = QStringLiteral("a=\"x") + QChar(0xD800) + QStringLiteral("y\" b=") + QChar(0xDC00);
    const Attributes found = scanned(line);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].second, QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"));
    EXPECT_EQ(found[1].second, QString(QChar(0xDC00)));
    EXPECT_EQ(found, matchedByPattern(line));
}

} // namespace m3u_attribute_scanner_test
