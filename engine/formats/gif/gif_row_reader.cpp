// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/gif/gif_row_reader.h"

#include "cancellation.h"
#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/open_whole_picture.h"

#include <QDir>
#include <QImageReader>

#include <gif_lib.h>

#include <algorithm>

namespace quenvale {

namespace {

int read_gif_bytes(GifFileType* gif, GifByteType* dest, int length) {
    const qint64 got = static_cast<QFile*>(gif->UserData)->read(reinterpret_cast<char*>(dest), length);
    return got < 0 ? 0 : int(got);
}

// An interlaced frame's passes: the first row of each and the step between its rows.
constexpr int PASS_START[] = {0, 4, 2, 1};
constexpr int PASS_STEP[] = {8, 8, 4, 2};

} // namespace

GifRowReader::GifRowReader(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

GifRowReader::~GifRowReader() {
    if (_gif)
        DGifCloseFile(_gif, nullptr);
}

Status GifRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader, qint64 band_bytes) {
    std::unique_ptr<GifRowReader> gif(new GifRowReader(path));
    bool whole_picture = false;
    if (Status status = gif->_start(band_bytes, &whole_picture); !status.ok())
        return status;
    if (!whole_picture)
        *reader = std::move(gif);
    return {};
}

Status GifRowReader::_start(qint64 band_bytes, bool* whole_picture) {
    {
        // The header's checks and the picture's size as the whole-picture loader has them.
        const ImagePluginMessages messages;
        QFile file;
        QImageReader header;
        if (Status status = open_whole_picture(_file.fileName(), &file, &header); !status.ok())
            return status;
        _width = header.size().width();
        _height = header.size().height();
    }
    if (!_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    if (Status status = _open_frame(); !status.ok())
        return status;
    // Left to the whole-picture loader, which draws these in its own way: a frame that reaches past
    // the screen, a frame without colours, a frame with colours of its own that leaves part of the
    // screen uncovered (drawn in no colour the file names), and an interlaced frame of fewer rows
    // than the passes' spacing (whose rows it places other than in raster order).
    const bool covers = _left == 0 && _top == 0 && _frame_width == _width && _frame_height == _height;
    const GifImageDesc& frame = _gif->Image;
    if (_left + _frame_width > _width || _top + _frame_height > _height || (!frame.ColorMap && !_gif->SColorMap) ||
        (frame.ColorMap && !covers) || (_interlaced && _frame_height <= 4)) {
        *whole_picture = true;
        return _check_whole_frame();
    }
    _line.resize(size_t(std::max<qint64>(_frame_width, 1)));
    _band_rows = std::max<qint64>(band_bytes / std::max<qint64>(_frame_width, 1), 1);
    return {};
}

Status GifRowReader::_open_frame() {
    if (_gif) {
        DGifCloseFile(_gif, nullptr);
        _gif = nullptr;
    }
    if (!_file.seek(0))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    int error = 0;
    _gif = DGifOpen(&_file, read_gif_bytes, &error);
    if (!_gif)
        return _failure(error);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(_gif, &type) == GIF_ERROR)
            return _failure(_gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return QStringLiteral("Cannot read image %1: it holds no picture.").arg(_shown);
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* data = nullptr;
            if (DGifGetExtension(_gif, &code, &data) == GIF_ERROR)
                return _failure(_gif->Error);
            while (data) {
                if (DGifGetExtensionNext(_gif, &data) == GIF_ERROR)
                    return _failure(_gif->Error);
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(_gif) == GIF_ERROR)
        return _failure(_gif->Error);
    const GifImageDesc& frame = _gif->Image;
    _left = frame.Left;
    _top = frame.Top;
    _frame_width = frame.Width;
    _frame_height = frame.Height;
    _interlaced = frame.Interlace;
    // Alpha is dropped, so a transparent pixel keeps the colour its index names; an index past the
    // colour table is white, as the whole-picture loader draws it, and so is the screen around the
    // frame when the background's index is.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : _gif->SColorMap;
    _colours.fill(qRgb(255, 255, 255));
    for (int i = 0; map && i < map->ColorCount && i < 256; ++i)
        _colours[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    const ColorMapObject* screen = _gif->SColorMap;
    const int background = _gif->SBackGroundColor;
    _background =
        screen && background < screen->ColorCount
            ? qRgb(screen->Colors[background].Red, screen->Colors[background].Green, screen->Colors[background].Blue)
            : qRgb(255, 255, 255);
    return {};
}

Status GifRowReader::read_row(QRgb* row) {
    const qint64 y = _next++;
    std::fill(row, row + _width, _background);
    const qint64 frame_row = y - _top;
    if (frame_row < 0 || frame_row >= _frame_height)
        return {};
    const uchar* indices = nullptr;
    if (_interlaced) {
        if (frame_row >= _band_end) {
            _band_start = frame_row;
            _band_end = std::min(frame_row + _band_rows, _frame_height);
            if (Status status = _read_band(); !status.ok())
                return status;
        }
        indices = _band.data() + (frame_row - _band_start) * _frame_width;
    } else {
        if (cancel_requested())
            return CANCELLED;
        if (Status status = _next_line(_line.data()); !status.ok())
            return status;
        indices = _line.data();
    }
    const qint64 end = std::min(_left + _frame_width, _width);
    for (qint64 x = _left; x < end; ++x)
        row[x] = _colours[indices[x - _left]];
    return {};
}

// The loader draws a frame whose data ends early as far as it goes, and says nothing: the frame is
// decoded once here, so that such a file fails before the loader is given it.
Status GifRowReader::_check_whole_frame() {
    _line.resize(size_t(std::max<qint64>(_frame_width, 1)));
    for (qint64 y = 0; y < _frame_height; ++y) {
        if ((y & 63) == 0 && cancel_requested())
            return CANCELLED;
        if (Status status = _next_line(_line.data()); !status.ok())
            return status;
    }
    return {};
}

Status GifRowReader::_read_band() {
    if (_band_start > 0) {
        if (Status status = _open_frame(); !status.ok())
            return status;
    }
    _band.assign(size_t((_band_end - _band_start) * _frame_width), 0);
    qint64 lines = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (qint64 y = PASS_START[pass]; y < _frame_height; y += PASS_STEP[pass], ++lines) {
            // The last pass holds the band's last odd rows; nothing after them lands in the band.
            if (pass == 3 && y >= _band_end)
                return {};
            if ((lines & 63) == 0 && cancel_requested())
                return CANCELLED;
            const bool kept = y >= _band_start && y < _band_end;
            if (Status status = _next_line(kept ? _band.data() + (y - _band_start) * _frame_width : _line.data());
                !status.ok())
                return status;
        }
    }
    return {};
}

Status GifRowReader::_next_line(uchar* line) {
    if (_frame_width == 0)
        return {};
    if (DGifGetLine(_gif, line, int(_frame_width)) == GIF_ERROR)
        return _failure(_gif->Error);
    return {};
}

QString GifRowReader::_failure(int code) const {
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
        return QStringLiteral("Cannot read image %1: the file ends before its pixel data does.").arg(_shown);
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM)
        return QStringLiteral("Not enough memory for this image.");
    return QStringLiteral("Cannot read image %1: %2.").arg(_shown, QString::fromUtf8(GifErrorString(code)));
}

} // namespace quenvale
