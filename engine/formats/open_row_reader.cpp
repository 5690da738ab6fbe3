// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/open_row_reader.h"

#include "files/file_io.h"
#include "formats/bmp/bmp_row_reader.h"
#include "formats/png/png_row_reader.h"
#ifdef QUENVALE_HAVE_JPEG
#include "formats/jpeg/jpeg_row_reader.h"
#endif
#ifdef QUENVALE_HAVE_TIFF
#include "formats/tiff/tiff_row_reader.h"
#include "formats/tiff/tiff_signature.h"
#endif
#ifdef QUENVALE_HAVE_GIF
#include "formats/gif/gif_row_reader.h"
#endif
#ifdef QUENVALE_HAVE_WEBP
#include "formats/webp/webp_row_reader.h"
#endif

#include <QFile>

namespace quenvale {

Status open_row_reader(const QString& path, std::unique_ptr<RowReader>* reader) {
    reader->reset();
    QFile file;
    if (Status status = open_regular_file(path, &file); !status.ok())
        return status;
    const QByteArray signature = file.read(12);
    file.close();
    if (signature.startsWith("\x89PNG\r\n\x1a\n"))
        return PngRowReader::open(path, reader);
    if (signature.startsWith("BM"))
        return BmpRowReader::open(path, reader);
#ifdef QUENVALE_HAVE_JPEG
    if (signature.startsWith("\xff\xd8\xff"))
        return JpegRowReader::open(path, reader);
#endif
#ifdef QUENVALE_HAVE_TIFF
    if (is_tiff_signature(signature))
        return TiffRowReader::open(path, reader);
#endif
#ifdef QUENVALE_HAVE_GIF
    if (signature.startsWith("GIF8"))
        return GifRowReader::open(path, reader);
#endif
#ifdef QUENVALE_HAVE_WEBP
    if (signature.startsWith("RIFF") && signature.mid(8) == "WEBP")
        return WebpRowReader::open(path, reader);
#endif
    return {};
}

} // namespace quenvale
