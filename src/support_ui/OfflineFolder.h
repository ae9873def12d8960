#pragma once

#include <QString>

// Where the dialogs of the exchange by file start: in the folder the last request (".out") was
// saved to, as "conf.ini" remembers it, while that folder exists (a memory stick is often gone
// again); otherwise in the user's documents folder. Never in the program's own folder, which a
// user neither looks into nor may write to.
QString OfflineFilesFolder();
// Remembers the folder of a request file just saved, for the next dialog. A setting that cannot
// be written is logged and forgotten: the request itself is saved all the same.
void RememberOfflineFolder(const QString &requestPath);
