// The main of the tests of the core library: no widgets, so a QGuiApplication.
#include <QGuiApplication>

#include "support/run_tests.h"

int main(int argc, char** argv) {
    return runTests<QGuiApplication>(argc, argv);
}
