// What the web pages make of text from outside: values shown in a page, names of downloads,
// posted forms and cookies.

#include "server/Html.h"
#include "server/RequestFields.h"
#include "server/WebPage.h"

#include <gtest/gtest.h>
#include <httplib.h>

using namespace velmora::server;

namespace {

TEST(WebTextTest, TextReachesAPageOnlyAsText) {
    const struct {
        const char *text;
        const char *html;
    } cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
        {"Роддом №1, «ОРИТН»\nвторая строка", "Роддом №1, «ОРИТН»\nвторая строка"},
        {"nul\x01\x7f", "nul\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Html::Text(QString::fromUtf8(c.text)).Source(), QString::fromUtf8(c.html))
            << c.text;

    // Arguments are filled in once: text that holds the placeholder stays text, markup stays
    // markup, numbers are numbers.
    const Html html =
        Html::Format("<td title=\"{}\">{}{}</td>{}",
                     {QStringLiteral("a\"{}"), Html::Markup("<b>"), 42LL, QStringLiteral("{}<")});
    EXPECT_EQ(html.Source(), QStringLiteral("<td title=\"a&quot;{}\"><b>42</td>{}&lt;"));
    EXPECT_EQ(Html::Format("{} {}", {1}).Source(), QStringLiteral("1 "));
}

TEST(WebTextTest, ADownloadNameIsSafeAndExact) {
    const struct {
        const char *name;
        const char *header;
    } cases[] = {
        {"1700000500.in", "attachment; filename=\"1700000500.in\"; filename*=UTF-8''1700000500.in"},
        {"log.txt", "attachment; filename=\"log.txt\"; filename*=UTF-8''log.txt"},
        {"Отчет 1.txt", "attachment; filename=\"_____ 1.txt\"; "
                        "filename*=UTF-8''%D0%9E%D1%82%D1%87%D0%B5%D1%82%201.txt"},
        {"../../etc/passwd", "attachment; filename=\"passwd\"; filename*=UTF-8''passwd"},
        {"C:\\Users\\a\\..\\b.in", "attachment; filename=\"b.in\"; filename*=UTF-8''b.in"},
        {"a\"; filename=evil.exe", "attachment; filename=\"a__ filename=evil.exe\"; "
                                   "filename*=UTF-8''a_%3B%20filename%3Devil.exe"},
        {"x\r\nSet-Cookie: y", "attachment; filename=\"x__Set-Cookie_ y\"; "
                               "filename*=UTF-8''x__Set-Cookie_%20y"},
        {"100%.in", "attachment; filename=\"100_.in\"; filename*=UTF-8''100%25.in"},
        {"..", "attachment; filename=\"download\"; filename*=UTF-8''download"},
        {"", "attachment; filename=\"download\"; filename*=UTF-8''download"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AttachmentDisposition(QString::fromUtf8(c.name)), c.header) << c.name;
}

TEST(WebTextTest, PostedFormsAndCookiesAreReadAsSent) {
    const FormFields fields = FormFields::Parse(
        "user=alice&password=a%26b+c%2Bd&user=mallory&city=%D0%A2%D0%B2%D0%B5%D1%80%D1%8C&"
        "empty=&bare&bad=%FF");
    EXPECT_EQ(fields.Value("user"), QStringLiteral("alice"));
    EXPECT_EQ(fields.Value("password"), QStringLiteral("a&b c+d"));
    EXPECT_EQ(fields.Value("city"), QStringLiteral("Тверь"));
    EXPECT_TRUE(fields.Has("empty"));
    EXPECT_TRUE(fields.Has("bare"));
    EXPECT_FALSE(fields.Has("csrf"));
    EXPECT_EQ(fields.Value("csrf"), QString());
    EXPECT_EQ(fields.Value("bad"), QString(QChar::ReplacementCharacter));

    httplib::Request request;
    request.headers.emplace("Cookie", "velmora_staffx=1; other=2;velmora_staff= tok-en ; z=");
    request.headers.emplace("Cookie", "velmora_login=abc");
    EXPECT_EQ(CookieValue(request, "velmora_staff"), QStringLiteral("tok-en"));
    EXPECT_EQ(CookieValue(request, "velmora_login"), QStringLiteral("abc"));
    EXPECT_EQ(CookieValue(request, "z"), QString());
    EXPECT_EQ(CookieValue(request, "missing"), QString());
}

} // namespace
