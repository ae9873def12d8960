#include "common/Cp1251.h"
#include "common/QtTranslations.h"
#include "launcher/TLauncherForm.h"
#include "widgets/Dialogs.h"

#include <QApplication>

#include <exception>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    try {
        TLauncherForm form;
        form.show();
        app.exec();
    } catch (const std::exception &e) {
        Dialogs::Show(nullptr, Dialogs::Kind::Error, QCoreApplication::applicationName(),
                      FromCp1251(e.what()), Dialogs::Buttons::Ok);
    }
    return 0;
}
