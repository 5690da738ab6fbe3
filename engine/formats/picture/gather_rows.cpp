// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/gather_rows.h"

#include "cancellation.h"
#include "formats/picture/row_reader.h"

namespace quenvale {

Status gather_rows(RowReader& reader, QImage* image) {
    QImage gathered(int(reader.width()), int(reader.height()), QImage::Format_RGB32);
    if (gathered.isNull())
        return QStringLiteral("Not enough memory for this image.");
    for (int y = 0; y < gathered.height(); ++y) {
        if (cancel_requested())
            return CANCELLED;
        if (Status status = reader.read_row(reinterpret_cast<QRgb*>(gathered.scanLine(y))); !status.ok())
            return status;
    }
    *image = std::move(gathered);
    return {};
}

} // namespace quenvale
