#include "support_ui/TAppSupportForm.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support_ui/SupportFont.h"
#include "support_ui/TTProxyServerParameters.h"
#include "support_ui/TUserInfoForm.h"
#include "sync/TAppSupportSystem.h"
#include "widgets/WindowSetup.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

constexpr int FormWidth = 481;
constexpr int GroupHeight = 57;

} // namespace

TAppSupportForm::TAppSupportForm(TAppSupportSystem &support, QWidget *owner)
    : QDialog(owner), support_(support) {
    setObjectName(QStringLiteral("AppSupportForm"));
    setWindowTitle(QStringLiteral("Параметры работы приложения"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *operations = MainMenu1->addMenu(QStringLiteral("Операции"));
    Synchronize = operations->addAction(QStringLiteral("Синхронизоваться..."));
    Synchronize->setObjectName(QStringLiteral("Synchronize"));
    ContactData = operations->addAction(QStringLiteral("Изменить контактные данные"));
    ContactData->setObjectName(QStringLiteral("ContactData"));
    QMenu *parameters = MainMenu1->addMenu(QStringLiteral("Параметры"));
    N2 = parameters->addAction(QStringLiteral("Параматры подключения"));
    N2->setObjectName(QStringLiteral("N2"));

    GroupBox2 = new QGroupBox(QStringLiteral("Приложение "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedHeight(GroupHeight);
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(GroupBox2);

    const QFont font = SupportFont(11);
    SetUpFixedWindow(*this, {Qt::Dialog,
                             TitleButtons::Close,
                             font,
                             {FormWidth, MainMenu1->sizeHint().height() + GroupHeight + 8}});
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
