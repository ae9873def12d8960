#include "support_ui/TAppStatePanel.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"
#include "common/TStateObject.h"
#include "support_ui/TMessageLabel.h"
#include "sync/TAppSupportSystem.h"
#include "widgets/Dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {

constexpr int ButtonAreaWidth = 155;
constexpr int ButtonTop = 15;
constexpr int ButtonHeight = 25;
constexpr int ActionWidth = 110;
constexpr int ActionWidthAlone = 145; // with "X" hidden the action button takes its room
constexpr int CancelLeft = 120;
constexpr int CancelWidth = 25;
constexpr int IconPlace = 5;
constexpr int IconFallbackSize = 32;

QFont PanelFont(bool bold) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(9);
    font.setBold(bold);
    return font;
}

} // namespace

QColor TAppStatePanel::NormalColor() {
    return QColor(31, 118, 34);
}

QColor TAppStatePanel::BusyColor() {
    // The system colour of scroll bars as Windows sets it by default.
    return QColor(200, 200, 200);
}

TAppStatePanel::TAppStatePanel(TAppSupportSystem &support, QWidget *parent, int notifyIntervalMs)
    : QFrame(parent), support_(&support) {
    support.DeclareEvent(evStateChange, &TAppStatePanel::OnSupportStateChange, this);
    support.DeclareEvent(evError, &TAppStatePanel::OnSupportError, this);
    support.DeclareEvent(evNotify, &TAppStatePanel::OnSupportNotify, this);
    CreateIcon();
    CreateControls(notifyIntervalMs);
    UpdateActions(support.GetState());
}

TAppStatePanel::TAppStatePanel(const QString &unavailableText, QWidget *parent)
    : QFrame(parent), support_(nullptr) {
    CreateControls(NotifyIntervalMs);
    UpdateActions(TSyncState::Idle);
    StateLabel->setText(unavailableText);
}

QString TAppStatePanel::UnavailableText() {
    return QStringLiteral("Обновление недоступно: нет доступа к папке программы");
}

TAppStatePanel::~TAppStatePanel() {
    // The support system outlives the panel: it must not call a panel that is gone.
    if (support_)
        support_->ForgetSubscriber(this);
}

void TAppStatePanel::CreateIcon() {
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->move(IconPlace, IconPlace);
    Image->setCursor(Qt::PointingHandCursor);
    const std::string iconPath = TAppConfig::Instance().AppPath + "pics/images/settings.png";
    QPixmap icon;
    if (icon.load(FromCp1251(iconPath))) {
        Image->setPixmap(icon);
        Image->resize(icon.size());
    } else {
        // A lost picture must not keep the calculator from starting, nor hide the way to the
        // support dialog: the style's own settings-like icon takes its place.
        WriteLog(2, ToCp1251(QStringLiteral("TAppStatePanel: не удалось загрузить рисунок ")) +
                        iconPath);
        Image->setPixmap(style()
                             ->standardIcon(QStyle::SP_FileDialogDetailedView)
                             .pixmap(IconFallbackSize, IconFallbackSize));
        Image->resize(IconFallbackSize, IconFallbackSize);
    }
    Image->installEventFilter(this);
}

void TAppStatePanel::CreateControls(int notifyIntervalMs) {
    setObjectName(QStringLiteral("TAppStatePanel"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    resize(PanelWidth, PanelHeight);
    setFixedHeight(PanelHeight);
    SetBackground(NormalColor());

    // Texts from the server and from packages reach these labels: they show characters, never
    // markup.
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setTextFormat(Qt::PlainText);
    StateLabel->setGeometry(50, 10, 500, 20);
    StateLabel->setFont(PanelFont(true));

    LogLabel = new TMessageLabel(this, notifyIntervalMs);
    LogLabel->setObjectName(QStringLiteral("LogLabel"));
    LogLabel->setGeometry(50, 30, 500, 17);
    LogLabel->setFont(PanelFont(false));

    // Aligned right: placed in resizeEvent. No fill of its own, so it shows the panel's colour.
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setGeometry(width() - ButtonAreaWidth, 0, ButtonAreaWidth, height());

    AvailableActionButton = new QPushButton(ButtonPanel);
    AvailableActionButton->setObjectName(QStringLiteral("AvailableActionButton"));
    AvailableActionButton->setGeometry(0, ButtonTop, ActionWidth, ButtonHeight);
    AvailableActionButton->hide();
    connect(AvailableActionButton, &QPushButton::clicked, this,
            &TAppStatePanel::AvailableActionButtonClick);

    CancelSyncButton = new QPushButton(QStringLiteral("X"), ButtonPanel);
    CancelSyncButton->setObjectName(QStringLiteral("CancelSyncButton"));
    CancelSyncButton->setGeometry(CancelLeft, ButtonTop, CancelWidth, ButtonHeight);
    CancelSyncButton->hide();
    connect(CancelSyncButton, &QPushButton::clicked, this, &TAppStatePanel::CancelSyncButtonClick);
}

void TAppStatePanel::SetBackground(const QColor &color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

QColor TAppStatePanel::BackgroundColor() const {
    return palette().color(QPalette::Window);
}

void TAppStatePanel::UpdateActions(int state) {
    CancelSyncButton->hide();
    SetBackground(NormalColor());
    StateLabel->clear();
    switch (state) {
    case TSyncState::Idle:
        AvailableActionButton->hide();
        break;
    case TSyncState::Required:
        AvailableActionButton->setText(QStringLiteral("Обновиться..."));
        AvailableActionButton->show();
        break;
    case TSyncState::AwaitingAnswer:
        AvailableActionButton->setText(QStringLiteral("Принять файл"));
        AvailableActionButton->show();
        CancelSyncButton->show();
        break;
    case TSyncState::Running:
        AvailableActionButton->hide();
        StateLabel->setText(QStringLiteral("Обновление программы"));
        SetBackground(BusyColor());
        break;
    default:
        break;
    }
    // isVisibleTo: the panel itself may not be shown yet.
    AvailableActionButton->resize(
        CancelSyncButton->isVisibleTo(ButtonPanel) ? ActionWidth : ActionWidthAlone, ButtonHeight);
}

void TAppStatePanel::OnSupportStateChange(TFEvent *event) {
    if (const auto *change = dynamic_cast<const TStateChangeEvent *>(event))
        UpdateActions(change->NewState);
}

void TAppStatePanel::OnSupportError(TFEvent *event) {
    const auto *error = dynamic_cast<const TCodeMessageEvent *>(event);
    if (!error)
        return;
    TAppSupportSystem::DialogOpen open(*support_);
    Dialogs::Show(window(), Dialogs::Kind::Error, Dialogs::ErrorCaption(),
                  FromCp1251(error->Message), Dialogs::Buttons::Ok);
}

void TAppStatePanel::OnSupportNotify(TFEvent *event) {
    if (const auto *notify = dynamic_cast<const TModuleNotifyEvent *>(event))
        LogLabel->AddMessage(FromCp1251(notify->Message));
}

void TAppStatePanel::AvailableActionButtonClick() {
    if (!support_)
        return;
    switch (support_->GetState()) {
    case TSyncState::Required:
        support_->StartSync(true);
        break;
    case TSyncState::AwaitingAnswer: {
        QString path;
        {
            TAppSupportSystem::DialogOpen open(*support_);
            path =
                Dialogs::OpenFileName(this, QStringLiteral("Открыть"),
                                      QStringLiteral("Файлы данных (*.in)"), QStringLiteral("in"));
        }
        if (!path.isEmpty())
            support_->ReceiveIncomePacket(ToCp1251(path));
        break;
    }
    default:
        break;
    }
}

void TAppStatePanel::CancelSyncButtonClick() {
    if (support_)
        support_->ConfirmOfflineCancel();
}

void TAppStatePanel::ImageClick() {
    if (support_)
        support_->ShowAppSupportForm();
}

bool TAppStatePanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ImageClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                Image->rect().contains(mouse->position().toPoint()))
                ImageClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TAppStatePanel::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    ButtonPanel->setGeometry(width() - ButtonAreaWidth, 0, ButtonAreaWidth, height());
}
