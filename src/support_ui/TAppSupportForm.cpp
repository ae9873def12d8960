#include "support_ui/TAppSupportForm.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support_ui/SupportFont.h"
#include "support_ui/TTProxyServerParameters.h"
#include "support_ui/TUserInfoForm.h"
#include "sync/TAppSupportSystem.h"
#include "updater/TUpdater.h"
#include "widgets/WindowSetup.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int FormWidth = 481;
constexpr int GroupHeight = 57;
constexpr int UnverifiedLineHeight = 20;
constexpr int NoticesHeight = 150;

// The kept notifications, newest first, each with the time it came.
QString NoticesText(const TAppSupportSystem &support) {
    QStringList lines;
    const auto &notices = support.RecentNotices();
    for (auto notice = notices.rbegin(); notice != notices.rend(); ++notice)
        lines << notice->Time.toString(QStringLiteral("dd.MM.yyyy hh:mm")) + QStringLiteral("  ") +
                     FromCp1251(notice->Text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TAppSupportForm::TAppSupportForm(TAppSupportSystem &support, QWidget *owner)
    : QDialog(owner), support_(support) {
    setObjectName(QStringLiteral("AppSupportForm"));
    setWindowTitle(QStringLiteral("Параметры работы приложения"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *operations = MainMenu1->addMenu(QStringLiteral("Операции"));
    Synchronize = operations->addAction(QStringLiteral("Синхронизироваться..."));
    Synchronize->setObjectName(QStringLiteral("Synchronize"));
    ContactData = operations->addAction(QStringLiteral("Изменить контактные данные"));
    ContactData->setObjectName(QStringLiteral("ContactData"));
    QMenu *parameters = MainMenu1->addMenu(QStringLiteral("Параметры"));
    N2 = parameters->addAction(QStringLiteral("Параметры подключения"));
    N2->setObjectName(QStringLiteral("N2"));

    GroupBox2 = new QGroupBox(QStringLiteral("Приложение "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label1 = new QLabel(QStringLiteral("Версия приложения:"), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 24);
    Label1->adjustSize();
    // The version as the last installed update left it in "conf.ini".
    VersionLabel = new QLabel(
        FromCp1251(TAppConfig::Instance().ReadString("ApplicationVersion", "0", false)), GroupBox2);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setTextFormat(Qt::PlainText); // a package's text
    VersionLabel->move(120, 24);
    VersionLabel->adjustSize();
    // A build without the vendor's key installs whatever arrives; whoever looks after the
    // computer should see that here, not only in the log.
    int groupHeight = GroupHeight;
    if (!TUpdater::Verifies()) {
        UnverifiedLabel = new QLabel(UnverifiedText(), GroupBox2);
        UnverifiedLabel->setObjectName(QStringLiteral("UnverifiedLabel"));
        UnverifiedLabel->move(8, 44);
        UnverifiedLabel->adjustSize();
        groupHeight += UnverifiedLineHeight;
    }
    GroupBox2->setFixedHeight(groupHeight);

    NoticesBox = new QGroupBox(QStringLiteral("Последние сообщения "), this);
    NoticesBox->setObjectName(QStringLiteral("NoticesBox"));
    NoticesBox->setFixedHeight(NoticesHeight);
    NoticesList = new QPlainTextEdit(NoticesBox);
    NoticesList->setObjectName(QStringLiteral("NoticesList"));
    NoticesList->setReadOnly(true);
    NoticesList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    NoticesList->setPlaceholderText(QStringLiteral("Сообщений пока не было."));
    ShowNotices();
    support_.DeclareEvent(evNotify, &TAppSupportForm::OnSupportNotify, this);
    auto *noticesLayout = new QVBoxLayout(NoticesBox);
    noticesLayout->addWidget(NoticesList);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(GroupBox2);
    layout->addWidget(NoticesBox);

    const QFont font = SupportFont(11);
    SetUpFixedWindow(*this, {Qt::Dialog,
                             TitleButtons::Close,
                             font,
                             {FormWidth, MainMenu1->sizeHint().height() + groupHeight +
                                             layout->spacing() + NoticesHeight + 8}});
    setModal(true);
    CentreOnScreen(*this, owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen());

    // While an offline request waits for its answer, a new exchange would abandon it; the state
    // panel's "X" is the way to do that, with its warning.
    if (support_.GetState() == TSyncState::AwaitingAnswer)
        Synchronize->setEnabled(false);

    connect(Synchronize, &QAction::triggered, this, &TAppSupportForm::SynchronizeClick);
    connect(ContactData, &QAction::triggered, this, &TAppSupportForm::ContactDataClick);
    connect(N2, &QAction::triggered, this, &TAppSupportForm::N2Click);
}

QString TAppSupportForm::UnverifiedText() {
    return QStringLiteral("Обновления устанавливаются без проверки подписи поставщика");
}

TAppSupportForm::~TAppSupportForm() {
    support_.ForgetSubscriber(this);
}

void TAppSupportForm::ShowNotices() {
    NoticesList->setPlainText(NoticesText(support_));
}

void TAppSupportForm::OnSupportNotify(TFEvent *) {
    // The support system has kept it already: it listens first.
    ShowNotices();
}

QWidget *TAppSupportForm::FormOwner() {
    return parentWidget() != nullptr ? parentWidget() : this;
}

void TAppSupportForm::SynchronizeClick() {
    support_.StartSync(true);
}

void TAppSupportForm::ContactDataClick() {
    TUserInfoForm form(FormOwner());
    form.setEnabled(true);
    form.exec();
}

void TAppSupportForm::N2Click() {
    TTProxyServerParameters dialog(FormOwner());
    dialog.setEnabled(true);
    dialog.exec();
}
