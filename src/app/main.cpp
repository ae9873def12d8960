#include "app/NutriFrom.h"
#include "app/VelmoraApplication.h"

#include <exception>

int main(int argc, char *argv[]) {
    VelmoraApplication app(argc, argv);
    int result = 0;
    // A failure while the window and its services start is shown, and the program ends.
    try {
        TNutriFrom window;
        window.show();
        result = VelmoraApplication::exec();
    } catch (const std::exception &failure) {
        VelmoraApplication::ShowFailure(failure);
    } catch (...) {
        VelmoraApplication::ShowUnknownFailure();
    }
    return result;
}
