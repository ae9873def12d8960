#include "support_ui/TTProxyServerParameters.h"

#include "common/Convert.h"
#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "support_ui/SupportFont.h"
#include "support_ui/TCharSetEdit.h"
#include "widgets/Dialogs.h"
#include "widgets/WindowSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>
#include <utility>

namespace {

constexpr bool Secure = true;

QLabel *MakeLabel(QWidget *parent, const char *name, const char *caption, int left, int top) {
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

template <class Edit> Edit *Place(Edit *edit, const char *name, QRect geometry) {
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

// The port as a number of 0 to 65535, or nothing. The edit takes digits only, so what can go
// wrong is an empty field or more digits than a port has.
std::optional<int> PortOf(const QString &text) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

TTProxyServerParameters::TTProxyServerParameters(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TProxyServerParameters"));
    setWindowTitle(QStringLiteral("Прокси сервер"));
    SetUpFixedWindow(*this,
                     {Qt::Dialog, TitleButtons::MinimiseAndClose, SupportFont(15), {311, 263}});
    setModal(true);
    CentreOnScreen(*this, owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen());

    Label5 = MakeLabel(this, "Label5", "Тип прокси", 7, 4);
    TypeCB = Place(new QComboBox(this), "TypeCB", {8, 31, 299, 22});
    TypeCB->addItem(QStringLiteral("Прямое подключение"));
    TypeCB->addItem(QStringLiteral("HTTP"));

    ProxyParamsPanel = Place(new QFrame(this), "ProxyParamsPanel", {8, 72, 297, 153});
    ProxyParamsPanel->setFrameShape(QFrame::Panel);
    ProxyParamsPanel->setFrameShadow(QFrame::Raised);
    Label1 = MakeLabel(ProxyParamsPanel, "Label1", "Адрес:", 7, 16);
    HostEdit = Place(new QLineEdit(ProxyParamsPanel), "HostEdit", {56, 8, 113, 24});
    Label2 = MakeLabel(ProxyParamsPanel, "Label2", "Порт:", 181, 16);
    PortEdit = Place(new TCharSetEdit(QStringLiteral("0123456789"), ProxyParamsPanel), "PortEdit",
                     {224, 10, 65, 24});
    PortEdit->setText(QStringLiteral("0"));
    AuthCB = Place(new QCheckBox(QStringLiteral("Аутентификация"), ProxyParamsPanel), "AuthCB",
                   {7, 56, 137, 17});
    AuthPanel = Place(new QFrame(ProxyParamsPanel), "AuthPanel", {3, 80, 292, 70});
    Label3 = MakeLabel(AuthPanel, "Label3", "Пользователь:", 4, 9);
    UserEdit = Place(new QLineEdit(AuthPanel), "UserEdit", {104, 1, 182, 24});
    Label4 = MakeLabel(AuthPanel, "Label4", "Пароль:", 5, 41);
    PasswordEdit = Place(new QLineEdit(AuthPanel), "PasswordEdit", {104, 33, 182, 24});

    SaveButton =
        Place(new QPushButton(QStringLiteral("Сохранить"), this), "SaveButton", {96, 232, 97, 25});
    CancelButton =
        Place(new QPushButton(QStringLiteral("Отмена"), this), "CancelButton", {208, 232, 97, 25});
    SaveButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);

    setTabOrder(TypeCB, HostEdit);
    setTabOrder(HostEdit, PortEdit);
    setTabOrder(PortEdit, AuthCB);
    setTabOrder(AuthCB, UserEdit);
    setTabOrder(UserEdit, PasswordEdit);
    setTabOrder(PasswordEdit, SaveButton);
    setTabOrder(SaveButton, CancelButton);

    LoadSettings();
    connect(TypeCB, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(AuthCB, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(SaveButton, &QPushButton::clicked, this, &TTProxyServerParameters::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TTProxyServerParameters::CancelButtonClick);
}

void TTProxyServerParameters::LoadSettings() {
    TAppConfig &config = TAppConfig::Instance();
    const bool enabled = config.ReadBool("ProxyEnabled", false, Secure);
    const std::string host = config.ReadString("ProxyHost", "", Secure);
    QString port;
    try {
        port = QString::number(config.ReadInteger("ProxyPort", 0, Secure));
    } catch (const EConvertError &) {
        // A damaged value is shown as it stands, so the user sees it and can mend it here;
        // saving it unmended is refused like any other unreadable port.
        port = FromCp1251(config.ReadString("ProxyPort", "0", Secure));
    }
    const bool useAuth = config.ReadBool("ProxyUseAuth", false, Secure);
    const std::string user = config.ReadString("ProxyUser", "", Secure);
    const std::string password = config.ReadString("ProxyPassword", "", Secure);

    const QSignalBlocker typeBlocker(TypeCB);
    const QSignalBlocker authBlocker(AuthCB);
    TypeCB->setCurrentIndex(enabled ? 1 : 0);
    HostEdit->setText(FromCp1251(host));
    PortEdit->setText(port);
    UserEdit->setText(FromCp1251(user));
    PasswordEdit->setText(FromCp1251(password));
    AuthCB->setChecked(useAuth);
    UpdateControls();
}

void TTProxyServerParameters::UpdateControls() {
    const bool http = TypeCB->currentIndex() == 1;
    for (QWidget *control : {static_cast<QWidget *>(HostEdit), static_cast<QWidget *>(PortEdit),
                             static_cast<QWidget *>(UserEdit), static_cast<QWidget *>(PasswordEdit),
                             static_cast<QWidget *>(AuthCB)})
        control->setEnabled(http);
    // The credentials follow the check box alone, also with the direct connection chosen.
    UserEdit->setEnabled(AuthCB->isChecked());
    PasswordEdit->setEnabled(AuthCB->isChecked());
}

bool TTProxyServerParameters::SaveSettings() {
    // Everything is collected and checked before the first write, so a refused port leaves the
    // file exactly as it was.
    const bool enabled = TypeCB->currentIndex() != 0;
    const std::string host = ToCp1251(HostEdit->text());
    const std::optional<int> port = PortOf(PortEdit->text());
    if (!port) {
        Dialogs::Error(this, QStringLiteral("Порт прокси сервера указан неверно: введите число от "
                                            "0 до 65535. Параметры не сохранены."));
        PortEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A text the settings cannot keep as typed (a character outside the code page, a line
    // break) would be stored as something else than the user entered: refused, naming the field.
    for (const auto &[edit, caption] :
         {std::pair{HostEdit, "Адрес"}, std::pair{UserEdit, "Пользователь"},
          std::pair{PasswordEdit, "Пароль"}}) {
        const QString text = edit->text();
        if (FromCp1251(ToCp1251(text)) != text || text.contains(QLatin1Char('\n')) ||
            text.contains(QLatin1Char('\r'))) {
            Dialogs::Error(this, QStringLiteral("Поле «%1» содержит недопустимые символы. "
                                                "Параметры не сохранены.")
                                     .arg(QString::fromUtf8(caption)));
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    const bool useAuth = AuthCB->isChecked();
    const std::string user = ToCp1251(UserEdit->text());
    const std::string password = ToCp1251(PasswordEdit->text());

    // All six in one save: the proxy is never half stored.
    try {
        TAppConfig::Instance().WriteStrings({{"ProxyEnabled", BoolToStr(enabled)},
                                             {"ProxyHost", host},
                                             {"ProxyPort", std::to_string(*port)},
                                             {"ProxyUseAuth", BoolToStr(useAuth)},
                                             {"ProxyUser", user},
                                             {"ProxyPassword", password}},
                                            Secure);
    } catch (const Exception &error) {
        Dialogs::Error(this, QStringLiteral("Параметры не сохранены: ") + FromCp1251(error.what()));
        return false;
    }
    return true;
}

void TTProxyServerParameters::SaveButtonClick() {
    if (SaveSettings())
        done(QDialog::Accepted);
}

void TTProxyServerParameters::CancelButtonClick() {
    done(QDialog::Rejected);
}
