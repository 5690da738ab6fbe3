// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tiff/tiff_alpha_row.h"

namespace quenvale {

TiffAlphaRow::TiffAlphaRow(qint64 width, TiffAlpha alpha)
    : _alpha(alpha),
      _row(int(width), 1,
           alpha == TiffAlpha::unspecified ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied) {}

QImage TiffAlphaRow::converted(const uchar* stored, QImage::Format format) {
    auto* pixel = reinterpret_cast<QRgb*>(_row.scanLine(0));
    const bool unassociated = _alpha == TiffAlpha::unassociated;
    for (int x = 0; x < _row.width(); ++x, stored += 4) {
        const uint a = stored[3];
        // libtiff's premultiplication rounds to nearest.
        const auto times_alpha = [a, unassociated](uint value) {
            return int(unassociated ? (value * a + 127) / 255 : value);
        };
        pixel[x] = qRgba(times_alpha(stored[0]), times_alpha(stored[1]), times_alpha(stored[2]), int(a));
    }
    return _row.convertToFormat(format);
}

} // namespace quenvale
