// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tiff/tiff_handle.h"

#include "formats/picture/image_plugin_messages.h"

#include <QIODevice>

#include <cstdarg>
#include <cstdio>

namespace quenvale {

namespace {

// Qt's TIFF plug-in leaves libtiff's messages to its default handlers, which print them: they are
// kept for the reason of a failed whole-picture read instead. Handles opened here have their own.
void keep_libtiff_message(const char*, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    ImagePluginMessages::keep_on_this_thread(QString::fromLocal8Bit(text));
}

const bool libtiff_messages_kept = [] {
    TIFFSetErrorHandler(keep_libtiff_message);
    TIFFSetWarningHandler(keep_libtiff_message);
    return true;
}();

} // namespace

// libtiff's calls on the device; the handle is libtiff's client data.
struct TiffDeviceCalls {
    static TiffHandle& of(thandle_t client) { return *static_cast<TiffHandle*>(client); }

    static tmsize_t read(thandle_t client, void* data, tmsize_t size) {
        TiffHandle& handle = of(client);
        const qint64 got = handle._device->read(static_cast<char*>(data), qint64(size));
        if (got < 0)
            handle._device_failed = true;
        return tmsize_t(got);
    }

    static tmsize_t write(thandle_t client, void* data, tmsize_t size) {
        TiffHandle& handle = of(client);
        const qint64 put = handle._device->write(static_cast<const char*>(data), qint64(size));
        if (put != qint64(size))
            handle._device_failed = true;
        return tmsize_t(put);
    }

    static toff_t seek(thandle_t client, toff_t offset, int whence) {
        QIODevice* device = of(client)._device;
        qint64 to = qint64(offset);
        if (whence == SEEK_CUR)
            to += device->pos();
        else if (whence == SEEK_END)
            to += device->size();
        if (to < 0 || !device->seek(to))
            return toff_t(-1);
        return toff_t(to);
    }

    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t client) { return toff_t(of(client)._device->size()); }
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}
};

Status TiffHandle::open(QIODevice* device, const char* mode, qint64 allocation_limit,
                        std::unique_ptr<TiffHandle>* handle) {
    std::unique_ptr<TiffHandle> opened(new TiffHandle(device));
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return QStringLiteral("Not enough memory for this image.");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(allocation_limit));
    TIFFOpenOptionsSetErrorHandlerExtR(options, _on_error, opened.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, _on_warning, opened.get());
    // Not memory-mapped ("m"): pixels come through the device a strip at a time.
    const QByteArray flags = QByteArray(mode) + 'm';
    opened->_tiff = TIFFClientOpenExt("tiff", flags.constData(), opened.get(), TiffDeviceCalls::read,
                                      TiffDeviceCalls::write, TiffDeviceCalls::seek, TiffDeviceCalls::close,
                                      TiffDeviceCalls::size, TiffDeviceCalls::map, TiffDeviceCalls::unmap, options);
    TIFFOpenOptionsFree(options);
    if (!opened->_tiff)
        return opened->failure();
    *handle = std::move(opened);
    return {};
}

TiffHandle::~TiffHandle() {
    if (_tiff)
        TIFFCleanup(_tiff);
}

int TiffHandle::_on_error(TIFF*, void* client, const char*, const char* format, va_list arguments) {
    TiffHandle& handle = *static_cast<TiffHandle*>(client);
    if (handle._error.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        handle._error = QString::fromLocal8Bit(text);
    }
    return 1;
}

QString TiffHandle::failure() const {
    if (_device_failed && !_device->errorString().isEmpty())
        return _device->errorString();
    if (!_error.isEmpty())
        return _error;
    return QStringLiteral("libtiff gave no reason");
}

} // namespace quenvale
