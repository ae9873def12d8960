#include "server/ContactFields.h"

#include <QStringList>

namespace velmora::server {

QString ContactColumnList() {
    QStringList columns;
    for (const ContactField &field : kContactFields)
        columns << QLatin1String(field.column);
    return columns.join(QStringLiteral(", "));
}

} // namespace velmora::server
