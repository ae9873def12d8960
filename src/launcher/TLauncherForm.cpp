#include "launcher/TLauncherForm.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/ProcessUtils.h"
#include "common/TAppConfig.h"
#include "updater/TUpdater.h"
#include "widgets/WindowSetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <exception>

TLauncherForm::TLauncherForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LauncherForm"));
    setWindowTitle(QStringLiteral("Обновление приложения"));
    // Where the dialog font is missing, the usual fallback is too wide for the fixed label and
    // cut the notice short; a font of the same metrics as the original keeps it whole.
    QFont font = FontOf(QStringLiteral("MS Sans Serif"), 11);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    SetUpFixedWindow(*this, {Qt::Dialog, TitleButtons::Close, font, {394, 32}});

    Label1 = new QLabel(
        QStringLiteral("Происходит обновление приложения. Это может занять несколько минут."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 379, 13);

    CentreOnScreen(*this, QGuiApplication::primaryScreen());
}

void TLauncherForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (ShownOnce)
        return;
    ShownOnce = true;
    // The installer blocks the thread for as long as a package takes. Started now, it would keep
    // a window that the window manager has not yet mapped from ever being drawn: the user would
    // watch an empty frame. So the work waits until the notice has been painted into the exposed
    // window (paintEvent), or, should the window never appear, for a while at most.
    WaitingForNotice = true;
    QTimer::singleShot(NoticeTimeoutMs, this, &TLauncherForm::StartWork);
}

void TLauncherForm::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    const QWindow *window = windowHandle();
    if (WaitingForNotice && window != nullptr && window->isExposed()) {
        // Queued, so that this paint (the notice's label included) is finished and flushed to
        // the screen before the thread is taken.
        QMetaObject::invokeMethod(this, &TLauncherForm::StartWork, Qt::QueuedConnection);
    }
}

void TLauncherForm::StartWork() {
    if (!WaitingForNotice)
        return;
    WaitingForNotice = false;
    // Whatever the window system still holds of the painted notice goes out now.
    QGuiApplication::sync();
    FormShow();
}

void TLauncherForm::FormShow() {
    TAppConfig::Instance().Init();
    emit InstallationStarting();

    // Whatever goes wrong while installing, the user still gets the main program: the failure is
    // only recorded in the log.
    try {
        TUpdater::LogIfNotVerifying();
        TUpdater updater(true);
        updater.Run();
    } catch (const std::exception &e) {
        WriteLog(2, e.what());
    } catch (...) {
        WriteLog(2, ToCp1251(QStringLiteral("Непредвиденная ошибка установки обновления")));
    }

    try {
        // A bare program name is found in the launcher's own directory first (StartProcess);
        // when nothing can be started the launcher simply ends.
        StartProcess(TAppConfig::Instance().ReadString("ExeName", "0", false));
    } catch (const std::exception &e) {
        WriteLog(2, e.what());
    }
    close();
}
