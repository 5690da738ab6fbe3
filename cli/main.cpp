#include "run_cli.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The application object lets Qt find image plug-ins in the program's folder; its own argument
    // handling is unused.
    QCoreApplication app(argc, argv);
    return run_cli(argc, argv);
}
