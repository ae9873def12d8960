#pragma once

#include "server/Html.h"

#include <QString>

#include <cstdint>
#include <string>

namespace httplib {
struct Response;
}

namespace velmora::server {

// The frame of every web page: a small Russian HTML document without scripts, readable on an
// office computer and on a phone (viewport, one simple style sheet), with the headers that keep
// a browser from running anything on it or framing it.
struct WebPage {
    QString title;
    Html body;
    // The navigation at the top (the staff pages); empty for the public form.
    Html navigation;
};

// The whole document of a page.
Html PageDocument(const WebPage &page);

// Sends the page with the given status; staff pages are never cached.
void SendPage(httplib::Response &response, int status, const WebPage &page,
              bool privatePage = false);

// A page that says what went wrong in plain words and offers the way back.
WebPage ErrorPage(const QString &title, const Html &message, const QString &backHref,
                  const QString &backText);

// A file name someone else chose, made safe to store and to offer: its last path part only,
// characters a file system or a header would take for something else replaced by "_", no
// leading dots or blanks, at most 120 characters; fallback when nothing is left.
QString SafeFileName(const QString &name, const QString &fallback);

// The Content-Disposition of a download named fileName (RFC 6266): "attachment", an ASCII
// fallback name for old clients and the exact name as "filename*=UTF-8''...". Path separators,
// control characters and quotes never reach a name; an empty name becomes "download".
std::string AttachmentDisposition(const QString &fileName);

// A size as people read it: "640 Б", "12 КБ", "1,5 МБ", "2 ГБ".
QString SizeText(int64_t bytes);
// A time (seconds since 1970) in the server's local time, "05.03.2025 14:07"; "—" for 0.
QString TimeText(int64_t seconds);

// A redirect to a path of this server (303: the browser follows it with a GET).
void SendRedirect(httplib::Response &response, const QString &path);

} // namespace velmora::server
