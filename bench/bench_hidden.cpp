// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_hidden.h"

#include "bench_carriers.h"
#include "child_report.h"
#include "measure_child.h"

#include "crypto/key_cost.h"
#include "crypto/secret_bytes.h"
#include "files/file_io.h"
#include "formats/picture/image_output.h"
#include "formats/samples/open_samples.h"
#include "passphrase/find_message.h"
#include "passphrase/hide_message.h"
#include "stego_engine.h"

#include <QElapsedTimer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using quenvale::SecretBytes;
using quenvale::Status;

const QString PASSPHRASE = QStringLiteral("correct horse battery staple");

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

SecretBytes passphrase() {
    SecretBytes bytes;
    if (!SecretBytes::from_text(PASSPHRASE, &bytes).ok())
        std::abort();
    return bytes;
}

QString message_of(qint64 bytes) {
    QString message;
    message.reserve(bytes);
    for (qint64 i = 0; i < bytes; ++i)
        message += QChar(char16_t(u'a' + i % 26));
    return message;
}

// Every value of the picture at path, in order.
std::vector<quint16> values_of(const QString& path) {
    std::unique_ptr<quenvale::SampleReader> reader;
    if (Status status = quenvale::open_sample_reader(path, &reader); !status.ok()) {
        std::fprintf(stderr, "quenvale-bench: %s\n", qPrintable(status.error()));
        std::exit(2);
    }
    const quenvale::SampleLayout layout = reader->layout();
    std::vector<quint16> values(size_t(layout.elements()));
    for (qint64 y = 0; y < layout.rows; ++y)
        if (!reader->read_row(values.data() + y * layout.row_elements).ok())
            std::exit(2);
    return values;
}

qint64 changed_values(const std::vector<quint16>& before, const QString& after_path) {
    const std::vector<quint16> after = values_of(after_path);
    qint64 changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    return changed;
}

void save_png(const QImage& image, const QString& path) {
    QImageWriter writer(path, "png");
    writer.setQuality(quenvale::PNG_QUALITY);
    if (!writer.write(image)) {
        std::fprintf(stderr, "quenvale-bench: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

double seconds_since(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

QString read_message(const QString& path) {
    QByteArray bytes;
    if (!quenvale::read_whole_file(path, &bytes).ok())
        std::exit(2);
    return QString::fromUtf8(bytes);
}

// Changes per message bit on a photo-like picture of about a megapixel: a 1 KB message and
// messages of 5 % and 10 % of its values, hidden with a passphrase and written plainly.
void changes_per_bit(const QString& folder) {
    const quenvale::KeyCostOverride cheap({1, 8}); // the key's cost plays no part in what changes
    const QString carrier = folder + QStringLiteral("/changes.png");
    save_png(photo_like(1000, 1000), carrier);
    const std::vector<quint16> before = values_of(carrier);
    const qint64 values = qint64(before.size());
    std::printf("Values changed per message bit, %lld values (1 MP RGB photo-like picture)\n\n", values);
    std::printf("| message | hidden with a passphrase | plain low-bit replacement |\n|---|---|---|\n");
    const SecretBytes key = passphrase();
    struct Size {
        const char* name;
        qint64 bytes;
    };
    for (const Size& size : {Size{"1 KB", 1000}, Size{"5 % of the values", values / 20 / 8 - 16},
                             Size{"10 % of the values", values / 10 / 8 - 16}}) {
        const QString message = message_of(size.bytes);
        const QString hidden = folder + QStringLiteral("/hidden.png");
        const QString plain = folder + QStringLiteral("/plain.png");
        const StegoResult hid = quenvale::hide_message(carrier, message, hidden, key);
        const StegoResult wrote = StegoEngine::encode(carrier, message, plain);
        if (!hid.ok || !wrote.ok) {
            std::fprintf(stderr, "quenvale-bench: %s\n", qPrintable(hid.ok ? wrote.text : hid.text));
            std::exit(2);
        }
        const double hidden_bits = 8.0 * double(size.bytes);
        const double plain_bits = 8.0 * double(size.bytes + StegoEngine::DELIMITER.size());
        std::printf("| %s (%lld bytes) | %.3f | %.3f |\n", size.name, size.bytes,
                    double(changed_values(before, hidden)) / hidden_bits,
                    double(changed_values(before, plain)) / plain_bits);
    }
    std::printf("\n");
}

} // namespace

bool is_hidden_command(const QStringList& args) {
    return args.size() >= 2 &&
           (args[0] == u"hidden-encode" || args[0] == u"hidden-encode-cheap-key" || args[0] == u"hidden-decode");
}

int run_hidden_command(const QStringList& args) {
    const SecretBytes key = passphrase();
    QElapsedTimer timer;
    // The passes over the carrier alone: a key so cheap its memory does not count.
    std::unique_ptr<quenvale::KeyCostOverride> cheap;
    if (args[0] == u"hidden-encode-cheap-key")
        cheap = std::make_unique<quenvale::KeyCostOverride>(quenvale::KeyCost{1, 8});
    if (args[0] != u"hidden-decode" && args.size() == 4) {
        const QString message = read_message(args[2]);
        timer.start();
        const StegoResult result = quenvale::hide_message(args[1], message, args[3], key);
        const double seconds = seconds_since(timer);
        return result.ok ? report_child_figures(seconds) : failed(result.text);
    }
    timer.start();
    const StegoResult result = quenvale::find_message(args[1], key);
    const double seconds = seconds_since(timer);
    return result.ok ? report_child_figures(seconds) : failed(result.text);
}

int run_hidden_bench(const QString& program, bool quick) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return failed(QStringLiteral("no temporary folder"));
    const QString folder = dir.path();
    changes_per_bit(folder);

    const int width = quick ? 1732 : 6000;
    const int height = quick ? 1155 : 4000;
    const int runs = quick ? 1 : 3;
    const QString photo = folder + QStringLiteral("/photo.png");
    const QString message = folder + QStringLiteral("/message.txt");
    save_png(photo_like(width, height), photo);
    if (!quenvale::write_atomically(message, {message_of(1000).toUtf8()}).ok())
        return failed(QStringLiteral("cannot write the message"));
    const auto measure = [&](const QStringList& args) { return median_child_run(program, args, runs); };
    const QString hidden = folder + QStringLiteral("/photo_hidden.png");
    const ChildRun encode = measure({QStringLiteral("hidden-encode"), photo, message, hidden});
    const ChildRun decode = measure({QStringLiteral("hidden-decode"), hidden});
    const ChildRun passes = measure(
        {QStringLiteral("hidden-encode-cheap-key"), photo, message, folder + QStringLiteral("/photo_cheap.png")});
    const ChildRun derive = measure({QStringLiteral("derive-key")});
    const ChildRun plain =
        measure({QStringLiteral("encode"), photo, message, folder + QStringLiteral("/photo_plain.png")});
    const double floor = derive.seconds + 2 * plain.seconds;
    std::printf("%.0f MP photo-like PNG, 1 KB message, key cost %u passes over %u MiB; median of %d runs\n\n",
                double(width) * height / 1e6, quenvale::KEY_COST.iterations, quenvale::KEY_COST.memory_kib / 1024,
                runs);
    std::printf("| operation | time | peak | floor | floor time | ratio |\n|---|---|---|---|---|---|\n");
    std::printf("| hide with a passphrase | %.3f s | %.1f MB | key derivation %.3f s + 2 × plain encode %.3f s | "
                "%.3f s | %.2f |\n",
                encode.seconds, double(encode.peak_bytes) / 1e6, derive.seconds, plain.seconds, floor,
                encode.seconds / floor);
    std::printf("| find with a passphrase | %.3f s | %.1f MB | key derivation %.3f s + 2 × plain encode %.3f s | "
                "%.3f s | %.2f |\n",
                decode.seconds, double(decode.peak_bytes) / 1e6, derive.seconds, plain.seconds, floor,
                decode.seconds / floor);
    std::printf("| hide, the passes alone (cheapest key) | %.3f s | %.1f MB | at most 64 MB | | |\n", passes.seconds,
                double(passes.peak_bytes) / 1e6);
    std::printf("| key derivation alone | %.3f s | %.1f MB | | | |\n", derive.seconds, double(derive.peak_bytes) / 1e6);
    std::printf("| plain encode | %.3f s | %.1f MB | | | |\n", plain.seconds, double(plain.peak_bytes) / 1e6);
    return 0;
}
