#include "server/Html.h"

#include <cstring>

namespace velmora::server {

QString EscapeHtml(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            break;
        default:
            // Control characters are no text a page can show; NUL even ends some parsers' input.
            out +=
                c.unicode() < 0x20 || c.unicode() == 0x7f ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

Html Html::Text(const QString &text) {
    Html html;
    html.html_ = EscapeHtml(text);
    return html;
}

Html Html::Markup(const char *literal) {
    Html html;
    html.html_ = QString::fromUtf8(literal);
    return html;
}

void HtmlArg::AppendTo(QString &out) const {
    if (const QString *text = std::get_if<QString>(&value_))
        out += EscapeHtml(*text);
    else if (const Html *html = std::get_if<Html>(&value_))
        out += html->html_;
    else
        out += QString::number(std::get<int64_t>(value_));
}

Html Html::Format(const char *pattern, std::initializer_list<HtmlArg> args) {
    Html html;
    const char *rest = pattern;
    auto next = args.begin();
    while (const char *hole = std::strstr(rest, "{}")) {
        html.html_ += QString::fromUtf8(rest, hole - rest);
        if (next != args.end())
            (next++)->AppendTo(html.html_);
        rest = hole + 2;
    }
    html.html_ += QString::fromUtf8(rest);
    return html;
}

Html &Html::operator+=(const Html &more) {
    html_ += more.html_;
    return *this;
}

} // namespace velmora::server
