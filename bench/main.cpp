// Measures every engine operation beside the least the same work costs with Qt or with
// plain file reads and writes. Each run happens in a fresh child process, so the peak
// memory of one operation is not hidden by another's.
//
//   quenvale-bench            full carriers, median of 5 runs (takes several minutes)
//   quenvale-bench --quick    small carriers, one run each (a few seconds)
//   quenvale-bench --png-settings   time and size of Qt's PNG writer across its quality setting
//   quenvale-bench --row-io [--quick]   the row by row picture reader and writers beside Qt

#include "bench_carriers.h"
#include "bench_row_io.h"
#include "child_commands.h"
#include "measure_child.h"
#include "report_table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// The quality the engine gives Qt's PNG writer; the floor of an image encode uses the same.
constexpr int CHOSEN_PNG_QUALITY = 50;

class Bench final {
public:
    Bench(QString program, int runs) : _program(std::move(program)), _runs(runs) {}

    // The median over the runs of one child command; repeated commands are measured once.
    ChildRun measure(const QStringList& args) {
        const QString key = args.join(u'\n');
        if (auto found = _done.find(key); found != _done.end())
            return found->second;
        std::vector<ChildRun> runs;
        for (int i = 0; i < _runs; ++i)
            runs.push_back(run_child(_program, args));
        return _done[key] = median_of(runs);
    }

    TableRow row(const QString& operation, const QStringList& op, const QString& output, const QString& floor,
                 const QStringList& floor_op, const QString& floor_output, qint64 units, const QString& unit) {
        std::fprintf(stderr, "  %s\n", qPrintable(operation));
        TableRow r;
        r.operation = operation;
        r.measured = measure(op);
        r.output_bytes = output.isEmpty() ? -1 : QFileInfo(output).size();
        r.floor = floor;
        if (!floor.isEmpty()) {
            r.floor_measured = measure(floor_op);
            r.floor_output_bytes = floor_output.isEmpty() ? -1 : QFileInfo(floor_output).size();
        }
        r.units = units;
        r.unit = unit;
        return r;
    }

private:
    QString _program;
    int _runs;
    std::map<QString, ChildRun> _done;
};

qint64 pixels_of(const QString& path) {
    const QSize size = QImageReader(path).size();
    return qint64(size.width()) * size.height();
}

qint64 size_of(const QString& path) {
    return QFileInfo(path).size();
}

void png_settings(Bench& bench, const Carriers& c, const QString& out) {
    std::printf("Qt's PNG writer on the %lld-pixel photo (save only, median of 3)\n", pixels_of(c.photo_png));
    std::printf("| quality | save time | file size |\n");
    for (int quality : {-1, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
        const QString path = out + QStringLiteral("/q%1.png").arg(quality);
        const ChildRun run = bench.measure({QStringLiteral("qt-save"), c.photo_png, path, QString::number(quality)});
        std::printf("| %7s | %7.3f s | %9lld |\n", quality < 0 ? "default" : qPrintable(QString::number(quality)),
                    run.seconds, size_of(path));
    }
}

int run_bench(const QString& program, bool quick, bool settings_only) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "quenvale-bench: cannot create a temporary folder\n");
        return 2;
    }
    const QString d = dir.path();
    const CarrierSizes sizes = quick ? CarrierSizes::quick() : CarrierSizes();
    std::fprintf(stderr, "Making carriers in %s\n", qPrintable(d));
    const Carriers c = make_carriers(d, sizes);
    Bench bench(program, quick ? 1 : settings_only ? 3 : 5);
    if (settings_only) {
        png_settings(bench, c, d);
        return 0;
    }

    const auto o = [&](const char* name) -> QString { return d + u'/' + QLatin1String(name); };
    const QString q = QString::number(CHOSEN_PNG_QUALITY);
    const QString px = QStringLiteral("B/px");
    const QString by = QStringLiteral("B/B");
    const qint64 photo = pixels_of(c.photo_png);
    const qint64 small = pixels_of(c.small_png);
    const QString mp = QString::number(double(photo) / 1e6, 'f', 0) + QStringLiteral(" MP");
    const QString small_mp = QString::number(double(small) / 1e6, 'f', 1) + QStringLiteral(" MP");
    const QString S = QStringLiteral("1 KB");
    const QString L = QStringLiteral("100 KB");
    const auto encode = [&](const QString& carrier, const QString& message, const QString& out) {
        return QStringList{QStringLiteral("encode"), carrier, message, out};
    };
    const auto decode = [&](const QString& steg, const char* expect) {
        return QStringList{QStringLiteral("decode"), steg, QLatin1String(expect)};
    };
    const QStringList qt_default = {QStringLiteral("qt-load-save"), c.photo_png, o("qt_default.png"),
                                    QStringLiteral("-1")};
    const QStringList qt_chosen = {QStringLiteral("qt-load-save"), c.photo_png, o("qt_chosen.png"), q};
    const QStringList qt_load = {QStringLiteral("qt-load"), o("photo_s.png")};
    const auto read_write = [&](const QString& in, const char* out) {
        return QStringList{QStringLiteral("read-write"), in, o(out)};
    };
    const auto read = [&](const QString& in) { return QStringList{QStringLiteral("read"), in}; };

    std::fprintf(stderr, "Measuring (%s)\n", quick ? "quick" : "5 runs each");
    const ChildRun resting = bench.measure({QStringLiteral("rest")});
    std::vector<TableRow> rows;
    rows.push_back(bench.row(QStringLiteral("image encode PNG ") + mp + u' ' + S,
                             encode(c.photo_png, c.short_message, o("photo_s.png")), o("photo_s.png"),
                             QStringLiteral("Qt load+save PNG default"), qt_default, o("qt_default.png"), photo, px));
    rows.push_back(bench.row(
        QStringLiteral("image encode PNG ") + mp + u' ' + S, encode(c.photo_png, c.short_message, o("photo_s.png")),
        o("photo_s.png"), QStringLiteral("Qt load+save PNG quality ") + q, qt_chosen, o("qt_chosen.png"), photo, px));
    rows.push_back(bench.row(
        QStringLiteral("image encode PNG ") + mp + u' ' + L, encode(c.photo_png, c.long_message, o("photo_l.png")),
        o("photo_l.png"), QStringLiteral("Qt load+save PNG quality ") + q, qt_chosen, o("qt_chosen.png"), photo, px));
    rows.push_back(bench.row(
        QStringLiteral("image encode BMP ") + mp + u' ' + S, encode(c.photo_bmp, c.short_message, o("photo_s.bmp")),
        o("photo_s.bmp"), QStringLiteral("Qt load+save BMP"),
        {QStringLiteral("qt-load-save"), c.photo_bmp, o("qt.bmp"), QStringLiteral("-1")}, o("qt.bmp"), photo, px));
    rows.push_back(bench.row(QStringLiteral("image encode PNG ") + small_mp + u' ' + S,
                             encode(c.small_png, c.short_message, o("small_s.png")), o("small_s.png"),
                             QStringLiteral("Qt load+save PNG quality ") + q,
                             {QStringLiteral("qt-load-save"), c.small_png, o("qt_small.png"), q}, o("qt_small.png"),
                             small, px));
    rows.push_back(bench.row(QStringLiteral("image decode PNG ") + mp + u' ' + S, decode(o("photo_s.png"), "found"), {},
                             QStringLiteral("Qt load PNG"), qt_load, {}, photo, px));
    rows.push_back(bench.row(QStringLiteral("image decode PNG ") + mp + u' ' + L, decode(o("photo_l.png"), "found"), {},
                             QStringLiteral("Qt load PNG"), qt_load, {}, photo, px));
    rows.push_back(bench.row(QStringLiteral("image decode PNG ") + mp + QStringLiteral(" none"),
                             decode(c.photo_png, "none"), {}, QStringLiteral("Qt load PNG (carrier)"),
                             {QStringLiteral("qt-load"), c.photo_png}, {}, photo, px));
    rows.push_back(bench.row(QStringLiteral("image decode BMP ") + mp + u' ' + S, decode(o("photo_s.bmp"), "found"), {},
                             QStringLiteral("Qt load BMP"), {QStringLiteral("qt-load"), o("photo_s.bmp")}, {}, photo,
                             px));
    rows.push_back(bench.row(QStringLiteral("image decode PNG ") + small_mp + u' ' + S,
                             decode(o("small_s.png"), "found"), {}, QStringLiteral("Qt load PNG"),
                             {QStringLiteral("qt-load"), o("small_s.png")}, {}, small, px));

    const qint64 audio = size_of(c.audio);
    const qint64 text = size_of(c.text);
    const qint64 binary = size_of(c.binary);
    struct Kind {
        const char* name;
        QString carrier;
        const char* out_short;
        const char* out_long;
        qint64 size;
    };
    const Kind kinds[] = {
        {"audio", c.audio, "audio_s.wav", "audio_l.wav", audio},
        {"text", c.text, "text_s.txt", "text_l.txt", text},
        {"binary", c.binary, "binary_s.bin", "binary_l.bin", binary},
    };
    for (const Kind& k : kinds) {
        const QString name = QLatin1String(k.name) + u' ';
        const QString carried = u' ' + QString::number(double(k.size) / 1e6, 'f', 1) + QStringLiteral(" MB ");
        const QStringList floor_rw = read_write(k.carrier, "floor_copy");
        rows.push_back(bench.row(name + QStringLiteral("encode") + carried + S,
                                 encode(k.carrier, c.short_message, o(k.out_short)), o(k.out_short),
                                 QStringLiteral("read + atomic write"), floor_rw, o("floor_copy"), k.size, by));
        rows.push_back(bench.row(name + QStringLiteral("encode") + carried + L,
                                 encode(k.carrier, c.long_message, o(k.out_long)), o(k.out_long),
                                 QStringLiteral("read + atomic write"), floor_rw, o("floor_copy"), k.size, by));
        rows.push_back(bench.row(name + QStringLiteral("decode") + carried + S, decode(o(k.out_short), "found"), {},
                                 QStringLiteral("read"), read(o(k.out_short)), {}, k.size, by));
        rows.push_back(bench.row(name + QStringLiteral("decode") + carried + L, decode(o(k.out_long), "found"), {},
                                 QStringLiteral("read"), read(o(k.out_long)), {}, k.size, by));
    }
    for (const QString& carrier : {c.photo_png, c.photo_bmp, c.small_png, c.audio, c.text, c.binary})
        rows.push_back(bench.row(QStringLiteral("capacity_info ") + QFileInfo(carrier).fileName(),
                                 {QStringLiteral("capacity"), carrier}, {}, {}, {}, {}, 0, {}));

    std::printf("Resting size of a child process: %.1f MB. Median of %d run(s); ratio = median / floor median;\n"
                "mem/unit = (peak - resting size) per pixel or per carrier byte.\n\n",
                double(resting.peak_bytes) / 1e6, quick ? 1 : 5);
    print_table(rows, resting.peak_bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (!args.isEmpty() && args[0] == u"--child") {
        args.removeFirst();
        return is_row_io_command(args) ? run_row_io_command(args) : run_child_command(args);
    }
    const bool quick = args.contains(QStringLiteral("--quick"));
    if (args.contains(QStringLiteral("--row-io")))
        return run_row_io_bench(QCoreApplication::applicationFilePath(), quick);
    const bool settings = args.contains(QStringLiteral("--png-settings"));
    return run_bench(QCoreApplication::applicationFilePath(), quick, settings);
}
