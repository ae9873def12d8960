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

#include <exception>

TLauncherForm::TLauncherForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LauncherForm"));
    setWindowTitle(QStringLiteral("Обновление приложения"));
    SetUpFixedWindow(
        *this,
        {Qt::Dialog, TitleButtons::Close, FontOf(QStringLiteral("MS Sans Serif"), 11), {394, 32}});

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
    // The work runs from the event loop rather than inside the show event, so the window exists
    // on screen and its notice can be painted before the installer blocks the thread.
    QMetaObject::invokeMethod(this, &TLauncherForm::FormShow, Qt::QueuedConnection);
}

void TLauncherForm::PaintNotice() {
    if (!isVisible())
        return;
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TLauncherForm::FormShow() {
    PaintNotice();
    TAppConfig::Instance().Init();

    // Whatever goes wrong while installing, the user still gets the main program: the failure is
    // only recorded in the log.
    try {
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
