// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/jpeg/jpeg_pixel_decoder.h"

#include "cancellation.h"
#include "files/file_io.h"
#include "formats/jpeg/jpeg_coefficient_bytes.h"
#include "formats/jpeg/jpeg_coefficients.h"
#include "formats/picture/declared_pixels_check.h"
#include "group_thousands.h"

#include <QDir>

#include <jerror.h>

namespace quenvale {

namespace {

// Above the coefficients, libjpeg's own tables and row buffers.
constexpr long LIBJPEG_SLACK = 4 * 1024 * 1024;

// libjpeg calls this between MCU rows, also while it reads the scans of a progressive picture
// before the first row comes out: a stop, or a scan past the most any encoder writes, ends it.
void watch_decoding(j_common_ptr info) {
    const bool too_many = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegCoefficients::MAX_SCANS;
    if (!too_many && !cancel_requested())
        return;
    JpegErrors& errors = JpegErrors::of(info);
    errors.reason = too_many ? QStringLiteral("This JPEG is stored in more than %1 scans, more than any encoder "
                                              "writes: save it again as an ordinary JPEG.")
                                   .arg(JpegCoefficients::MAX_SCANS)
                             : CANCELLED;
    errors.give_up();
}

} // namespace

JpegPixelDecoder::JpegPixelDecoder(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

JpegPixelDecoder::~JpegPixelDecoder() {
    if (_created)
        jpeg_destroy_decompress(&_info);
}

Status JpegPixelDecoder::open(const QString& path, std::unique_ptr<JpegPixelDecoder>* decoder) {
    std::unique_ptr<JpegPixelDecoder> jpeg(new JpegPixelDecoder(path));
    if (Status status = jpeg->_open(); !status.ok())
        return status;
    *decoder = std::move(jpeg);
    return {};
}

Status JpegPixelDecoder::_open() {
    if (Status status = open_regular_file(_file.fileName(), &_file); !status.ok())
        return status;
    _info.err = &_errors.manager;
    _strict_message = _errors.manager.emit_message;
    _errors.manager.emit_message = _on_message;
    _info.client_data = this; // kept by jpeg_create_decompress
    if (Status status = _errors.guard([this] { jpeg_create_decompress(&_info); }); !status.ok())
        return status;
    _created = true;
    _source.attach(&_info, &_file);
    _progress.progress_monitor = watch_decoding;
    _info.progress = &_progress;
    if (Status status = _errors.guard([this] { jpeg_read_header(&_info, TRUE); }); !status.ok())
        return status;
    // The rule every picture's header passes before its pixels are trusted.
    if (Status status = check_pixel_values(_shown, width() * height(), _file.size()); !status.ok())
        return status;
    // libjpeg-turbo decodes these too, but slowly, and few other programs do: as the coefficient
    // reader refuses them, so does this one.
    if (_info.arith_code)
        return QStringLiteral("Cannot read image %1: it is an arithmetic-coded JPEG, which few programs read. Save "
                              "it again as an ordinary JPEG or as PNG.")
            .arg(_shown);
    switch (_info.jpeg_color_space) {
    case JCS_UNKNOWN:
        return QStringLiteral("Cannot read image %1: its %2 colour components are of no colour model a picture "
                              "is shown in.")
            .arg(_shown)
            .arg(_info.num_components);
    case JCS_GRAYSCALE:
        _colours = Colours::grey;
        _info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        _colours = Colours::cmyk;
        _info.out_color_space = JCS_CMYK;
        break;
    default:
        _colours = Colours::rgb;
        _info.out_color_space = JCS_RGB;
        break;
    }
    _info.dct_method = JDCT_ISLOW;
    _info.do_fancy_upsampling = TRUE;
    if (jpeg_has_multiple_scans(&_info)) {
        const qint64 needed = jpeg_coefficient_bytes(_info);
        const qint64 budget = JpegCoefficients::MEMORY_BUDGET;
        if (needed > budget)
            return QStringLiteral("Cannot read image %1: its %2 × %3 pixels are stored in several scans (a "
                                  "progressive JPEG), which need %4 to decode, more than the %5 a job may use. Save "
                                  "it as a baseline JPEG or as PNG.")
                .arg(_shown, group_thousands(width()), group_thousands(height()), megabytes(needed), megabytes(budget));
    }
    _info.mem->max_memory_to_use = long(JpegCoefficients::MEMORY_BUDGET) + LIBJPEG_SLACK;
    return {};
}

// Bytes between two segments say nothing about the pixels, and cameras leave some: Qt's reader
// goes on, and so does this one. Any other warning is about the picture's data and fails.
void JpegPixelDecoder::_on_message(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_EXTRANEOUS_DATA)
        return;
    static_cast<JpegPixelDecoder*>(info->client_data)->_strict_message(info, level);
}

Status JpegPixelDecoder::_start() {
    if (Status status = _errors.guard([this] { jpeg_start_decompress(&_info); }); !status.ok())
        return status;
    _started = true;
    return {};
}

Status JpegPixelDecoder::read_row(uchar* samples) {
    if (!_started) {
        if (Status status = _start(); !status.ok())
            return status;
    }
    JSAMPROW row = samples;
    return _errors.guard([this, &row] { jpeg_read_scanlines(&_info, &row, 1); });
}

} // namespace quenvale
