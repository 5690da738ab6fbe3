// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/open_row_reader.h"

#include "files/file_io.h"
#include "formats/bmp/bmp_row_reader.h"
#include "formats/picture/whole_picture_budget.h"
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

namespace {

// A form the reader leaves to Qt's whole-picture path is held to what that path may take.
Status streamed_or_held(const QString& path, const Status& opened, const std::unique_ptr<RowReader>& reader) {
    if (!opened.ok() || reader)
        return opened;
    return check_whole_picture_budget(path);
}

} // namespace

Status open_row_reader(const QString& path, std::unique_ptr<RowReader>* reader) {
    reader->reset();
    QFile file;
    if (Status status = open_regular_file(path, &file); !status.ok())
        return status;
    const QByteArray signature = file.read(12);
    file.close();
    if (signature.startsWith("\x89PNG\r\n\x1a\n"))
        return streamed_or_held(path, PngRowReader::open(path, reader), *reader);
    if (signature.startsWith("BM"))
        return streamed_or_held(path, BmpRowReader::open(path, reader), *reader);
#ifdef QUENVALE_HAVE_JPEG
    if (signature.startsWith("\xff\xd8\xff"))
        return streamed_or_held(path, JpegRowReader::open(path, reader), *reader);
#endif
#ifdef QUENVALE_HAVE_TIFF
    if (is_tiff_signature(signature))
        return streamed_or_held(path, TiffRowReader::open(path, reader), *reader);
#endif
#ifdef QUENVALE_HAVE_GIF
    if (signature.startsWith("GIF8"))
        return streamed_or_held(path, GifRowReader::open(path, reader), *reader);
#endif
#ifdef QUENVALE_HAVE_WEBP
    if (signature.startsWith("RIFF") && signature.mid(8) == "WEBP")
        return streamed_or_held(path, WebpRowReader::open(path, reader), *reader);
#endif
    return {};
}

} // namespace quenvale
