#include "server/OfflineForm.h"

#include "server/ExchangeService.h"
#include "server/HttpFrontend.h"
#include "server/ServerContext.h"
#include "server/UploadReceiver.h"
#include "server/WebPage.h"

#include "packet/SyncProtocol.h"

#include <QFile>
#include <QScopeGuard>

#include <httplib.h>

namespace velmora::server {

namespace {

// What a browser adds to the file in a multipart body: the boundaries and the part headers.
constexpr int64_t kFormOverhead = 64 * 1024;

const QString kTitle = QStringLiteral("Форма синхронизации");

WebPage FormPage() {
    // The words of the program: the wizard's "исходящий файл" and "входящий файл", its buttons,
    // and the strip's "Принять файл".
    Html body = Html::Format(
        "<p>Эта страница нужна, когда компьютер с программой Velmora не подключен к сети "
        "Интернет. Обновление проходит в три шага:</p>\n"
        "<ol class=\"steps\">\n"
        "<li><strong>Создайте исходящий файл.</strong> На компьютере с программой в мастере "
        "обновления приложения нажмите «Далее», затем «Сохранить» и сохраните исходящий файл "
        "(.out), например, на флешку.</li>\n"
        "<li><strong>Отправьте файл.</strong> На этом компьютере выберите исходящий файл ниже и "
        "нажмите «Отправить». Сервер в ответ выдаст вам входящий файл (.in): браузер сохранит "
        "его в папку загрузок.</li>\n"
        "<li><strong>Примите файл.</strong> Перенесите входящий файл на компьютер с программой и "
        "укажите его при помощи кнопки «Принять файл» на зеленой полосе вверху окна "
        "программы.</li>\n"
        "</ol>\n"
        "<form class=\"box\" method=\"post\" action=\"\" enctype=\"multipart/form-data\">\n"
        "<label for=\"file\">Исходящий файл (.out)</label>\n"
        "<input type=\"file\" id=\"file\" name=\"{}\" accept=\".out\" required>\n"
        "<p><button type=\"submit\" id=\"send\">Отправить</button></p>\n"
        "</form>\n",
        {QString::fromLatin1(SyncProtocol::FormField)});
    return {kTitle, body, Html()};
}

void SendError(httplib::Response &response, int status, const QString &title, const Html &message) {
    // The error page answers the form's own address, so "" leads back to the form.
    SendPage(response, status,
             ErrorPage(title, message, QString(), QStringLiteral("Вернуться к форме")));
}

} // namespace

OfflineForm::OfflineForm(ServerContext &context, ExchangeService &exchange, httplib::Server &http)
    : context_(context), exchange_(exchange) {
    http.Get("/form", [](const httplib::Request &, httplib::Response &response) {
        SendPage(response, 200, FormPage());
    });
    http.Post("/form", [this](const httplib::Request &request, httplib::Response &response,
                              const httplib::ContentReader &reader) {
        const int64_t limit = context_.Config().maxRequestBytes;
        // Beyond the file and a form's own bytes nothing is read: a browser says how large its
        // body is, so a file over the limit is refused before any of it arrives.
        const Upload upload =
            ReceiveUpload(request, reader, context_.Files(), SyncProtocol::FormField,
                          {limit, limit + kFormOverhead});
        const auto removeUpload = qScopeGuard([&] {
            if (!upload.path.isEmpty())
                QFile::remove(upload.path);
        });
        if (upload.aborted)
            HttpFrontend::EndConnection(response);
        if (upload.tooLarge) {
            SendError(response, 413, QStringLiteral("Файл слишком велик"),
                      Html::Format("<p>Сервер принимает файлы не более {}. Исходящий файл "
                                   "программы обычно намного меньше: проверьте, что выбран "
                                   "файл с расширением .out, который сохранил мастер обновления "
                                   "приложения.</p>",
                                   {SizeText(limit)}));
            return;
        }
        if (upload.aborted) {
            SendError(response, 400, QStringLiteral("Файл не принят"),
                      Html::Markup("<p>Передача файла прервалась. Отправьте его еще раз.</p>"));
            return;
        }
        if (upload.path.isEmpty()) {
            SendError(response, 400, QStringLiteral("Файл не выбран"),
                      Html::Markup("<p>Выберите исходящий файл (.out), который сохранил мастер "
                                   "обновления приложения, и нажмите «Отправить».</p>"));
            return;
        }

        ExchangeInput input;
        input.packetPath = upload.path;
        input.clientAddress = QString::fromStdString(request.remote_addr);
        input.channel = QStringLiteral("form");
        const ExchangeOutput output = exchange_.Handle(input);
        if (output.accepted) {
            const QString name =
                (output.timeStamp.isEmpty() ? QStringLiteral("answer") : output.timeStamp) +
                QStringLiteral(".in");
            response.set_header("Content-Disposition", AttachmentDisposition(name));
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_header("Cache-Control", "no-store");
            HttpFrontend::SendFile(response, output.answerPath, "application/octet-stream",
                                   HttpFrontend::AfterSending::Remove);
            return;
        }
        QFile::remove(output.answerPath);
        switch (output.refusal) {
        case ExchangeOutput::Refusal::NotARequest:
            SendError(response, 400, QStringLiteral("Это не исходящий файл программы"),
                      Html::Format("<p>Сервер не смог прочитать выбранный файл «{}»: он "
                                   "поврежден или не является исходящим файлом. Выберите файл с "
                                   "расширением .out, который сохранил мастер обновления "
                                   "приложения, и отправьте его еще раз.</p>",
                                   {upload.fileName}));
            return;
        case ExchangeOutput::Refusal::ServerFailure:
            SendError(response, 500, QStringLiteral("Ошибка на сервере"),
                      Html::Format("<p>{}</p>", {output.refusalText}));
            return;
        default:
            SendError(response, 422, QStringLiteral("Сервер не принял файл"),
                      Html::Format("<p>{}</p>", {output.refusalText}));
        }
    });
}

} // namespace velmora::server
