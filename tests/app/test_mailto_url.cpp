/*
 * Checks MailtoUrl against a table of addresses, then gives each result to a strict QUrl, so the
 * text must be exactly as expected and also come through parsing unchanged.
 */
#include "MailtoUrl.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {
TEST(MailtoUrl, EncodesOnlyWhatAnAddressCannotCarry) {
    const struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"carol@example.org", "mailto:carol@example.org"},
        {"o'brien+bids@mail.example.co.uk", "mailto:o'brien+bids@mail.example.co.uk"},
        {"a?cc=b&body=c#d%e@x.org", "mailto:a%3Fcc=b%26body=c%23d%25e@x.org"},
        {"two words\t@x.org", "mailto:two%20words%09@x.org"},
        {"line\r\nBcc: boss@x.org", "mailto:line%0D%0ABcc:%20boss@x.org"},
        {"\"quoted\"<a>@x.org", "mailto:%22quoted%22%3Ca%3E@x.org"},
        {"\xE9t\xE9@x.org", "mailto:%C3%A9t%C3%A9@x.org"}, // Latin-1 in, UTF-8 out
        {"", "mailto:"},
    };
    for (const auto& c : cases) {
        const std::string url = MailtoUrl(c.address);
        EXPECT_EQ(url, c.url);
        // The opener gets it through QUrl, which must take it as it is.
        const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
        EXPECT_TRUE(parsed.isValid()) << url;
        // A bare ? or # would begin a query or a fragment; encoded as %3F and %23 they stay part
        // of the address.
        EXPECT_FALSE(parsed.hasQuery()) << url;
        EXPECT_FALSE(parsed.hasFragment()) << url;
        EXPECT_EQ(parsed.toEncoded().toStdString(), url);
    }
}
} // namespace
