// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tiff/tiff_row_writer.h"

#include "group_thousands.h"

#include <algorithm>

namespace quenvale {

namespace {

constexpr qint64 STRIP_BYTES = 1024 * 1024;

// Past this many bytes of pixels, offsets no longer fit in a classic TIFF's 32 bits: the directory
// and the rest of the file need room above the pixels.
constexpr qint64 CLASSIC_TIFF_PIXEL_BYTES = qint64(4000) * 1000 * 1000;

} // namespace

TiffRowWriter::TiffRowWriter(QIODevice* device, qint64 width, qint64 height, TiffPixelForm form)
    : _device(device), _width(width), _height(height), _form(form) {}

TiffRowWriter::~TiffRowWriter() = default;

Status TiffRowWriter::_failure() const {
    return _handle->failure();
}

Status TiffRowWriter::_start() {
    if (_width <= 0 || _height <= 0 || _width > 0xFFFFFFFF || _height > 0xFFFFFFFF)
        return QStringLiteral("Cannot write a TIFF of %1 × %2 pixels.")
            .arg(group_thousands(_width), group_thousands(_height));
    const qint64 row_bytes = _form.row_bytes(_width);
    const char* mode = row_bytes * _height > CLASSIC_TIFF_PIXEL_BYTES ? "w8" : "w";
    if (Status status = TiffHandle::open(_device, mode, 2 * STRIP_BYTES + row_bytes, &_handle); !status.ok())
        return status;
    TIFF* tiff = _handle->tiff();
    const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
    const bool set =
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(_width)) &&
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(_height)) &&
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(_form.depth)) &&
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(_form.samples())) &&
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, _form.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                     uint32_t(std::clamp<qint64>(STRIP_BYTES / std::max<qint64>(row_bytes, 1), 1, _height))) &&
        (!_form.alpha || TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &unassociated));
    if (!set)
        return _failure();
    return {};
}

Status TiffRowWriter::write_row(const QRgb* row) {
    if (_stored.empty())
        _stored.resize(size_t(_form.row_bytes(_width)));
    uchar* p = _stored.data();
    for (qint64 x = 0; x < _width; ++x, p += 3) {
        p[0] = uchar(qRed(row[x]));
        p[1] = uchar(qGreen(row[x]));
        p[2] = uchar(qBlue(row[x]));
    }
    return write_stored_row(_stored.data());
}

Status TiffRowWriter::write_stored_row(const uchar* stored) {
    if (!_handle) {
        if (Status status = _start(); !status.ok())
            return status;
    }
    TIFF* tiff = _handle->tiff();
    // libtiff takes the row as writable: it would swap bytes in place for a file of the other byte
    // order, and this one is written in the host's.
    if (TIFFWriteScanline(tiff, const_cast<uchar*>(stored), uint32_t(_next_row++), 0) < 0)
        return _failure();
    if (_next_row == _height && (!TIFFWriteDirectory(tiff) || !TIFFFlush(tiff)))
        return _failure();
    return {};
}

} // namespace quenvale
