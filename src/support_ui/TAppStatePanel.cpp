#include "support_ui/TAppStatePanel.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"
#include "common/TStateObject.h"
#include "support_ui/OfflineFolder.h"
#include "support_ui/TElidingLabel.h"
#include "support_ui/TMessageLabel.h"
#include "sync/TAppSupportSystem.h"
#include "widgets/Contrast.h"
#include "widgets/Dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <utility>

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
constexpr int TextLeft = 50;
constexpr int TextGap = 8; // between the texts and the button area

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
    support.DeclareEvent(evNetworkError, &TAppStatePanel::OnSupportNetworkError, this);
    CreateIcon();
    CreateControls(notifyIntervalMs);
    UpdateActions(support.GetState());
}

TAppStatePanel::TAppStatePanel(const QString &unavailableText, QWidget *parent)
    : QFrame(parent), support_(nullptr) {
    CreateControls(NotifyIntervalMs);
    UpdateActions(TSyncState::Idle);
    StateLabel->ShowText(unavailableText);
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

    // Both texts end before the button area (placed in resizeEvent), so a long one is never
    // hidden behind the buttons. Texts of the server and of packages reach them: both show
    // characters, never markup.
    StateLabel = new TElidingLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setGeometry(TextLeft, 10, 500, 20);
    StateLabel->setFont(PanelFont(true));

    LogLabel = new TMessageLabel(this, notifyIntervalMs);
    LogLabel->setObjectName(QStringLiteral("LogLabel"));
    LogLabel->setGeometry(TextLeft, 30, 500, 17);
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
    // The texts take black or white, whichever reads better: black on the green reaches only
    // about 3.7:1.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    colours.setColor(QPalette::WindowText, ReadableTextOn(color));
    setPalette(colours);
}

QColor TAppStatePanel::BackgroundColor() const {
    return palette().color(QPalette::Window);
}

void TAppStatePanel::UpdateActions(int state) {
    CancelSyncButton->hide();
    SetBackground(NormalColor());
    // Why the last exchange failed stays in view until the next one starts.
    StateLabel->ShowText(support_ ? FromCp1251(support_->LastFailure()) : QString());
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
        CancelSyncButton->setToolTip(QStringLiteral("Отказаться от обновления с помощью файла"));
        CancelSyncButton->show();
        break;
    case TSyncState::Running:
        AvailableActionButton->hide();
        StateLabel->ShowText(QStringLiteral("Обновление программы"));
        SetBackground(BusyColor());
        // A silent server would hold the strip for minutes: the user can end it.
        CancelSyncButton->setToolTip(QStringLiteral("Прервать обновление"));
        CancelSyncButton->show();
        break;
    default:
        break;
    }
    // isVisibleTo: the panel itself may not be shown yet.
    AvailableActionButton->resize(
        CancelSyncButton->isVisibleTo(ButtonPanel) ? ActionWidth : ActionWidthAlone, ButtonHeight);
}

void TAppStatePanel::ShowInstalling(bool installing) {
    if (!support_)
        return;
    if (!installing) {
        UpdateActions(support_->GetState());
        return;
    }
    AvailableActionButton->hide();
    CancelSyncButton->hide();
    StateLabel->ShowText(FromCp1251(TAppSupportSystem::InstallingText()));
    SetBackground(BusyColor());
}

void TAppStatePanel::OnSupportStateChange(TFEvent *event) {
    if (const auto *change = dynamic_cast<const TStateChangeEvent *>(event))
        UpdateActions(change->NewState);
    if (pendingFailure_ && support_->GetState() != TSyncState::Running) {
        const QString text = *std::exchange(pendingFailure_, std::nullopt);
        repaint(); // the strip as it is now, behind the box
        ShowFailureBox(text);
    }
}

void TAppStatePanel::ShowFailure(const std::string &eventMessage) {
    // The timer's exchange must not open a window over the doctor's work: the strip says it.
    const bool box = !support_->StartedByTimer();
    const std::string &words = support_->LastFailure();
    const QString text = FromCp1251(words.empty() ? eventMessage : words);
    if (support_->GetState() == TSyncState::Running) {
        // The online exchange is ending: the box comes once the strip is back to normal, so it
        // does not sit over "Обновление программы" and an "X" that has nothing left to end.
        if (box)
            pendingFailure_ = text;
        return;
    }
    // An answer file that fails leaves the state as it was: no state change brings the reason.
    StateLabel->ShowText(FromCp1251(support_->LastFailure()));
    if (box)
        ShowFailureBox(text);
}

void TAppStatePanel::ShowFailureBox(const QString &text) {
    TAppSupportSystem::DialogOpen open(*support_);
    Dialogs::Show(window(), Dialogs::Kind::Error, Dialogs::ErrorCaption(), text,
                  Dialogs::Buttons::Ok);
}

void TAppStatePanel::OnSupportError(TFEvent *event) {
    if (const auto *error = dynamic_cast<const TCodeMessageEvent *>(event))
        ShowFailure(error->Message);
}

void TAppStatePanel::OnSupportNetworkError(TFEvent *event) {
    // A failed post (code 0) ends in the support system's own question.
    const auto *error = dynamic_cast<const TCodeMessageEvent *>(event);
    if (error && error->Code != 0)
        ShowFailure(error->Message);
}

void TAppStatePanel::OnSupportNotify(TFEvent *event) {
    if (const auto *notify = dynamic_cast<const TModuleNotifyEvent *>(event))
        LogLabel->AddMessage(FromCp1251(notify->Message));
    // A notice may come with a new reason for the state (the timer's exchange could not start).
    if (support_->GetState() != TSyncState::Running)
        StateLabel->ShowText(FromCp1251(support_->LastFailure()));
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
            // The answer usually comes back on the stick the request went out on.
            path = Dialogs::OpenFileName(this, QStringLiteral("Открыть"),
                                         QStringLiteral("Файлы данных (*.in)"),
                                         QStringLiteral("in"), OfflineFilesFolder());
        }
        if (!path.isEmpty())
            support_->AcceptAnswerFile(ToCp1251(path));
        break;
    }
    default:
        break;
    }
}

void TAppStatePanel::CancelSyncButtonClick() {
    if (!support_)
        return;
    if (support_->GetState() == TSyncState::Running)
        support_->CancelOnlineExchange();
    else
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
    const int textWidth = std::max(0, ButtonPanel->x() - TextGap - TextLeft);
    StateLabel->resize(textWidth, StateLabel->height());
    LogLabel->resize(textWidth, LogLabel->height());
}
