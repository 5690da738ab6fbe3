// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp/bmp_row_reader.h"

namespace quenvale {

BmpRowReader::BmpRowReader(const QString& path) : _rows(path) {}

Status BmpRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader) {
    std::unique_ptr<BmpRowReader> bmp(new BmpRowReader(path));
    bool streamable = false;
    if (Status status = bmp->_rows.open(&streamable); !status.ok())
        return status;
    if (!streamable) {
        bmp->_converted = std::make_unique<BmpConvertedRows>(path);
        if (Status status = bmp->_converted->open(&streamable); !status.ok() || !streamable)
            return status;
    }
    bmp->_width = bmp->_converted ? bmp->_converted->width() : bmp->_rows.width();
    bmp->_height = bmp->_converted ? bmp->_converted->height() : bmp->_rows.height();
    *reader = std::move(bmp);
    return {};
}

Status BmpRowReader::read_row(QRgb* row) {
    if (_converted)
        return _converted->next_row(row);
    const uchar* p = nullptr;
    if (Status status = _rows.next_row(&p); !status.ok())
        return status;
    const int step = _rows.bytes_per_pixel();
    for (qint64 x = 0; x < _width; ++x, p += step)
        row[x] = qRgb(p[2], p[1], p[0]);
    return {};
}

} // namespace quenvale
