// The installer needs no widgets: its tests run under a plain core application.
#include "support/QtTestMain.h"

namespace {

const TestApplication application([](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
    return std::make_unique<QCoreApplication>(argc, argv);
});

} // namespace
