#pragma once

#include <QCoreApplication>

#include <memory>

// main() of every test program that needs a Qt application object (velmora_qt_test_main): it
// makes one, offscreen unless QT_QPA_PLATFORM says otherwise, and runs the tests. By default the
// application object is a QApplication; a program whose tests need another one registers it once,
// at namespace scope in one of its files:
//   const TestApplication application([](int &argc, char **argv) ->
//   std::unique_ptr<QCoreApplication> {
//       return std::make_unique<QCoreApplication>(argc, argv);
//   });
class TestApplication {
public:
    using Factory = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);

    explicit TestApplication(Factory factory);

    // The registered factory, or nullptr.
    static Factory Registered();
};
