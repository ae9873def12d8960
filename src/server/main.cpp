#include "server/CommandLine.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    return velmora::server::RunCommandLine(QCoreApplication::arguments());
}
