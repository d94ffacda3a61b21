// The main of the tests of the windows and controls: a QApplication.
#include <QApplication>

#include "support/run_tests.h"

int main(int argc, char** argv) {
    return runTests<QApplication>(argc, argv);
}
