// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_row_io.h"

#include "child_report.h"

#include "bench_carriers.h"
#include "files/file_io.h"
#include "formats/bmp/bmp_row_writer.h"
#include "formats/open_row_reader.h"
#include "formats/png/png_row_writer.h"
#include "formats/samples/open_samples.h"
#include "measure_child.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using quenvale::RowReader;
using quenvale::Status;

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

// A carrier opened row by row, which the benchmark's carriers all are, with a buffer for one row
// and a clock started before it was opened.
struct Rows {
    QElapsedTimer clock;
    std::unique_ptr<RowReader> reader;
    std::vector<QRgb> row;
};

Status open_rows(const QString& in, Rows* rows) {
    rows->clock.start();
    if (Status status = quenvale::open_row_reader(in, &rows->reader); !status.ok())
        return status;
    if (!rows->reader)
        return in + QStringLiteral(" is not read row by row");
    rows->row.resize(size_t(rows->reader->width()));
    return {};
}

// Copies every row of in to out, PNG or BMP by out's name: the reading and writing an image
// encode does, without the few thousand changed bits.
int row_copy(const QString& in, const QString& out) {
    Rows source;
    if (Status status = open_rows(in, &source); !status.ok())
        return failed(status.error());
    RowReader& reader = *source.reader;
    const bool png = out.endsWith(QStringLiteral(".png"));
    QString setting;
    const Status written = quenvale::write_atomically(out, [&](QIODevice* device) -> Status {
        quenvale::PngRowWriter png_writer(device, reader.width(), reader.height());
        quenvale::BmpRowWriter bmp_writer(device, reader.width(), reader.height());
        for (qint64 y = 0; y < reader.height(); ++y) {
            if (Status status = reader.read_row(source.row.data()); !status.ok())
                return status;
            if (Status status = png ? png_writer.write_row(source.row.data()) : bmp_writer.write_row(source.row.data());
                !status.ok())
                return status;
        }
        if (png)
            setting = png_writer.setting() == quenvale::PngDeflater::Setting::ShortWindow
                          ? QStringLiteral("ISA-L short window")
                          : QStringLiteral("zlib");
        return {};
    });
    if (!written.ok())
        return failed(written.error());
    const double seconds = double(source.clock.nsecsElapsed()) / 1e9;
    if (png)
        std::fprintf(stderr, "    deflate chosen: %s\n", qPrintable(setting));
    return report_child_figures(seconds);
}

// Copies every value of in to out through the readers and writers of stored samples, in the format
// out's name gives: the reading and writing a hiding with a passphrase does, without its changes.
int sample_copy(const QString& in, const QString& out) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<quenvale::SampleReader> reader;
    if (Status status = quenvale::open_sample_reader(in, &reader); !status.ok())
        return failed(status.error());
    const QByteArray format = QFileInfo(out).suffix().toLatin1();
    const Status written = quenvale::write_atomically(out, [&](QIODevice* device) -> Status {
        std::unique_ptr<quenvale::SampleWriter> writer;
        if (Status status = quenvale::open_sample_writer(*reader, format, device, &writer); !status.ok())
            return status;
        const quenvale::SampleLayout layout = reader->layout();
        std::vector<quint16> row(size_t(layout.row_elements));
        for (qint64 y = 0; y < layout.rows; ++y) {
            if (Status status = reader->read_row(row.data()); !status.ok())
                return status;
            if (Status status = writer->write_row(row.data()); !status.ok())
                return status;
        }
        return {};
    });
    if (!written.ok())
        return failed(written.error());
    return report_child_figures(double(clock.nsecsElapsed()) / 1e9);
}

// Reads the first rows of in, all of them when first is 0.
int row_read(const QString& in, qint64 first) {
    Rows source;
    if (Status status = open_rows(in, &source); !status.ok())
        return failed(status.error());
    RowReader& reader = *source.reader;
    const qint64 count = first == 0 ? reader.height() : std::min(first, reader.height());
    for (qint64 y = 0; y < count; ++y) {
        if (Status status = reader.read_row(source.row.data()); !status.ok())
            return failed(status.error());
    }
    return report_child_figures(double(source.clock.nsecsElapsed()) / 1e9);
}

struct Figure {
    const char* operation = nullptr;
    ChildRun run;
    qint64 bytes = -1;
    const char* floor = nullptr;
    ChildRun floor_run;
    qint64 floor_bytes = -1;
};

void print_figure(const Figure& f) {
    std::printf("| %-40s | %8.3f s | %7.1f MB | %11s |", f.operation, f.run.seconds, double(f.run.peak_bytes) / 1e6,
                f.bytes < 0 ? "" : qPrintable(QString::number(f.bytes)));
    if (f.floor == nullptr) {
        std::printf(" %-28s | %10s | %10s | %11s | %10s | %10s |\n", "", "", "", "", "", "");
        return;
    }
    std::printf(" %-28s | %8.3f s | %7.1f MB | %11s | %10.3f |", f.floor, f.floor_run.seconds,
                double(f.floor_run.peak_bytes) / 1e6,
                f.floor_bytes < 0 ? "" : qPrintable(QString::number(f.floor_bytes)),
                f.run.seconds / f.floor_run.seconds);
    if (f.bytes >= 0 && f.floor_bytes > 0)
        std::printf(" %10.3f |\n", double(f.bytes) / double(f.floor_bytes));
    else
        std::printf(" %10s |\n", "");
}

} // namespace

bool is_row_io_command(const QStringList& args) {
    return args.size() == 3 && (args[0] == u"row-copy" || args[0] == u"row-read" || args[0] == u"sample-copy");
}

int run_row_io_command(const QStringList& args) {
    if (args[0] == u"row-copy")
        return row_copy(args[1], args[2]);
    if (args[0] == u"sample-copy")
        return sample_copy(args[1], args[2]);
    return row_read(args[1], args[2].toLongLong());
}

int run_row_io_bench(const QString& program, bool quick) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "quenvale-bench: cannot create a temporary folder\n");
        return 2;
    }
    const auto o = [&](const char* name) -> QString { return dir.path() + u'/' + QLatin1String(name); };
    std::fprintf(stderr, "Making pictures in %s\n", qPrintable(dir.path()));
    CarrierSizes sizes = quick ? CarrierSizes::quick() : CarrierSizes();
    sizes.audio_seconds = 1;
    sizes.text_bytes = 1000;
    sizes.binary_bytes = 1000;
    sizes.huge_message = 1000;
    const Carriers c = make_carriers(dir.path(), sizes);
    const QString flat = c.screenshot_png;
    const QString big = c.large_png;

    const int runs = quick ? 1 : 3;
    const auto measure = [&](const QStringList& args, int times) { return median_child_run(program, args, times); };
    const auto size_of = [](const QString& path) { return QFileInfo(path).size(); };
    const auto copy = [&](const QString& in, const char* out) {
        return measure({QStringLiteral("row-copy"), in, o(out)}, runs);
    };
    const auto sample_copy = [&](const QString& in, const char* out) {
        return measure({QStringLiteral("sample-copy"), in, o(out)}, runs);
    };
    const auto qt_load_save = [&](const QString& in, const char* out) {
        return measure({QStringLiteral("qt-load-save"), in, o(out), QStringLiteral("-1")}, runs);
    };
    const auto qt_load = [&](const QString& in) { return measure({QStringLiteral("qt-load"), in}, runs); };
    const auto read = [&](const QString& in, int rows) {
        return measure({QStringLiteral("row-read"), in, QString::number(rows)}, runs);
    };

    std::vector<Figure> figures;
    const ChildRun png_rows = copy(c.photo_png, "photo_rows.png");
    figures.push_back({"rows PNG -> PNG, photo", png_rows, size_of(o("photo_rows.png")), "Qt load+save PNG default",
                       qt_load_save(c.photo_png, "photo_qt.png"), size_of(o("photo_qt.png"))});
    figures.push_back({"rows PNG -> PNG, screenshot", copy(flat, "flat_rows.png"), size_of(o("flat_rows.png")),
                       "Qt load+save PNG default", qt_load_save(flat, "flat_qt.png"), size_of(o("flat_qt.png"))});
    const ChildRun bmp_rows = copy(c.photo_bmp, "photo_rows.bmp");
    figures.push_back({"rows BMP -> BMP, photo", bmp_rows, size_of(o("photo_rows.bmp")), "Qt load+save BMP",
                       qt_load_save(c.photo_bmp, "photo_qt.bmp"), size_of(o("photo_qt.bmp"))});
    // Stored samples beside the rows of the plain path, which they must keep up with.
    figures.push_back({"samples PNG -> PNG, photo", sample_copy(c.photo_png, "photo_samples.png"),
                       size_of(o("photo_samples.png")), "rows PNG -> PNG, photo", png_rows,
                       size_of(o("photo_rows.png"))});
    figures.push_back({"samples BMP -> BMP, photo", sample_copy(c.photo_bmp, "photo_samples.bmp"),
                       size_of(o("photo_samples.bmp")), "rows BMP -> BMP, photo", bmp_rows,
                       size_of(o("photo_rows.bmp"))});
    const ChildRun photo_load = qt_load(c.photo_png);
    figures.push_back({"rows read PNG photo, first 10", read(c.photo_png, 10), -1, "Qt load PNG", photo_load, -1});
    figures.push_back({"rows read PNG photo, all", read(c.photo_png, 0), -1, "Qt load PNG", photo_load, -1});
    const ChildRun bmp_load = qt_load(c.photo_bmp);
    figures.push_back({"rows read BMP photo, first 10", read(c.photo_bmp, 10), -1, "Qt load BMP", bmp_load, -1});
    figures.push_back({"rows read BMP photo, all", read(c.photo_bmp, 0), -1, "Qt load BMP", bmp_load, -1});
    Figure large;
    large.operation = "rows PNG -> PNG, large photo";
    // Run once: it is here for its memory, which does not vary, and takes minutes.
    large.run = measure({QStringLiteral("row-copy"), big, o("big_rows.png")}, 1);
    large.bytes = size_of(o("big_rows.png"));
    figures.push_back(large);
    Figure large_samples;
    large_samples.operation = "samples PNG -> PNG, large photo";
    large_samples.run = measure({QStringLiteral("sample-copy"), big, o("big_samples.png")}, 1);
    large_samples.bytes = size_of(o("big_samples.png"));
    figures.push_back(large_samples);

    const ChildRun resting = measure({QStringLiteral("rest")}, 1);
    std::printf(
        "Photo %d x %d, screenshot %d x %d, large photo %d x %d. Median of %d run(s), the large photo once; a child "
        "process at rest holds %.1f MB.\n\n",
        sizes.photo_width, sizes.photo_height, sizes.screenshot_width, sizes.screenshot_height, sizes.large_width,
        sizes.large_height, runs, double(resting.peak_bytes) / 1e6);
    std::printf("| %-40s | %10s | %10s | %11s | %-28s | %10s | %10s | %11s | %10s | %10s |\n", "operation", "time",
                "peak", "bytes", "floor", "time", "peak", "bytes", "time ratio", "size ratio");
    for (const Figure& f : figures)
        print_figure(f);
    return 0;
}
