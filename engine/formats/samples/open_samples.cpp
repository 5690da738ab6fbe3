// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/open_samples.h"

#include "files/file_io.h"
#include "formats/picture/whole_picture_budget.h"
#include "formats/samples/bmp_sample_reader.h"
#include "formats/samples/bmp_sample_writer.h"
#include "formats/samples/png_sample_reader.h"
#ifdef QUENVALE_HAVE_JPEG
#include "formats/samples/jpeg_sample_reader.h"
#endif
#ifdef QUENVALE_HAVE_TIFF
#include "formats/samples/tiff_sample_reader.h"
#include "formats/samples/tiff_sample_writer.h"
#include "formats/tiff/tiff_signature.h"
#endif
#include "formats/samples/png_sample_writer.h"
#include "formats/samples/qt_sample_reader.h"
#include "formats/samples/qt_sample_writer.h"
#include "formats/samples/refused_carrier.h"
#include "formats/samples/wav_sample_reader.h"
#include "formats/samples/wav_sample_writer.h"
#ifdef QUENVALE_HAVE_WEBP
#include "formats/webp/webp_row_reader.h"
#endif

#include <QDir>
#include <QFile>

namespace quenvale {

namespace {

// Opens the carrier with the reader its content calls for; whole pictures through Qt take
// read_whole, which decodes the picture or only reads its header.
template <typename ReadWhole>
Status open_by_content(const QString& path, std::unique_ptr<SampleReader>* reader, ReadWhole read_whole) {
    reader->reset();
    QFile file;
    if (Status status = open_regular_file(path, &file); !status.ok())
        return status;
    const QByteArray head = file.read(12);
    file.close();
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return PngSampleReader::open(path, reader);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return WavSampleReader::open(path, reader);
    if (head.startsWith("BM"))
        return BmpSampleReader::open(path, reader);
#ifdef QUENVALE_HAVE_JPEG
    if (head.startsWith("\xff\xd8\xff"))
        return JpegSampleReader::open(path, reader);
#endif
#ifdef QUENVALE_HAVE_TIFF
    // TIFFs whose form only the whole-picture path reads fall through to it, held to what it may take.
    if (is_tiff_signature(head)) {
        if (Status status = TiffSampleReader::open(path, reader); !status.ok() || *reader)
            return status;
        if (Status status = check_whole_picture_budget(path); !status.ok())
            return status;
    }
#endif
    const QString shown = QDir::toNativeSeparators(path);
    if (head.startsWith("GIF8"))
        return refused_carrier(shown, QStringLiteral("a GIF takes its colours from a palette, which need not hold a "
                                                     "colour one step from each of its own"));
#ifdef QUENVALE_HAVE_WEBP
    // Read whole through Qt: first held to what libwebp may hold whole. An animation would be
    // written back as its first frame alone.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") {
        bool animation = false;
        if (Status status = WebpRowReader::check_whole_size(path, &animation); !status.ok())
            return status;
        if (animation)
            return refused_carrier(shown, QStringLiteral("it is an animation, whose frames after the first would be "
                                                         "lost"));
    }
#endif
    return read_whole();
}

} // namespace

Status open_sample_reader(const QString& path, std::unique_ptr<SampleReader>* reader) {
    return open_by_content(path, reader, [&] { return QtSampleReader::open(path, reader); });
}

Status read_sample_layout(const QString& path, SampleLayout* layout, bool* whole) {
    std::unique_ptr<SampleReader> reader;
    bool read_whole = false;
    const Status status = open_by_content(path, &reader, [&] {
        read_whole = true;
        return QtSampleReader::read_layout(path, layout);
    });
    if (status.ok() && !read_whole)
        *layout = reader->layout();
    if (whole)
        *whole = read_whole;
    return status;
}

Status open_sample_writer(const SampleReader& reader, const QByteArray& format, QIODevice* device,
                          std::unique_ptr<SampleWriter>* writer) {
    writer->reset();
    const QByteArray kind = format.toLower();
    const auto* wav = dynamic_cast<const WavSampleReader*>(&reader);
    if (wav || kind == "wav") {
        if (!wav)
            return QStringLiteral("Cannot write a picture as a WAV file.");
        if (kind != "wav")
            return QStringLiteral("Cannot write a recording as a picture.");
        return WavSampleWriter::open(wav->path(), wav->header(), reader.layout(), device, writer);
    }
    if (kind == "png") {
        PngPixelForm form;
        if (!PngSampleWriter::form_for(reader.layout(), &form))
            return QStringLiteral("A PNG cannot hold this picture's samples unchanged.");
        *writer = std::make_unique<PngSampleWriter>(reader, form, device);
        return {};
    }
    if (kind == "bmp") {
        if (!BmpSampleWriter::holds(reader.layout()))
            return QStringLiteral(
                "A BMP cannot hold this picture's grey, 16-bit or fewer-bit values unchanged: save it as "
                "PNG.");
        *writer = std::make_unique<BmpSampleWriter>(reader, device);
        return {};
    }
#ifdef QUENVALE_HAVE_TIFF
    // A picture Qt decoded whole is changed in place and saved by Qt; others go row by row.
    if ((kind == "tif" || kind == "tiff") && !dynamic_cast<const QtSampleReader*>(&reader))
        return TiffSampleWriter::open(reader, kind, device, writer);
#endif
    return QtSampleWriter::open(reader, kind, device, writer);
}

Status open_sample_writer(const SampleReader& reader, QIODevice* device, std::unique_ptr<SampleWriter>* writer) {
    return open_sample_writer(reader, reader.own_format(), device, writer);
}

} // namespace quenvale
