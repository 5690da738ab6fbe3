// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_streamed.h"

#include "bench_carriers.h"
#include "fixtures.h"
#include "measure_child.h"
#include "stored_pictures.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct Row {
    QString operation;
    ChildRun run;
    QString floor; // empty for a row without one
    ChildRun floor_run;
};

// A 1-bit grey PNG of one colour: zero rows deflated to about a thousandth of their size.
QByteArray dense_png(int width, int height) {
    const qsizetype row = 1 + (qsizetype(width) + 7) / 8;
    const QByteArray header =
        fixtures::be32(quint32(width)) + fixtures::be32(quint32(height)) + QByteArray::fromHex("0100000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + fixtures::png_chunk("IHDR", header) +
           fixtures::png_chunk("IDAT", qCompress(QByteArray(row * height, '\0'), 9).mid(4)) +
           fixtures::png_chunk("IEND", {});
}

} // namespace

int run_streamed_bench(const QString& program, bool quick) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "quenvale-bench: cannot create a temporary folder\n");
        return 2;
    }
    const auto o = [&](const QString& name) -> QString { return dir.path() + u'/' + name; };
    const CarrierSizes sizes = quick ? CarrierSizes::quick() : CarrierSizes();
    const int w = sizes.photo_width;
    const int h = sizes.photo_height;
    std::fprintf(stderr, "Making pictures in %s\n", qPrintable(dir.path()));
    // A WebP output is written whole, about 30 bytes a pixel: a 12-megapixel carrier keeps its row within memory.
    const QSize twelve(std::min(w, 4000), std::min(h, 3000));
    for (const auto& [name, size] : {std::pair{"photo.webp", QSize(w, h)}, std::pair{"twelve.webp", twelve}}) {
        QImageWriter lossy(o(QLatin1String(name)));
        lossy.setQuality(90);
        if (!lossy.write(photo_like(size.width(), size.height()))) {
            std::fprintf(stderr, "quenvale-bench: cannot write the WebP carriers\n");
            return 2;
        }
    }
    fixtures::PngForm interlaced{2, 8};
    interlaced.interlaced = true;
    fixtures::write_file(o(QStringLiteral("interlaced.png")), fixtures::png_file(w, h, interlaced));
    fixtures::write_file(o(QStringLiteral("photo.gif")), fixtures::gif_file({w, h}));
    fixtures::write_file(o(QStringLiteral("interlaced.gif")), fixtures::gif_file({w, h, 0, 0, 0, 0, 8, true}));
    // 300 KB of 1-bit pixels at the most a byte of deflate holds: 2.5 billion of them.
    const int dense_side = quick ? 5000 : 50000;
    fixtures::write_file(o(QStringLiteral("dense.png")), dense_png(dense_side, dense_side));
    // 600 MB of 16-bit rows in its passes, which go once through a temporary file.
    const int deep_side = quick ? 2000 : 10000;
    fixtures::write_file(o(QStringLiteral("deep.png")), fixtures::flat_interlaced_png(deep_side, deep_side, 16, 2));
    fixtures::write_file(o(QStringLiteral("message.txt")), QByteArray(1000, 'm'));

    const auto measure = [&](const QStringList& args) { return median_child_run(program, args, (quick ? 1 : 3)); };
    std::vector<Row> rows;
    const struct {
        const char* name;
        const char* file;
    } carriers[] = {{"WebP lossy", "photo.webp"},
                    {"GIF", "photo.gif"},
                    {"GIF interlaced", "interlaced.gif"},
                    {"PNG interlaced RGB 8-bit", "interlaced.png"}};
    for (const auto& carrier : carriers) {
        const QString in = o(QLatin1String(carrier.file));
        const ChildRun floor = measure({QStringLiteral("qt-load"), in});
        const QString floor_name = QStringLiteral("Qt decodes it whole");
        rows.push_back({QStringLiteral("%1: find (none)").arg(QLatin1String(carrier.name)),
                        measure({QStringLiteral("decode"), in, QStringLiteral("none")}), floor_name, floor});
        rows.push_back(
            {QStringLiteral("%1: hide -> PNG").arg(QLatin1String(carrier.name)),
             measure({QStringLiteral("encode"), in, o(QStringLiteral("message.txt")), o(QStringLiteral("out.png"))}),
             floor_name, floor});
    }
    // libwebp's encoder takes a whole picture: a WebP output is written whole.
    rows.push_back({QStringLiteral("WebP %1 x %2: hide -> WebP (whole)").arg(twelve.width()).arg(twelve.height()),
                    measure({QStringLiteral("encode"), o(QStringLiteral("twelve.webp")),
                             o(QStringLiteral("message.txt")), o(QStringLiteral("out.webp"))}),
                    QStringLiteral("Qt decodes it whole"),
                    measure({QStringLiteral("qt-load"), o(QStringLiteral("twelve.webp"))})});
    rows.push_back({QStringLiteral("dense 1-bit PNG %1 x %1: find (none)").arg(dense_side),
                    measure({QStringLiteral("decode"), o(QStringLiteral("dense.png")), QStringLiteral("none")}),
                    {},
                    {}});
    rows.push_back({QStringLiteral("interlaced 16-bit PNG %1 x %1: find (none)").arg(deep_side),
                    measure({QStringLiteral("decode"), o(QStringLiteral("deep.png")), QStringLiteral("none")}),
                    {},
                    {}});

    std::printf("Carriers %d x %d, the dense PNG %lld bytes. Median of %d run(s).\n\n", w, h,
                QFileInfo(o(QStringLiteral("dense.png"))).size(), quick ? 1 : 3);
    std::printf("| %-44s | %10s | %10s | %-20s | %10s | %10s |\n", "operation", "time", "peak", "floor", "time",
                "peak");
    for (const Row& row : rows) {
        std::printf("| %-44s | %8.3f s | %7.1f MB |", qPrintable(row.operation), row.run.seconds,
                    double(row.run.peak_bytes) / 1e6);
        if (row.floor.isEmpty())
            std::printf(" %-20s | %10s | %10s |\n", "", "", "");
        else
            std::printf(" %-20s | %8.3f s | %7.1f MB |\n", qPrintable(row.floor), row.floor_run.seconds,
                        double(row.floor_run.peak_bytes) / 1e6);
    }
    return 0;
}
