#include "support_ui/TOfflineUpdateMaster.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "support_ui/OfflineFolder.h"
#include "support_ui/SupportFont.h"
#include "sync/TAppSupportSystem.h"
#include "widgets/Dialogs.h"
#include "widgets/WindowSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {

const char *const Step0Text =
    "Приложение необходимо синхронизировать с сервером, но связаться с ним сейчас не удалось. "
    "Нажмите 'Отмена', чтобы закрыть мастер: синхронизация пройдет автоматически, как только "
    "появится подключение к сети. Нажмите 'Далее', чтобы провести синхронизацию вручную, с "
    "помощью файла.";
const char *const Step1Text =
    "При отсутствии подключения к сети Интернет, вам необходимо создать исходящий файл. На "
    "компьютере, обладающем подключением к сети, отправить данный файл вручную на странице ...";
const char *const Step2Text =
    "После отправки файла сервер в ответ выдаст вам входящий файл. Вам необходимо будет указать "
    "данный файл в системе при помощи кнопки 'Принять файл'";

} // namespace

QString TOfflineUpdateMaster::ShortcutName() {
    return QStringLiteral("Форма синхронизации.url");
}

QString TOfflineUpdateMaster::ShortcutPathFor(const QString &requestPath) {
    return QFileInfo(requestPath).absoluteDir().filePath(ShortcutName());
}

std::string TOfflineUpdateMaster::ShortcutContent(const std::string &url) {
    return "[InternetShortcut]\r\nURL=" + url;
}

TOfflineUpdateMaster::TOfflineUpdateMaster(TAppSupportSystem &support, QWidget *owner)
    : QDialog(owner), support_(support) {
    setObjectName(QStringLiteral("OfflineUpdateMaster"));
    setWindowTitle(QStringLiteral("Мастер обновления приложения"));
    SetUpFixedWindow(*this,
                     {Qt::Dialog, TitleButtons::MinimiseAndClose, SupportFont(11), {458, 169}});
    setModal(true);
    CentreOnScreen(*this, owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen());

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(8, 8, 440, 52);
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    NextButton = new QPushButton(this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    NextButton->setGeometry(376, 136, 75, 25);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(8, 136, 75, 25);
    NextButton->setDefault(true);
    setTabOrder(NextButton, CancelButton);
    connect(NextButton, &QPushButton::clicked, this, &TOfflineUpdateMaster::NextButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TOfflineUpdateMaster::CancelButtonClick);

    EnterStep(0);
    NextButton->setFocus(Qt::OtherFocusReason);
}

void TOfflineUpdateMaster::EnterStep(int step) {
    step_ = step;
    switch (step) {
    case 0:
        NextButton->setText(QStringLiteral("Далее"));
        MessageLabel->setText(QString::fromUtf8(Step0Text));
        break;
    case 1:
        NextButton->setText(QStringLiteral("Сохранить"));
        MessageLabel->setText(QString::fromUtf8(Step1Text));
        break;
    default:
        NextButton->setText(QStringLiteral("Готово"));
        MessageLabel->setText(QString::fromUtf8(Step2Text));
        break;
    }
}

void TOfflineUpdateMaster::NextButtonClick() {
    switch (step_) {
    case 0:
        EnterStep(1);
        break;
    case 1:
        if (SaveRequest())
            EnterStep(2);
        break;
    default:
        done(QDialog::Accepted);
        break;
    }
}

void TOfflineUpdateMaster::CancelButtonClick() {
    done(QDialog::Rejected);
}

bool TOfflineUpdateMaster::SaveRequest() {
    const QString path = Dialogs::SaveFileName(
        this, QStringLiteral("Сохранить исходящий файл"), QStringLiteral("Файлы данных (*.out)"),
        QStringLiteral("out"), QString(), OfflineFilesFolder());
    if (path.isEmpty())
        return false;
    const QString shortcut = ShortcutPathFor(path);
    try {
        // The request first: it raises before the state changes, and a half-written file is
        // removed, so a failure here leaves nothing behind and no exchange waiting for an answer
        // that can never come.
        support_.SaveOutgoingPacket(ToCp1251(path));
    } catch (const Exception &e) {
        Dialogs::Error(this, QStringLiteral("Не удалось сохранить исходящий файл %1.\n%2\nВыберите "
                                            "другое место (например, другой диск) и нажмите "
                                            "'Сохранить' еще раз.")
                                 .arg(QDir::toNativeSeparators(path), FromCp1251(e.what())));
        return false;
    }
    RememberOfflineFolder(path);
    try {
        const std::string url = TAppConfig::Instance().ReadString("WebFormURL", "0", false);
        WriteTextFile(ToCp1251(shortcut), ShortcutContent(url));
    } catch (const Exception &e) {
        Dialogs::Error(this, QStringLiteral("Исходящий файл %1 сохранен, но ярлык на страницу "
                                            "отправки записать не удалось.\n%2")
                                 .arg(QDir::toNativeSeparators(path), FromCp1251(e.what())));
        return false;
    }
    return true;
}
