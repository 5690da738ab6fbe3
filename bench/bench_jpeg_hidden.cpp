// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_jpeg_hidden.h"

#include "child_report.h"
#include "jpeg_fixture.h"
#include "measure_child.h"

#include "crypto/key_cost.h"
#include "crypto/secret_bytes.h"
#include "files/file_io.h"
#include "formats/jpeg/jpeg_coefficients.h"
#include "hiding/usable_coefficients.h"
#include "passphrase/hidden_method.h"
#include "passphrase/hide_message.h"
#include "stego_engine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using quenvale::JpegCoefficients;
using quenvale::Status;

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

[[noreturn]] void give_up(const QString& why) {
    std::fprintf(stderr, "quenvale-bench: %s\n", qPrintable(why));
    std::exit(2);
}

QString message_of(qint64 bytes) {
    QString message;
    message.reserve(bytes);
    for (qint64 i = 0; i < bytes; ++i)
        message += QChar(char16_t(u'a' + i % 26));
    return message;
}

std::unique_ptr<JpegCoefficients> coefficients_of(const QString& path) {
    QFile file(path);
    std::unique_ptr<JpegCoefficients> coefficients;
    if (!file.open(QIODevice::ReadOnly))
        give_up(QStringLiteral("cannot read ") + path);
    if (Status status = JpegCoefficients::read(&file, JpegCoefficients::MEMORY_BUDGET, &coefficients); !status.ok())
        give_up(status.error());
    return coefficients;
}

// The room a carrier's look-up finds, as the window asks for it when a JPEG is chosen.
int room(const QString& carrier) {
    QElapsedTimer timer;
    timer.start();
    StegoEngine::MessageRoom found;
    qint64 quiet_bits = 0;
    if (Status status = quenvale::hidden_room(carrier, &found, &quiet_bits); !status.ok())
        return failed(status.error());
    return report_child_figures(double(timer.nsecsElapsed()) / 1e9);
}

// Changes per message bit in a smaller photo: 1 KB, and 0.1 bits a usable coefficient.
void changes_per_bit(const QString& folder) {
    const quenvale::KeyCostOverride cheap({1, 8}); // the key's cost plays no part in what changes
    fixtures::JpegForm form;
    form.width = 2000;
    form.height = 1500;
    const QString carrier = folder + QStringLiteral("/changes.jpg");
    if (!quenvale::write_atomically(carrier, {fixtures::jpeg_fixture(form)}).ok())
        give_up(QStringLiteral("cannot write ") + carrier);
    const std::unique_ptr<JpegCoefficients> before = coefficients_of(carrier);
    qint64 usable = 0;
    if (!quenvale::count_usable_coefficients(*before, &usable).ok())
        give_up(QStringLiteral("too many coefficients"));
    quenvale::SecretBytes key;
    if (!quenvale::SecretBytes::from_text(QStringLiteral("correct horse battery staple"), &key).ok())
        give_up(QStringLiteral("no guarded memory"));
    std::printf("Changes per message bit, %d × %d photo-like JPEG, %lld usable coefficients:\n\n", form.width,
                form.height, usable);
    std::printf("| message | bits a usable coefficient | changes per message bit | output size / carrier size "
                "|\n|---|---|---|---|\n");
    for (const qint64 bytes : {qint64(1000), qint64(0.1 * double(usable) / 8) - 16}) {
        const QString out = folder + QStringLiteral("/changes_out.jpg");
        const StegoResult hidden = quenvale::hide_message(carrier, message_of(bytes), out, key);
        if (!hidden.ok)
            give_up(hidden.text);
        const std::unique_ptr<JpegCoefficients> after = coefficients_of(out);
        qint64 changed = 0;
        for (size_t c = 0; c < before->components().size(); ++c) {
            const quenvale::JpegComponent& a = before->components()[c];
            const quenvale::JpegComponent& b = after->components()[c];
            for (int y = 0; y < a.blocks_high; ++y)
                for (qint64 i = 0; i < qint64(a.blocks_wide) * 64; ++i)
                    changed += a.rows[size_t(y)][i] != b.rows[size_t(y)][i];
        }
        const double bits = 8.0 * double(bytes + 16);
        std::printf("| %lld bytes | %.3f | %.3f | %.4f |\n", bytes, bits / double(usable), double(changed) / bits,
                    double(QFileInfo(out).size()) / double(QFileInfo(carrier).size()));
    }
    std::printf("\n");
}

} // namespace

bool is_jpeg_hidden_command(const QStringList& args) {
    return args.size() == 2 && args[0] == u"jpeg-room";
}

int run_jpeg_hidden_command(const QStringList& args) {
    return room(args[1]);
}

int run_jpeg_hidden_bench(const QString& program, bool quick) {
    QTemporaryDir dir;
    if (!dir.isValid())
        give_up(QStringLiteral("cannot create a temporary folder"));
    const QString folder = dir.path();
    changes_per_bit(folder);

    fixtures::JpegForm form;
    form.width = quick ? 1000 : 6000;
    form.height = quick ? 750 : 4000;
    form.markers = {{JPEG_APP0 + 1, QByteArray("Exif\0\0MM\0*", 10) + QByteArray(20000, 'e')}};
    fixtures::JpegForm progressive = form;
    progressive.progressive = true;
    // The largest sampling a 24-megapixel photo may have: 96 MB of coefficients.
    fixtures::JpegForm wide = form;
    wide.v_samp = 1;
    struct Carrier {
        const char* name;
        fixtures::JpegForm form;
    };
    const Carrier carriers[] = {{"baseline 4:2:0", form}, {"progressive 4:2:0", progressive}, {"baseline 4:2:2", wide}};
    const int runs = quick ? 1 : 3;
    const auto measure = [&](const QStringList& args) { return median_child_run(program, args, runs); };
    const QString message = folder + QStringLiteral("/message.txt");
    if (!quenvale::write_atomically(message, {message_of(1000).toUtf8()}).ok())
        give_up(QStringLiteral("cannot write the message"));
    const ChildRun resting = run_child(program, {QStringLiteral("rest")});
    const ChildRun derive = measure({QStringLiteral("derive-key")});
    std::printf("Hiding 1 KB with a passphrase in a %d × %d photo-like JPEG (quality %d, a 20 KB EXIF "
                "segment; the chroma subsampling as each row says) that stays a JPEG. Key cost %u passes over %u MiB; "
                "median of %d run(s); a child process at "
                "rest holds %.1f MB. Floor: libjpeg's coefficient read and write of the same file plus one key "
                "derivation (%.3f s, %.1f MB).\n\n",
                form.width, form.height, form.quality, quenvale::KEY_COST.iterations,
                quenvale::KEY_COST.memory_kib / 1024, runs, double(resting.peak_bytes) / 1e6, derive.seconds,
                double(derive.peak_bytes) / 1e6);
    std::printf("| carrier | carrier size | operation | median | peak | output size | floor | floor + 1 s |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const Carrier& carrier : carriers) {
        const char* name = carrier.name;
        const fixtures::JpegForm& carrier_form = carrier.form;
        const QString in = folder + QStringLiteral("/carrier.jpg");
        if (!quenvale::write_atomically(in, {fixtures::jpeg_fixture(carrier_form)}).ok())
            give_up(QStringLiteral("cannot write ") + in);
        const qint64 in_size = QFileInfo(in).size();
        const ChildRun copy = measure({QStringLiteral("jpeg-libjpeg"), in, folder + QStringLiteral("/floor.jpg"),
                                       carrier_form.progressive ? QStringLiteral("optimize") : QStringLiteral("-")});
        const double floor = copy.seconds + derive.seconds;
        const QString out = folder + QStringLiteral("/hidden.jpg");
        const QString cheap = folder + QStringLiteral("/cheap.jpg");
        struct Row {
            const char* operation;
            QStringList args;
            QString written; // empty: writes nothing
        };
        const Row rows[] = {
            {"libjpeg's read and write (the floor's part)", {}, {}},
            {"room, as the window asks for it", {QStringLiteral("jpeg-room"), in}, {}},
            {"hide 1 KB with a passphrase", {QStringLiteral("hidden-encode"), in, message, out}, out},
            {"hide, the passes alone (cheapest key)",
             {QStringLiteral("hidden-encode-cheap-key"), in, message, cheap},
             cheap},
            {"find with a passphrase", {QStringLiteral("hidden-decode"), out}, {}},
        };
        for (const Row& row : rows) {
            const ChildRun run = row.args.isEmpty() ? copy : measure(row.args);
            const QString size = row.written.isEmpty() ? QString() : QString::number(QFileInfo(row.written).size());
            std::printf("| %s | %lld | %s | %.3f s | %.1f MB | %s | %.3f s | %s |\n", name, in_size, row.operation,
                        run.seconds, double(run.peak_bytes) / 1e6, qPrintable(size), floor,
                        run.seconds <= floor + 1 ? "within" : "over");
        }
    }
    return 0;
}
