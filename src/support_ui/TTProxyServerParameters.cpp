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

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr bool Secure = true;

constexpr int Margin = 8;   // between the window's edge or a panel's edge and what it holds
constexpr int LabelGap = 6; // between a caption and its edit
constexpr int EditHeight = 24;
constexpr int ButtonWidth = 97;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 15;
// The narrowest the window gets: as it was designed.
constexpr int DesignWidth = 311;
constexpr int DesignHeight = 263;

// A host name as long as those of a hospital network ("proxy.gdkb1.local" and longer) must be
// readable whole in the host field.
const char *const TypicalHost = "proxy.hospital-01.local";

QLabel *MakeLabel(QWidget *parent, const char *name, const char *caption) {
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

template <class Edit> Edit *Place(Edit *edit, const char *name, QRect geometry) {
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

// Puts the caption at `left`, as wide as its text needs, in the middle of its edit's height.
void PlaceCaption(QLabel *label, int left, const QWidget *edit) {
    label->adjustSize();
    label->move(left, edit->y() + (edit->height() - label->height()) / 2);
}

// The width an edit needs to show the text whole, frame and margins included.
int EditWidthFor(const QLineEdit *edit, const QString &text) {
    QLineEdit probe;
    probe.setFont(edit->font());
    probe.setText(text);
    // The hint holds the frame and margins around a text of a few characters.
    return probe.minimumSizeHint().width() + probe.fontMetrics().horizontalAdvance(text);
}

// The port as a number from `lowest` to 65535, or nothing. The edit takes digits only, so what
// can go wrong is an empty field, more digits than a port has, or a port 0.
std::optional<int> PortOf(const QString &text, int lowest) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < lowest || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

TTProxyServerParameters::TTProxyServerParameters(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TProxyServerParameters"));
    setWindowTitle(QStringLiteral("Прокси сервер"));
    // The size follows from the font (LayOut); centred once it is known.
    SetUpFixedWindow(
        *this,
        {Qt::Dialog, TitleButtons::MinimiseAndClose, SupportFont(15), {DesignWidth, DesignHeight}});
    setModal(true);

    Label5 = MakeLabel(this, "Label5", "Тип прокси");
    TypeCB = new QComboBox(this);
    TypeCB->setObjectName(QStringLiteral("TypeCB"));
    TypeCB->addItem(QStringLiteral("Прямое подключение"));
    TypeCB->addItem(QStringLiteral("HTTP"));

    ProxyParamsPanel = new QFrame(this);
    ProxyParamsPanel->setObjectName(QStringLiteral("ProxyParamsPanel"));
    ProxyParamsPanel->setFrameShape(QFrame::Panel);
    ProxyParamsPanel->setFrameShadow(QFrame::Raised);
    Label1 = MakeLabel(ProxyParamsPanel, "Label1", "Адрес:");
    HostEdit = Place(new QLineEdit(ProxyParamsPanel), "HostEdit", {0, 8, 0, EditHeight});
    Label2 = MakeLabel(ProxyParamsPanel, "Label2", "Порт:");
    PortEdit = Place(new TCharSetEdit(QStringLiteral("0123456789"), ProxyParamsPanel), "PortEdit",
                     {0, 8, 0, EditHeight});
    PortEdit->setText(QStringLiteral("0"));
    AuthCB = Place(new QCheckBox(QStringLiteral("Аутентификация"), ProxyParamsPanel), "AuthCB",
                   {7, 56, 0, 0});
    AuthCB->adjustSize();
    AuthPanel = new QFrame(ProxyParamsPanel);
    AuthPanel->setObjectName(QStringLiteral("AuthPanel"));
    Label3 = MakeLabel(AuthPanel, "Label3", "Пользователь:");
    UserEdit = Place(new QLineEdit(AuthPanel), "UserEdit", {0, 1, 0, EditHeight});
    Label4 = MakeLabel(AuthPanel, "Label4", "Пароль:");
    PasswordEdit = Place(new QLineEdit(AuthPanel), "PasswordEdit", {0, 33, 0, EditHeight});
    PasswordEdit->setEchoMode(QLineEdit::Password);

    SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    SaveButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    LayOut();
    CentreOnScreen(*this, owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen());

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

void TTProxyServerParameters::LayOut() {
    // Every caption is as wide as the font in use makes it, and its edit starts after it: the
    // design's fixed places would let a wider font push "Пользователь:" into its edit.
    Label1->adjustSize();
    Label2->adjustSize();
    const int portWidth = EditWidthFor(PortEdit, QStringLiteral("65535"));
    const int hostLeft = 7 + Label1->width() + LabelGap;
    const int hostWidth = EditWidthFor(HostEdit, QString::fromLatin1(TypicalHost));
    const int panelWidth =
        std::max(DesignWidth - 2 * Margin,
                 hostLeft + hostWidth + Margin + Label2->width() + LabelGap + portWidth + Margin);
    const int width = panelWidth + 2 * Margin;

    Label5->adjustSize();
    Label5->move(7, 4);
    TypeCB->setGeometry(Margin, 31, width - 2 * Margin, 22);

    ProxyParamsPanel->setGeometry(Margin, 72, panelWidth, 153);
    PortEdit->setGeometry(panelWidth - Margin - portWidth, 8, portWidth, EditHeight);
    PlaceCaption(Label2, PortEdit->x() - LabelGap - Label2->width(), PortEdit);
    HostEdit->setGeometry(hostLeft, 8, Label2->x() - Margin - hostLeft, EditHeight);
    PlaceCaption(Label1, 7, HostEdit);

    AuthPanel->setGeometry(3, 80, panelWidth - 6, 70);
    Label3->adjustSize();
    Label4->adjustSize();
    const int credentialsLeft = 4 + std::max(Label3->width(), Label4->width()) + LabelGap;
    const int credentialsWidth = AuthPanel->width() - Margin - credentialsLeft;
    UserEdit->setGeometry(credentialsLeft, 1, credentialsWidth, EditHeight);
    PasswordEdit->setGeometry(credentialsLeft, 33, credentialsWidth, EditHeight);
    PlaceCaption(Label3, 4, UserEdit);
    PlaceCaption(Label4, 4, PasswordEdit);

    CancelButton->setGeometry(width - Margin - ButtonWidth, 232, ButtonWidth, ButtonHeight);
    SaveButton->setGeometry(CancelButton->x() - ButtonGap - ButtonWidth, 232, ButtonWidth,
                            ButtonHeight);
    setFixedSize(width, DesignHeight);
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
    // Port 0 reaches no proxy. With the direct connection the port is not used and is kept as
    // shown, the 0 of a fresh installation included.
    const std::optional<int> port = PortOf(PortEdit->text(), enabled ? 1 : 0);
    if (!port) {
        Dialogs::Error(this, QStringLiteral("Порт прокси сервера указан неверно: введите число от "
                                            "1 до 65535. Параметры не сохранены."));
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
