#include "server/StaffViews.h"

#include "server/ContactFields.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace velmora::server {

namespace {

Html Navigation(const StaffSession &session) {
    return Html::Format(
        "<nav><a href=\"/staff/\">Сводка</a><a href=\"/staff/installations\">Установки</a>"
        "<a href=\"/staff/packages\">Пакеты обновлений</a><span>{}</span>"
        "<form method=\"post\" action=\"/staff/logout\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"{}\">"
        "<button type=\"submit\" id=\"logout\">Выйти</button></form></nav>",
        {session.accountName, session.csrfToken});
}

Html CsrfField(const StaffSession &session) {
    return Html::Format("<input type=\"hidden\" name=\"csrf\" value=\"{}\">", {session.csrfToken});
}

WebPage StaffPage(const StaffSession &session, const QString &title, const Html &body) {
    return {title, body, Navigation(session)};
}

Html Notice(const QString &text, bool error) {
    if (text.isEmpty())
        return Html();
    return Html::Format(error ? "<div class=\"box error\" role=\"alert\">{}</div>\n"
                              : "<div class=\"box notice\" role=\"status\">{}</div>\n",
                        {text});
}

QString Label(const char *utf8) {
    return QString::fromUtf8(utf8);
}

QString OrDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString InstallationHref(int32_t id) {
    return QStringLiteral("/staff/installation/%1").arg(id);
}

QString ReportHref(int32_t id, const char *what) {
    return QStringLiteral("/staff/report/%1/%2").arg(id).arg(QLatin1String(what));
}

QString UpdateResultText(const QString &result) {
    if (result == QLatin1String("hasUpdates"))
        return QStringLiteral("доставлены обновления");
    if (result == QLatin1String("noUpdatesNeeded"))
        return QStringLiteral("версия актуальна");
    if (result == QLatin1String("unknownVersion"))
        return QStringLiteral("версия неизвестна серверу");
    if (result == QLatin1String("unavailable"))
        return QStringLiteral("пакет недоступен");
    return OrDash(result);
}

QString ChannelText(const QString &channel) {
    if (channel == QLatin1String("online"))
        return QStringLiteral("по сети");
    if (channel == QLatin1String("form"))
        return QStringLiteral("через форму");
    return OrDash(channel);
}

QString TargetText(int updateTime) {
    switch (updateTime) {
    case 0:
        return QStringLiteral("лаунчер Ostrevane");
    case 1:
        return QStringLiteral("любая из программ");
    default:
        return QStringLiteral("программа Velmora");
    }
}

Html ReportFileLink(int32_t id, const char *name, const QString &hash, int64_t size) {
    if (hash.isEmpty())
        return Html::Markup("<span class=\"muted\">не прислан</span>");
    return Html::Format("<a href=\"{}\" download>{}</a> <span class=\"muted\">{}</span>",
                        {ReportHref(id, name), QLatin1String(name), SizeText(size)});
}

// The cells of a report's two files.
Html ReportFileCells(const ReportSummary &report) {
    return Html::Format(
        "<td>{}</td><td>{}</td>",
        {ReportFileLink(report.id, "log.txt", report.logHash, report.logSize),
         ReportFileLink(report.id, "sini.dat", report.settingsHash, report.settingsSize)});
}

// The address of the installations table with the given search, order and page.
QString ListHref(const QString &search, const QString &sort, bool descending, int page) {
    QString href = QStringLiteral("/staff/installations?sort=") + sort +
                   (descending ? QStringLiteral("&dir=desc") : QStringLiteral("&dir=asc"));
    if (!search.isEmpty())
        href += QStringLiteral("&q=") + QString::fromLatin1(QUrl::toPercentEncoding(search));
    if (page > 1)
        href += QStringLiteral("&page=%1").arg(page);
    return href;
}

Html SortHeading(const InstallationList &list, const char *key, const char *label,
                 bool numeric = false) {
    const QString column = QLatin1String(key);
    const bool current = list.sort == column;
    // A new column starts with the order people want first: the latest exchanges, the rest A-Z.
    const bool descending = current ? !list.descending : column == QLatin1String("exchange");
    const char *arrow = !current ? "" : list.descending ? " ▼" : " ▲";
    const char *sortState = !current ? "none" : list.descending ? "descending" : "ascending";
    return Html::Format("<th{} aria-sort=\"{}\"><a href=\"{}\">{}{}</a></th>",
                        {Html::Markup(numeric ? " class=\"num\"" : ""), QLatin1String(sortState),
                         ListHref(list.search, column, descending, 1), Label(label),
                         QString::fromUtf8(arrow)});
}

Html ContactTable(const ContactValues &values) {
    Html rows;
    for (std::size_t i = 0; i < kContactFields.size(); ++i)
        rows += Html::Format("<tr><th scope=\"row\">{}</th><td>{}</td></tr>\n",
                             {Label(kContactFields[i].label), OrDash(values[i])});
    return Html::Format("<div class=\"table\"><table class=\"contacts\">\n{}</table></div>\n",
                        {rows});
}

// Exchanges per day as bars, drawn as SVG in the page: no script and no picture to fetch.
Html ExchangeChart(const std::vector<std::pair<int64_t, int64_t>> &days) {
    constexpr int width = 720, height = 210, left = 44, right = 8, top = 12, bottom = 30;
    const int plotWidth = width - left - right, plotHeight = height - top - bottom;
    int64_t most = 1;
    for (const auto &day : days)
        most = std::max(most, day.second);
    // A round top for the scale: 1, 2 or 5 times a power of ten.
    int64_t scale = 0;
    for (int64_t power = 1; scale == 0; power *= 10)
        for (const int64_t step : {power, 2 * power, 5 * power})
            if (scale == 0 && step >= most)
                scale = step;
    const double slot = days.empty() ? 0 : double(plotWidth) / double(days.size());
    int64_t sum = 0;
    Html bars;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const auto [start, count] = days[i];
        sum += count;
        const int barHeight = int(double(plotHeight) * double(count) / double(scale) + 0.5);
        const QDate date = QDateTime::fromSecsSinceEpoch(start).date();
        bars += Html::Format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#1f7622\">"
                             "<title>{}: {}</title></rect>\n",
                             {int(left + slot * double(i) + slot * 0.15),
                              top + plotHeight - barHeight, std::max(1, int(slot * 0.7)), barHeight,
                              date.toString(QStringLiteral("dd.MM.yyyy")), int64_t(count)});
        if (i % 5 == 0 || i + 1 == days.size())
            bars += Html::Format("<text x=\"{}\" y=\"{}\" font-size=\"12\" "
                                 "text-anchor=\"middle\" fill=\"#333\">{}</text>\n",
                                 {int(left + slot * (double(i) + 0.5)), height - 10,
                                  date.toString(QStringLiteral("dd.MM"))});
    }
    return Html::Format(
        "<svg viewBox=\"0 0 {} {}\" width=\"{}\" role=\"img\" aria-label=\"Обмены по дням: всего "
        "{} за {} дн.\">\n"
        "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#999\"/>\n"
        "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#ddd\"/>\n"
        "<text x=\"{}\" y=\"{}\" font-size=\"12\" text-anchor=\"end\" fill=\"#333\">{}</text>\n"
        "<text x=\"{}\" y=\"{}\" font-size=\"12\" text-anchor=\"end\" fill=\"#333\">0</text>\n"
        "{}</svg>\n",
        {width, height, width, sum, int(days.size()), left, top + plotHeight, width - right,
         top + plotHeight, left, top, width - right, top, left - 6, top + 4, scale, left - 6,
         top + plotHeight + 4, bars});
}

} // namespace

QString InstallationName(const InstallationSummary &installation) {
    QString name = installation.contacts[kOrganisation].isEmpty()
                       ? QStringLiteral("без контактных данных")
                       : installation.contacts[kOrganisation];
    if (!installation.contacts[kCity].isEmpty())
        name += QStringLiteral(", ") + installation.contacts[kCity];
    return QStringLiteral("№ %1: ").arg(installation.id) + name;
}

WebPage StaffErrorPage(const StaffSession &session, const QString &title, const Html &message,
                       const QString &backHref, const QString &backText) {
    WebPage page = ErrorPage(title, message, backHref, backText);
    page.navigation = Navigation(session);
    return page;
}

WebPage LoginView(const QString &loginToken, const QString &user, const QString &error) {
    Html body = Notice(error, true);
    body += Html::Format(
        "<form class=\"box\" method=\"post\" action=\"/staff/login\">\n"
        "<input type=\"hidden\" name=\"csrf\" value=\"{}\">\n"
        "<label for=\"user\">Имя пользователя</label>\n"
        "<input type=\"text\" id=\"user\" name=\"user\" value=\"{}\" autocomplete=\"username\" "
        "autocapitalize=\"none\" required autofocus>\n"
        "<label for=\"password\">Пароль</label>\n"
        "<input type=\"password\" id=\"password\" name=\"password\" "
        "autocomplete=\"current-password\" required>\n"
        "<p><button type=\"submit\" id=\"login\">Войти</button></p>\n"
        "</form>\n",
        {loginToken, user});
    return {QStringLiteral("Вход для сотрудников поддержки"), body, Html()};
}

WebPage InstallationsView(const StaffSession &session, const InstallationList &list) {
    Html body = Html::Format(
        "<form class=\"search\" method=\"get\" action=\"/staff/installations\" role=\"search\">\n"
        "<input type=\"search\" name=\"q\" value=\"{}\" aria-label=\"Поиск\" "
        "placeholder=\"Организация, город, контактное лицо, версия…\">\n"
        "<input type=\"hidden\" name=\"sort\" value=\"{}\">\n"
        "<input type=\"hidden\" name=\"dir\" value=\"{}\">\n"
        "<button type=\"submit\">Найти</button>\n</form>\n",
        {list.search, list.sort, list.descending ? QStringLiteral("desc") : QStringLiteral("asc")});
    if (list.total == 0) {
        body += Html::Markup("<p>Установок пока нет: они появятся после первого обмена.</p>\n");
        return StaffPage(session, QStringLiteral("Установки"), body);
    }
    body += list.search.isEmpty()
                ? Html::Format("<p class=\"muted\">Всего установок: {}.</p>\n", {list.total})
                : Html::Format("<p class=\"muted\">Найдено {} из {}. <a href=\"{}\">Показать "
                               "все</a></p>\n",
                               {list.matching, list.total,
                                ListHref(QString(), list.sort, list.descending, 1)});
    if (list.rows.empty())
        return StaffPage(session, QStringLiteral("Установки"), body);

    Html rows;
    for (const InstallationSummary &row : list.rows) {
        const QString href = InstallationHref(row.id);
        rows += Html::Format(
            "<tr><td class=\"num\"><a href=\"{}\">{}</a></td><td><a href=\"{}\">{}</a></td>"
            "<td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
            {href, row.id, href, OrDash(row.contacts[kOrganisation]), row.contacts[kDepartment],
             row.contacts[kCity], row.contacts[kContactPerson], OrDash(row.version),
             TimeText(row.lastExchange),
             row.reportsRequested ? QStringLiteral("запрошены") : QString()});
    }
    body += Html::Format(
        "<div class=\"table\"><table id=\"installations\">\n<thead><tr>{}{}{}{}{}{}{}{}</tr>"
        "</thead>\n<tbody>\n{}</tbody></table></div>\n",
        {SortHeading(list, "id", "№", true), SortHeading(list, "org", "Организация"),
         SortHeading(list, "department", "Отделение"), SortHeading(list, "city", "Город"),
         SortHeading(list, "person", "Контактное лицо"), SortHeading(list, "version", "Версия"),
         SortHeading(list, "exchange", "Последний обмен"), SortHeading(list, "reports", "Отчеты"),
         rows});
    if (list.pages > 1) {
        Html pages;
        for (int page = 1; page <= list.pages; ++page)
            pages +=
                page == list.page
                    ? Html::Format(" <strong>{}</strong>", {page})
                    : Html::Format(" <a href=\"{}\">{}</a>",
                                   {ListHref(list.search, list.sort, list.descending, page), page});
        body += Html::Format("<p class=\"pages\">Страницы:{}</p>\n", {pages});
    }
    return StaffPage(session, QStringLiteral("Установки"), body);
}

WebPage InstallationView(const StaffSession &session, const InstallationDetails &details) {
    const InstallationSummary &summary = details.summary;
    Html body = Html::Format(
        "<dl class=\"facts box\">\n"
        "<dt>Организация</dt><dd>{}</dd>\n<dt>Программа</dt><dd>{}</dd>\n"
        "<dt>Зарегистрирована</dt><dd>{}</dd>\n<dt>Версия</dt><dd>{}</dd>\n"
        "<dt>Последний обмен</dt><dd>{}</dd>\n<dt>Сеансов обмена</dt><dd>{}</dd>\n</dl>\n",
        {OrDash(summary.contacts[kOrganisation]), summary.appName, TimeText(summary.registeredAt),
         OrDash(summary.version), TimeText(summary.lastExchange), details.sessionCount});

    body += Html::Markup("<h2>Контактные данные</h2>\n");
    if (details.contacts.empty()) {
        body += Html::Markup("<p class=\"muted\">Контактные данные еще не получены.</p>\n");
    } else {
        body +=
            Html::Format("<p class=\"muted\">Получены {}, сеанс № {}.</p>\n",
                         {TimeText(details.contacts[0].receivedAt), details.contacts[0].sessionId});
        body += ContactTable(details.contacts[0].values);
    }
    if (details.contacts.size() > 1) {
        Html headings;
        for (const ContactField &field : kContactFields)
            headings += Html::Format("<th>{}</th>", {Label(field.label)});
        Html rows;
        for (std::size_t v = 1; v < details.contacts.size(); ++v) {
            Html cells;
            for (const QString &value : details.contacts[v].values)
                cells += Html::Format("<td>{}</td>", {value});
            rows += Html::Format(
                "<tr><td>{}</td><td class=\"num\">{}</td>{}</tr>\n",
                {TimeText(details.contacts[v].receivedAt), details.contacts[v].sessionId, cells});
        }
        body += Html::Format("<h2>Прежние контактные данные</h2>\n<div class=\"table\"><table>"
                             "<thead><tr><th>Получены</th><th class=\"num\">Сеанс</th>{}</tr>"
                             "</thead>\n<tbody>\n{}</tbody></table></div>\n",
                             {headings, rows});
    }

    body += Html::Format(
        "<h2>Отчеты об ошибках</h2>\n"
        "<form class=\"box\" method=\"post\" action=\"/staff/installation/{}/reports\">\n{}"
        "<label class=\"inline\"><input type=\"checkbox\" id=\"reports\" name=\"reports\" "
        "value=\"on\"{}> запросить отчет об ошибках</label>\n"
        "<button type=\"submit\" id=\"save-reports\">Сохранить</button>\n"
        "<p class=\"muted\">{}</p>\n</form>\n",
        {summary.id, CsrfField(session), Html::Markup(summary.reportsRequested ? " checked" : ""),
         summary.reportsRequested
             ? QStringLiteral("Отчет запрошен: программа присылает «log.txt» и «sini.dat» при "
                              "каждом обмене, пока запрос не снят.")
             : QStringLiteral("Не запрошен. Если запросить, программа пришлет «log.txt» и "
                              "«sini.dat» при следующем обмене.")});
    if (details.reports.empty()) {
        body += Html::Markup("<p class=\"muted\">Отчетов пока нет.</p>\n");
    } else {
        Html rows;
        for (const ReportSummary &report : details.reports)
            rows += Html::Format(
                "<tr><td class=\"num\">{}</td><td>{}</td><td class=\"num\">{}</td>{}"
                "<td>{}</td></tr>\n",
                {report.id, TimeText(report.receivedAt), report.sessionId, ReportFileCells(report),
                 report.settingsText.isEmpty()
                     ? Html::Markup("<span class=\"muted\">—</span>")
                     : Html::Format("<a href=\"{}\">показать</a>",
                                    {ReportHref(report.id, "settings")})});
        body += Html::Format("<div class=\"table\"><table id=\"reports-table\"><thead><tr>"
                             "<th class=\"num\">Отчет</th><th>Получен</th>"
                             "<th class=\"num\">Сеанс</th><th>log.txt</th><th>sini.dat</th>"
                             "<th>Настройки</th></tr></thead>\n<tbody>\n{}</tbody></table>"
                             "</div>\n",
                             {rows});
    }

    body += Html::Markup("<h2>Сеансы обмена</h2>\n");
    if (details.sessions.empty()) {
        body += Html::Markup("<p class=\"muted\">Сеансов нет.</p>\n");
    } else {
        if (details.sessionCount > int(details.sessions.size()))
            body += Html::Format("<p class=\"muted\">Последние {} из {}.</p>\n",
                                 {int(details.sessions.size()), details.sessionCount});
        Html rows;
        for (const SessionSummary &session : details.sessions)
            rows += Html::Format(
                "<tr><td class=\"num\">{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
                "<td>{}</td><td>{}</td><td>{}</td><td class=\"num\">{}</td></tr>\n",
                {session.id, TimeText(session.receivedAt), session.timeStamp, session.clientAddress,
                 ChannelText(session.channel), OrDash(session.version),
                 UpdateResultText(session.updateResult),
                 session.delivered.join(QStringLiteral(", ")), session.lastSuccessSessionId});
        body += Html::Format(
            "<div class=\"table\"><table id=\"sessions\"><thead><tr><th class=\"num\">Сеанс</th>"
            "<th>Получен</th><th>Метка времени</th><th>Адрес</th><th>Канал</th><th>Версия</th>"
            "<th>Обновление</th><th>Доставлено</th><th class=\"num\">Прошлый успешный</th></tr>"
            "</thead>\n<tbody>\n{}</tbody></table></div>\n",
            {rows});
    }
    return StaffPage(session, QStringLiteral("Установка № %1").arg(summary.id), body);
}

WebPage SettingsView(const StaffSession &session, const ReportSummary &report) {
    return StaffPage(session, QStringLiteral("Настройки из отчета № %1").arg(report.id),
                     Html::Format("<p><a href=\"{}\">← Установка № {}</a> · получен {} · "
                                  "<a href=\"{}\" download>sini.dat</a></p>\n<pre>{}</pre>\n",
                                  {InstallationHref(report.installationId), report.installationId,
                                   TimeText(report.receivedAt), ReportHref(report.id, "sini.dat"),
                                   report.settingsText}));
}

WebPage PackagesView(const StaffSession &session, const PackageList &list) {
    Html body = Notice(list.notice, false) + Notice(list.error, true);
    body += Html::Format(
        "<form class=\"box\" method=\"post\" action=\"/staff/packages\" "
        "enctype=\"multipart/form-data\">\n{}"
        "<label for=\"package\">Новый пакет обновления (.zip)</label>\n"
        "<input type=\"file\" id=\"package\" name=\"package\" accept=\".zip\" required>\n"
        "<p class=\"muted\">Сервер проверит пакет так же, как команда publish: «mess.dat» и "
        "«todo.bat» в архиве, версии и место в цепочке.</p>\n"
        "<p><button type=\"submit\" id=\"publish\">Опубликовать</button></p>\n</form>\n",
        {CsrfField(session)});

    body += Html::Markup("<h2>Цепочка обновлений</h2>\n");
    if (list.packages.empty()) {
        body += Html::Markup("<p class=\"muted\">Пакетов еще нет: клиентам нечего доставлять."
                             "</p>\n");
        return StaffPage(session, QStringLiteral("Пакеты обновлений"), body);
    }
    Html rows;
    for (const PackageRecord &package : list.packages) {
        const Html state =
            package.Live()
                ? Html::Format(
                      "доставляется<form method=\"post\" action=\"/staff/packages/retire\">{}"
                      "<input type=\"hidden\" name=\"version\" value=\"{}\">"
                      "<button type=\"submit\" class=\"secondary\" title=\"Больше не доставлять "
                      "пакеты, ведущие к версии {}\">Снять</button></form>",
                      {CsrfField(session), package.toVersion, package.toVersion})
                : Html::Format("<span class=\"muted\">снят {}</span>",
                               {TimeText(package.retiredAt)});
        rows += Html::Format("<tr><td class=\"num\">{}</td><td>{} → {}</td><td>{}</td><td>{}</td>"
                             "<td class=\"num\">{}</td><td>{}</td><td>{}</td></tr>\n",
                             {package.id, package.fromVersion, package.toVersion,
                              TargetText(package.updateTime), TimeText(package.publishedAt),
                              SizeText(package.size), package.fileName, state});
    }
    body += Html::Format(
        "<div class=\"table\"><table id=\"packages\"><thead><tr><th class=\"num\">№</th>"
        "<th>Версии</th><th>Устанавливает</th><th>Опубликован</th><th class=\"num\">Размер</th>"
        "<th>Файл</th><th>Состояние</th></tr></thead>\n<tbody>\n{}</tbody></table></div>\n",
        {rows});
    return StaffPage(session, QStringLiteral("Пакеты обновлений"), body);
}

WebPage DashboardView(const StaffSession &session, const Dashboard &dashboard) {
    const int64_t today =
        dashboard.exchangesPerDay.empty() ? 0 : dashboard.exchangesPerDay.back().second;
    Html body =
        Html::Format("<dl class=\"facts box\">\n<dt>Установок</dt><dd>{}</dd>\n"
                     "<dt>Обменов сегодня</dt><dd>{}</dd>\n<dt>Пакетов в цепочке</dt><dd>{}</dd>\n"
                     "<dt>Ждем отчетов об ошибках</dt><dd>{}</dd>\n</dl>\n",
                     {dashboard.installations, today, dashboard.livePackages,
                      int(dashboard.awaitingReports.size())});

    body += Html::Markup("<h2>Установки по версиям</h2>\n");
    if (dashboard.versions.empty()) {
        body += Html::Markup("<p class=\"muted\">Установок пока нет.</p>\n");
    } else {
        int most = 1;
        for (const auto &version : dashboard.versions)
            most = std::max(most, version.second);
        Html rows;
        for (const auto &[version, count] : dashboard.versions)
            rows += Html::Format(
                "<tr><td>{}</td><td style=\"width:60%\"><div class=\"bar\" style=\"width:{}%\">"
                "</div></td><td class=\"num\">{}</td></tr>\n",
                {version.isEmpty() ? QStringLiteral("неизвестна") : version,
                 std::max(1, count * 100 / most), count});
        body += Html::Format("<div class=\"table\"><table id=\"versions\"><thead><tr>"
                             "<th>Версия</th><th></th><th class=\"num\">Установок</th></tr>"
                             "</thead>\n<tbody>\n{}</tbody></table></div>\n",
                             {rows});
    }

    int64_t total = 0;
    for (const auto &day : dashboard.exchangesPerDay)
        total += day.second;
    const int64_t days = int64_t(dashboard.exchangesPerDay.size());
    body += Html::Format("<h2>Обмены за {} дней</h2>\n<div class=\"box\">{}<p class=\"muted\">"
                         "Всего {}, в среднем {} в день.</p></div>\n",
                         {days, ExchangeChart(dashboard.exchangesPerDay), total,
                          days ? (total + days / 2) / days : int64_t(0)});

    body += Html::Format("<h2>Отчеты об ошибках</h2>\n<p>Запрошены у установок: {}; еще не "
                         "прислали: {}.</p>\n",
                         {dashboard.reportsRequested, int(dashboard.awaitingReports.size())});
    if (!dashboard.awaitingReports.empty()) {
        Html items;
        for (const InstallationSummary &installation : dashboard.awaitingReports)
            items +=
                Html::Format("<li><a href=\"{}\">{}</a></li>\n",
                             {InstallationHref(installation.id), InstallationName(installation)});
        body += Html::Format("<ul id=\"awaiting\">\n{}</ul>\n", {items});
    }
    if (!dashboard.latestReports.empty()) {
        Html rows;
        for (const ReportSummary &report : dashboard.latestReports)
            rows += Html::Format(
                "<tr><td class=\"num\">{}</td><td><a href=\"{}\">№ {}</a></td><td>{}</td>{}"
                "</tr>\n",
                {report.id, InstallationHref(report.installationId), report.installationId,
                 TimeText(report.receivedAt), ReportFileCells(report)});
        body += Html::Format("<h3>Последние полученные</h3>\n<div class=\"table\"><table>"
                             "<thead><tr><th class=\"num\">Отчет</th><th>Установка</th>"
                             "<th>Получен</th><th>log.txt</th><th>sini.dat</th></tr></thead>\n"
                             "<tbody>\n{}</tbody></table></div>\n",
                             {rows});
    }
    return StaffPage(session, QStringLiteral("Сводка"), body);
}

} // namespace velmora::server
