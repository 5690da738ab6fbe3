// SPDX-License-Identifier: GPL-3.0-or-later
#include "has_image_lib.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>

namespace quenvale {

namespace {

constexpr int NOT_FORCED = -1;

// Set by ImageLibOverride; read from worker threads while a job runs.
std::atomic<int> forced{NOT_FORCED};

} // namespace

ImageLibFlag::operator bool() const {
    const int answer = forced.load();
    if (answer != NOT_FORCED)
        return answer != 0;
    if (QCoreApplication::instance() == nullptr)
        return probe_image_lib();
    // Thread-safe once: the engine also reads it on a job's thread.
    static const bool probed = probe_image_lib();
    return probed;
}

bool probe_image_lib() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    return readable.contains("png") && readable.contains("jpeg") && writable.contains("png");
}

ImageLibOverride::ImageLibOverride(bool available) : _previous(forced.exchange(available ? 1 : 0)) {}

ImageLibOverride::~ImageLibOverride() {
    forced.store(_previous);
}

} // namespace quenvale
