#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace velmora::server {

// Text as a page shows it: every character that means something in HTML ("<", "&", quotes) as a
// character reference, control characters as U+FFFD. The one place the web pages escape.
QString EscapeHtml(const QString &text);

// A piece of HTML that is safe to send. It is made only from text, which is escaped, and from
// markup written in this program, so a value that came from outside (contact data from the
// field, a file name, a version) reaches a page as text and never as markup.
class HtmlArg;

class Html {
public:
    Html() = default;

    // The text as it reads.
    static Html Text(const QString &text);
    // Markup of this program (a UTF-8 literal), as it stands.
    static Html Markup(const char *literal);

    // Markup of this program (a UTF-8 literal) whose "{}" are filled with the arguments in
    // order. An argument is inserted once, as it is, so text that itself holds "{}" stays text.
    static Html Format(const char *pattern, std::initializer_list<HtmlArg> args);

    Html &operator+=(const Html &more);
    friend Html operator+(Html left, const Html &right) { return left += right; }

    bool IsEmpty() const { return html_.isEmpty(); }
    const QString &Source() const { return html_; }
    QByteArray Utf8() const { return html_.toUtf8(); }

private:
    friend class HtmlArg;
    QString html_;
};

// One argument of Html::Format: text (escaped), markup (as it stands) or a number.
class HtmlArg {
public:
    HtmlArg(const QString &text) : value_(text) {}
    HtmlArg(const char *text) : value_(QString::fromUtf8(text)) {}
    HtmlArg(QLatin1String text) : value_(QString(text)) {}
    HtmlArg(const Html &html) : value_(html) {}
    HtmlArg(int number) : value_(int64_t(number)) {}
    HtmlArg(long number) : value_(int64_t(number)) {}
    HtmlArg(long long number) : value_(int64_t(number)) {}

    void AppendTo(QString &out) const;

private:
    std::variant<QString, Html, int64_t> value_;
};

} // namespace velmora::server
