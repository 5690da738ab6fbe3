// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_passphrase.h"

#include "child_report.h"
#include "measure_child.h"

#include "crypto/key_cost.h"
#include "crypto/protected_message.h"
#include "crypto/secret_bytes.h"

#include <QElapsedTimer>

#include <sodium.h>

#include <cstdio>
#include <vector>

namespace {

using quenvale::SecretBytes;
using quenvale::Status;

const QString MESSAGE(1000, u'm');
const QString PASSPHRASE = QStringLiteral("correct horse battery staple");

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

double seconds_since(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

int protect(bool open_too) {
    SecretBytes passphrase;
    if (Status status = SecretBytes::from_text(PASSPHRASE, &passphrase); !status.ok())
        return failed(status.error());
    QElapsedTimer timer;
    timer.start();
    QString block;
    if (Status status = quenvale::protect_message(MESSAGE, passphrase, &block); !status.ok())
        return failed(status.error());
    if (!open_too)
        return report_child_figures(seconds_since(timer));
    timer.restart();
    QString opened;
    if (Status status = quenvale::open_protected_message(block, passphrase, &opened); !status.ok())
        return failed(status.error());
    return opened == MESSAGE ? report_child_figures(seconds_since(timer)) : failed(QStringLiteral("opened wrong"));
}

// The least deriving a key costs: one Argon2id call at the same cost, nothing around it.
int derive_key() {
    if (sodium_init() < 0)
        return failed(QStringLiteral("libsodium cannot start"));
    const quenvale::KeyCost cost = quenvale::KEY_COST;
    const QByteArray passphrase = PASSPHRASE.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    unsigned char key[32];
    QElapsedTimer timer;
    timer.start();
    if (crypto_pwhash(key, sizeof key, passphrase.constData(), static_cast<unsigned long long>(passphrase.size()), salt,
                      cost.iterations, size_t(cost.memory_kib) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return failed(QStringLiteral("out of memory"));
    return report_child_figures(seconds_since(timer));
}

} // namespace

bool is_passphrase_command(const QStringList& args) {
    return args.size() == 1 && (args[0] == u"protect" || args[0] == u"open-protected" || args[0] == u"derive-key");
}

int run_passphrase_command(const QStringList& args) {
    if (args[0] == u"derive-key")
        return derive_key();
    return protect(args[0] == u"open-protected");
}

int run_passphrase_bench(const QString& program) {
    const auto measure = [&](const char* command) {
        std::vector<ChildRun> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(run_child(program, {QString::fromLatin1(command)}));
        return median_of(runs);
    };
    const ChildRun floor = measure("derive-key");
    const ChildRun resting = run_child(program, {QStringLiteral("rest")});
    std::printf("Key cost: %u passes over %u MiB (Argon2id). Median of 5 runs; a child process at rest holds "
                "%.1f MB.\n\n",
                quenvale::KEY_COST.iterations, quenvale::KEY_COST.memory_kib / 1024, double(resting.peak_bytes) / 1e6);
    std::printf(
        "| operation | median | peak | floor | floor median | floor peak | ratio |\n|---|---|---|---|---|---|---|\n");
    for (const char* command : {"protect", "open-protected"}) {
        const ChildRun run = measure(command);
        std::printf("| %s 1 KB message | %.3f s | %.1f MB | Argon2id alone, same cost | %.3f s | %.1f MB | %.2f |\n",
                    command, run.seconds, double(run.peak_bytes) / 1e6, floor.seconds, double(floor.peak_bytes) / 1e6,
                    run.seconds / floor.seconds);
    }
    return 0;
}
