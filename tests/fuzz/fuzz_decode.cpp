#include "has_image_lib.h"
#include "stego_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// Extraction on arbitrary file contents. The file name, and so the method, is fixed per target.
namespace {

QString fuzz_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    HAS_IMAGE_LIB = probe_image_lib();
    // Memory-backed where available: every input is written to a file before it is decoded.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString folder = base + QStringLiteral("/quenvale-fuzz-") + QString::number(getpid());
    QDir().mkpath(folder);
    fuzz_path = folder + QStringLiteral("/" FUZZ_FILE_NAME);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QFile file(fuzz_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    file.close();
    int last = -1;
    const StegoResult result = StegoEngine::decode(fuzz_path, [&last](int percent) {
        // Progress never runs backwards or past 100.
        if (percent < last || percent > 100)
            std::abort();
        last = percent;
    });
    if (result.ok != (last == 100) || (!result.ok && result.text.isEmpty()))
        std::abort();
    StegoEngine::capacity_info(fuzz_path);
    return 0;
}
