#include "server/WebPage.h"

#include <QDateTime>
#include <QLocale>

#include <httplib.h>

#include <cstring>

namespace velmora::server {

namespace {

// One style sheet for every page: readable at arm's length on a phone, tables scroll sideways
// inside their box rather than widening the page, and buttons are large enough for a finger.
constexpr char kStyle[] = R"(
*{box-sizing:border-box}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Liberation Sans",Arial,sans-serif;color:#1b1b1b;background:#f4f6f4}
header{background:#1f7622;color:#fff;padding:.6rem 1rem;display:flex;flex-wrap:wrap;gap:.4rem 1.2rem;align-items:center}
header .brand{font-weight:bold;font-size:1.1rem}
header nav{display:flex;flex-wrap:wrap;gap:.3rem 1rem;align-items:center}
header a{color:#fff}
header form{display:inline;margin:0}
header button{background:none;border:1px solid #fff;color:#fff;padding:.15rem .6rem;font-size:.95rem;min-height:0}
main{max-width:76rem;margin:0 auto;padding:1rem}
main.narrow{max-width:50rem}
h1{font-size:1.5rem;margin:.4rem 0 1rem}
h2{font-size:1.2rem;margin:1.6rem 0 .6rem}
a{color:#145218}
ol.steps{padding-left:1.4rem}
ol.steps li{margin:.5rem 0}
.box{background:#fff;border:1px solid #cfd8cf;border-radius:6px;padding:1rem;margin:1rem 0}
.error{border-color:#b3261e;background:#fff5f4}
.error p:first-child{margin-top:0}
.error p:last-child{margin-bottom:0}
.notice p{margin:0}
.notice{border-color:#1f7622;background:#f1faf1}
label{display:block;margin:.4rem 0 .2rem;font-weight:600}
label.inline{display:inline;font-weight:normal}
input[type=text],input[type=password],input[type=search]{font:inherit;padding:.45rem .5rem;width:100%;max-width:24rem;border:1px solid #8a958a;border-radius:4px}
input[type=file]{font:inherit;margin:.3rem 0;max-width:100%}
button{font:inherit;padding:.5rem 1.1rem;min-height:2.6rem;border-radius:4px;border:1px solid #145218;background:#1f7622;color:#fff;cursor:pointer}
button.secondary{background:#fff;color:#145218}
.table{overflow-x:auto;background:#fff;border:1px solid #cfd8cf;border-radius:6px}
table{border-collapse:collapse;width:100%;font-size:.95rem}
th,td{text-align:left;padding:.35rem .55rem;border-bottom:1px solid #e3e8e3;vertical-align:top}
th{background:#eaf1ea;white-space:nowrap}
td.num,th.num{text-align:right}
tr:last-child td{border-bottom:none}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.2rem 1rem;margin:0}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;overflow-wrap:anywhere}
pre{background:#fff;border:1px solid #cfd8cf;padding:.8rem;overflow-x:auto;white-space:pre-wrap;overflow-wrap:anywhere}
.muted{color:#5a645a}
.bar{background:#1f7622;height:1rem;min-width:2px}
.search{display:flex;flex-wrap:wrap;gap:.5rem;align-items:center;margin:0 0 1rem}
.search input{flex:1 1 14rem}
.pages{margin:.8rem 0}
svg{max-width:100%;height:auto;display:block}
)";

// Nothing on a page runs, and nothing outside this server is loaded.
constexpr char kContentPolicy[] = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

bool ForbiddenInName(char16_t c) {
    return c < 0x20 || c == 0x7f || c == u'/' || c == u'\\' || c == u'"' || c == u'<' ||
           c == u'>' || c == u':' || c == u'|' || c == u'?' || c == u'*';
}

// RFC 5987 attr-char: what may stand in an extended value without percent-encoding.
bool AttrChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$&+-.^_`|~", c) != nullptr;
}

} // namespace

Html PageDocument(const WebPage &page) {
    return Html::Format("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                        "<title>{} — Velmora</title>\n<style>{}</style>\n</head>\n<body>\n"
                        "<header><span class=\"brand\">Velmora</span>{}</header>\n"
                        "<main{}>\n<h1>{}</h1>\n{}</main>\n</body>\n</html>\n",
                        {page.title, Html::Markup(kStyle), page.navigation,
                         // Pages of text (the form, the login) read best in a narrower column
                         // than the staff's tables.
                         Html::Markup(page.navigation.IsEmpty() ? " class=\"narrow\"" : ""),
                         page.title, page.body});
}

void SendPage(httplib::Response &response, int status, const WebPage &page, bool privatePage) {
    response.status = status;
    response.set_header("Content-Security-Policy", kContentPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Referrer-Policy", "same-origin");
    if (privatePage)
        response.set_header("Cache-Control", "no-store");
    response.set_content(PageDocument(page).Utf8().toStdString(), "text/html; charset=utf-8");
}

WebPage ErrorPage(const QString &title, const Html &message, const QString &backHref,
                  const QString &backText) {
    return {title,
            Html::Format("<div class=\"box error\" role=\"alert\">{}</div>\n"
                         "<p><a href=\"{}\">← {}</a></p>\n",
                         {message, backHref, backText}),
            Html()};
}

QString SafeFileName(const QString &fileName, const QString &fallback) {
    QString name = fileName;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    for (QChar &c : name)
        if (ForbiddenInName(c.unicode()))
            c = u'_';
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = name.left(120).trimmed();
    return name.isEmpty() ? fallback : name;
}

std::string AttachmentDisposition(const QString &fileName) {
    const QString name = SafeFileName(fileName, QStringLiteral("download"));
    std::string fallback;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        fallback += u >= 0x20 && u < 0x7f && u != u'%' && u != u';' ? char(u) : '_';
    }
    std::string encoded;
    static const char hex[] = "0123456789ABCDEF";
    for (const char byte : name.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if (AttrChar(c)) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

QString SizeText(int64_t bytes) {
    static const char *const units[] = {"Б", "КБ", "МБ", "ГБ"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const bool whole = unit == 0 || value >= 100 || value == double(qint64(value));
    return russian.toString(value, 'f', whole ? 0 : 1) + u'\u00a0' + QString::fromUtf8(units[unit]);
}

QString TimeText(int64_t seconds) {
    if (seconds <= 0)
        return QStringLiteral("—");
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void SendRedirect(httplib::Response &response, const QString &path) {
    response.status = 303;
    response.set_header("Location", path.toStdString());
    response.set_header("Cache-Control", "no-store");
}

} // namespace velmora::server
