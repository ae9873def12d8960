// The main window's tests run under the program's own application object.
#include "app/VelmoraApplication.h"
#include "support/QtTestMain.h"

namespace {

const TestApplication application([](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
    return std::make_unique<VelmoraApplication>(argc, argv);
});

} // namespace
