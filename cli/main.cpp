#include "has_image_lib.h"
#include "run_cli.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The application object lets Qt find its image plug-ins; its own argument handling is unused.
    QCoreApplication app(argc, argv);
    quenvale::HAS_IMAGE_LIB = quenvale::probe_image_lib();
    return run_cli(argc, argv);
}
