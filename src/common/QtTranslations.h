#pragma once

class QCoreApplication;

// Loads Qt's own Russian texts (the edit menus, file and printer dialogs, the preview's toolbar,
// message box buttons) from Qt's translations directory and installs them into the application.
// The program speaks Russian whatever the user's locale. False when the translation is missing;
// Qt's texts then stay English and nothing else changes.
bool InstallQtTranslations(QCoreApplication &app);
