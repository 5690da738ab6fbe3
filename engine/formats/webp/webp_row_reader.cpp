// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/webp/webp_row_reader.h"

#include "cancellation.h"
#include "formats/picture/image_width.h"
#include "formats/picture/open_whole_picture.h"
#include "formats/webp/drawn_frame_colours.h"
#include "group_thousands.h"

#include <QDir>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>

namespace quenvale {

namespace {

// libwebp is shown this much more of the mapped file at a time, and a stop is looked at between
// steps: a step of a flat picture can stand for many rows, and a longer view costs nothing to give.
constexpr qint64 STEP_BYTES = qint64(256) << 10;

// What MAX_LOSSLESS_PIXELS allows libwebp's copy of a lossless picture, shared with its rows here.
constexpr qint64 LOSSLESS_BYTES = WebpRowReader::MAX_LOSSLESS_PIXELS * qint64(sizeof(QRgb));
// Past 25 megapixels a lossless picture is decoded again for each band of at least this much.
constexpr qint64 LEAST_LOSSLESS_BAND = qint64(16) << 20;

// A lossy picture's colours are spread from half-size planes using the rows on either side, which
// a band cropped at its edges lacks: it is decoded with this many rows more on either side, which
// are dropped.
constexpr qint64 LOSSY_OVERLAP = 4;

struct IdecDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

struct DemuxDelete {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

constexpr QRgb BARE = 0xff000000u;

// Qt decodes into 32-bit words 0xAARRGGBB: BGRA bytes on a little-endian host, ARGB on a big-endian one.
constexpr WEBP_CSP_MODE WORD_MODE = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;

} // namespace

WebpRowReader::WebpRowReader(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

Status WebpRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader, qint64 band_bytes) {
    std::unique_ptr<WebpRowReader> webp(new WebpRowReader(path));
    if (Status status = webp->_start(band_bytes); !status.ok())
        return status;
    *reader = std::move(webp);
    return {};
}

Status WebpRowReader::check_whole_size(const QString& path, bool* animation) {
    WebpRowReader webp(path);
    if (Status status = webp._start(BAND_BYTES); !status.ok())
        return status;
    *animation = webp._animation;
    const qint64 pixels = webp._width * webp._height;
    if (pixels > MAX_LOSSLESS_PIXELS)
        return QStringLiteral("Cannot read image %1: a WebP of %2 pixels read whole needs more memory than a picture "
                              "may take (at most %3 pixels); save it as PNG.")
            .arg(webp._shown, group_thousands(pixels), group_thousands(MAX_LOSSLESS_PIXELS));
    return {};
}

Status WebpRowReader::_start(qint64 band_bytes) {
    if (!_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    _size = _file.size();
    if (_size == 0)
        return _failure(VP8_STATUS_NOT_ENOUGH_DATA);
    _bytes = _file.map(0, _size);
    if (!_bytes)
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    WebPBitstreamFeatures features{};
    if (const VP8StatusCode code = WebPGetFeatures(_bytes, size_t(_size), &features); code != VP8_STATUS_OK)
        return _failure(code);
    _width = features.width;
    _height = features.height;
    const qint64 pixels = _width * _height;
    if (pixels > MAX_IMAGE_PIXELS)
        return QStringLiteral("Image too large: %1 × %2 pixels is above the limit of %3 pixels.")
            .arg(group_thousands(_width), group_thousands(_height), group_thousands(MAX_IMAGE_PIXELS));
    if (Status status = check_image_width(_shown, _width, _height); !status.ok())
        return status;
    _animation = features.has_animation;
    _lossy = features.format != 2;
    if ((_animation || !_lossy) && pixels > MAX_LOSSLESS_PIXELS)
        return QStringLiteral("Cannot read image %1: a%2 WebP of %3 pixels needs more memory than a picture "
                              "may take (at most %4 pixels); save it as PNG.")
            .arg(_shown, _animation ? QStringLiteral("n animated") : QStringLiteral(" lossless"),
                 group_thousands(pixels), group_thousands(MAX_LOSSLESS_PIXELS));
    _frame_width = _width;
    _frame_height = _height;
    _data_size = _size;
    if (_animation) {
        if (Status status = _find_first_frame(features.has_alpha); !status.ok())
            return status;
    }
    // A lossless picture's rows take what libwebp's copy leaves: up to 25 megapixels, one decoding.
    if (band_bytes == CHOSEN_BAND)
        band_bytes = _lossy ? BAND_BYTES
                            : std::max(LOSSLESS_BYTES - _frame_width * _frame_height * qint64(sizeof(QRgb)),
                                       LEAST_LOSSLESS_BAND);
    _band_rows = std::max<qint64>(band_bytes / (_frame_width * qint64(sizeof(QRgb))), 1);
    return {};
}

Status WebpRowReader::_find_first_frame(bool canvas_alpha) {
    const WebPData data{_bytes, size_t(_size)};
    // Refuses a file cut short, so a missing frame is never made up.
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demuxer(WebPDemux(&data));
    if (!demuxer)
        return QStringLiteral("Cannot read image %1: its WebP animation is damaged or cut short.").arg(_shown);
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame))
        return QStringLiteral("Cannot read image %1: its WebP animation holds no frame.").arg(_shown);
    _frame_left = frame.x_offset;
    _frame_top = frame.y_offset;
    _frame_width = frame.width;
    _frame_height = frame.height;
    // Without alpha Qt draws the frame's pixels as they are.
    if (canvas_alpha)
        _drawn = drawn_frame_colours(frame.blend_method == WEBP_MUX_BLEND);
    _data_offset = qint64(frame.fragment.bytes - data.bytes);
    _data_size = qint64(frame.fragment.size);
    WebPBitstreamFeatures features{};
    const VP8StatusCode code = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
    WebPDemuxReleaseIterator(&frame);
    if (code != VP8_STATUS_OK)
        return _failure(code);
    _lossy = features.format != 2;
    if (_frame_width <= 0 || _frame_height <= 0 || _frame_left + _frame_width > _width ||
        _frame_top + _frame_height > _height)
        return QStringLiteral("Cannot read image %1: its first frame lies outside its canvas.").arg(_shown);
    return {};
}

Status WebpRowReader::read_row(QRgb* row) {
    const qint64 frame_row = _row++ - _frame_top;
    if (frame_row < 0 || frame_row >= _frame_height) {
        std::fill(row, row + _width, BARE);
        return {};
    }
    if (_next == _band_end) {
        if (Status status = _read_band(); !status.ok())
            return status;
    }
    const QRgb* stored = _band.data() + (_next - _band_first) * _frame_width;
    std::fill(row, row + _frame_left, BARE);
    QRgb* out = row + _frame_left;
    // A partly transparent pixel's colour is what Qt's painter makes of it.
    if (_drawn) {
        for (qint64 x = 0; x < _frame_width; ++x) {
            const QRgb pixel = stored[x];
            const uchar* drawn = _drawn + qAlpha(pixel) * 256;
            out[x] = qRgb(drawn[qRed(pixel)], drawn[qGreen(pixel)], drawn[qBlue(pixel)]);
        }
    } else {
        for (qint64 x = 0; x < _frame_width; ++x)
            out[x] = stored[x] | BARE;
    }
    std::fill(out + _frame_width, row + _width, BARE);
    ++_next;
    return {};
}

Status WebpRowReader::_read_band() {
    _band_end = std::min(_next + _band_rows, _frame_height);
    // The half-size planes pair rows from an even one on: so does the crop.
    _band_first = _lossy ? std::max<qint64>(_next - LOSSY_OVERLAP, 0) & ~qint64(1) : _next;
    const qint64 rows = (_lossy ? std::min(_band_end + LOSSY_OVERLAP, _frame_height) : _band_end) - _band_first;
    _band.resize(size_t(rows * _frame_width));
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return _failure(VP8_STATUS_INVALID_PARAM);
    config.options.use_cropping = 1;
    config.options.crop_left = 0;
    config.options.crop_top = int(_band_first);
    config.options.crop_width = int(_frame_width);
    config.options.crop_height = int(rows);
    config.output.colorspace = WORD_MODE;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(_band.data());
    config.output.u.RGBA.stride = int(_frame_width * qint64(sizeof(QRgb)));
    config.output.u.RGBA.size = size_t(rows * _frame_width) * sizeof(QRgb);
    const std::unique_ptr<WebPIDecoder, IdecDelete> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder)
        return QStringLiteral("Not enough memory for this image.");
    // Shown a longer view of the same mapped bytes each time, libwebp goes on where it stopped, copying nothing.
    const uchar* data = _bytes + _data_offset;
    for (qint64 shown = 0;;) {
        if (cancel_requested())
            return CANCELLED;
        shown = std::min(shown + STEP_BYTES, _data_size);
        const VP8StatusCode code = WebPIUpdate(decoder.get(), data, size_t(shown));
        if (code == VP8_STATUS_OK)
            return {};
        if (code != VP8_STATUS_SUSPENDED)
            return _failure(code);
        if (shown == _data_size)
            return _failure(VP8_STATUS_NOT_ENOUGH_DATA);
    }
}

QString WebpRowReader::_failure(int code) const {
    switch (code) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return QStringLiteral("Cannot read image %1: the file ends before its pixel data does.").arg(_shown);
    case VP8_STATUS_OUT_OF_MEMORY:
        return QStringLiteral("Not enough memory for this image.");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return QStringLiteral("Cannot read image %1: it uses a WebP feature that cannot be read.").arg(_shown);
    default:
        return QStringLiteral("Cannot read image %1: its WebP data is damaged.").arg(_shown);
    }
}

} // namespace quenvale
