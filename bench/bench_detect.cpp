// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_detect.h"

#include "bench_detect_jpeg.h"
#include "picture_detectors.h"
#include "steganalysis/roc_figures.h"

#include "files/file_io.h"
#include "hiding/hidden_layout.h"
#include "stego_engine.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr auto& DETECTORS = PICTURE_DETECTORS;
constexpr size_t DETECTOR_COUNT = std::size(DETECTORS);
using Scores = PictureScores;

// A payload is a fixed message size, or a share of the samples that the whole frame fills.
struct Payload {
    const char* name;
    qint64 message_bytes; // 0: set by share
    double share;
};

const Payload PAYLOADS[] = {
    {"1 KB", 1000, 0},
    {"5 %", 0, 0.05},
    {"10 %", 0, 0.10},
};

enum class Form { Plain, Hidden };

struct FormName {
    Form form;
    const char* name;
};

const FormName FORMS[] = {
    {Form::Plain, "plain"},
    {Form::Hidden, "hidden (passphrase)"},
};

// The message bytes that make what the form hides fill `frame_bytes`: the plain frame's end
// marker, and the hidden form's authentication tag, are the form's own.
qint64 message_bytes_for(Form form, qint64 frame_bytes) {
    return frame_bytes -
           (form == Form::Plain ? qint64(StegoEngine::DELIMITER.size()) : qint64(quenvale::HiddenLayout::TAG_BYTES));
}

bool load_rgb(const QString& path, QImage* image) {
    *image = QImage(path).convertToFormat(QImage::Format_RGB888);
    return !image->isNull();
}

// One steg file to make: its payload and form, and the files the companion is given.
struct Job {
    int payload = 0;
    int form = 0;
    QString carrier;
    QString message_file;
    QString output;
};

} // namespace

int run_detect_bench(const QString& photo_folder) {
    const QStringList names = QDir(photo_folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (names.size() < 2) {
        std::fprintf(stderr,
                     "quenvale-bench: %s holds fewer than two PNG photographs; scripts/bench_photos.sh prepares "
                     "them\n",
                     qPrintable(photo_folder));
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "quenvale-bench: cannot create a temporary folder\n");
        return 2;
    }
    const QString passphrase_file = dir.filePath(QStringLiteral("passphrase"));
    if (!quenvale::write_atomically(passphrase_file, {QByteArrayLiteral("correct horse battery staple\n")}).ok()) {
        std::fprintf(stderr, "quenvale-bench: cannot write %s\n", qPrintable(passphrase_file));
        return 2;
    }

    std::vector<Scores> carrier_scores;
    // [payload][form] -> one Scores a photo
    std::vector<Scores> steg_scores[std::size(PAYLOADS)][std::size(FORMS)];
    qint64 all_pixels = 0;
    std::vector<Job> jobs;
    for (int p = 0; p < names.size(); ++p) {
        const QString carrier = QDir(photo_folder).filePath(names[p]);
        QImage image;
        if (!load_rgb(carrier, &image)) {
            std::fprintf(stderr, "quenvale-bench: cannot read %s\n", qPrintable(carrier));
            return 2;
        }
        carrier_scores.push_back(score_picture(image));
        const qint64 pixels = qint64(image.width()) * image.height();
        all_pixels += pixels;
        for (int l = 0; l < int(std::size(PAYLOADS)); ++l) {
            for (int f = 0; f < int(std::size(FORMS)); ++f) {
                const Payload& payload = PAYLOADS[l];
                const qint64 bytes = payload.message_bytes > 0
                                         ? payload.message_bytes
                                         : message_bytes_for(FORMS[f].form, qint64(payload.share * 3 * pixels / 8));
                const QString stem = QStringLiteral("%1_%2_%3").arg(p).arg(l).arg(f);
                const QString message_file = dir.filePath(stem + QStringLiteral(".txt"));
                if (bytes <= 0 ||
                    !quenvale::write_atomically(message_file, {printable_text(bytes, quint64(p * 16 + l * 4 + f))})
                         .ok()) {
                    std::fprintf(stderr, "quenvale-bench: no message for %s\n", qPrintable(carrier));
                    return 2;
                }
                jobs.push_back({l, f, carrier, message_file, dir.filePath(stem + QStringLiteral(".png"))});
            }
        }
    }

    std::fprintf(stderr, "Hiding %zu messages in %lld photographs\n", jobs.size(), qint64(names.size()));
    const QString cli = QStringLiteral(QUENVALE_CLI_PATH);
    // Two companions at a time: a passphrase's key derivation takes 192 MiB and half a second.
    for (size_t next = 0; next < jobs.size(); next += 2) {
        QProcess processes[2];
        const size_t count = std::min<size_t>(2, jobs.size() - next);
        for (size_t k = 0; k < count; ++k) {
            const Job& job = jobs[next + k];
            QStringList args{QStringLiteral("encode"), job.carrier, job.output, QStringLiteral("-f"), job.message_file};
            if (FORMS[job.form].form == Form::Hidden)
                args << QStringLiteral("--passphrase-file") << passphrase_file;
            processes[k].setProcessChannelMode(QProcess::MergedChannels);
            processes[k].start(cli, args);
        }
        for (size_t k = 0; k < count; ++k) {
            const Job& job = jobs[next + k];
            QProcess& process = processes[k];
            QImage steg;
            if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
                process.exitCode() != 0 || !load_rgb(job.output, &steg)) {
                std::fprintf(stderr, "quenvale-bench: the companion failed on %s: %s\n", qPrintable(job.carrier),
                             process.readAll().left(300).constData());
                return 2;
            }
            steg_scores[job.payload][job.form].push_back(score_picture(steg));
            QFile::remove(job.output);
            QFile::remove(job.message_file);
        }
        std::fprintf(stderr, "\r  %zu/%zu", std::min(next + 2, jobs.size()), jobs.size());
    }
    std::fprintf(stderr, "\n");

    const qint64 photos = names.size();
    std::printf("%lld photographs, %.2f MP on average; a file is flagged above the threshold that flags at most 5 %% "
                "of the untouched ones (%lld of %lld).\n\n",
                photos, double(all_pixels) / double(photos) / 1e6,
                qint64(steganalysis::false_positives_allowed(size_t(photos))), photos);
    std::printf("| detector | payload | form | AUC | detected at 5 %% FP |\n|---|---|---|---|---|\n");
    for (size_t d = 0; d < DETECTOR_COUNT; ++d) {
        std::vector<double> carriers;
        for (const Scores& scores : carrier_scores)
            carriers.push_back(scores[d]);
        for (size_t l = 0; l < std::size(PAYLOADS); ++l) {
            for (size_t f = 0; f < std::size(FORMS); ++f) {
                std::vector<double> stegs;
                for (const Scores& scores : steg_scores[l][f])
                    stegs.push_back(scores[d]);
                const steganalysis::RocFigures figures = steganalysis::roc_figures(carriers, stegs);
                std::printf("| %s | %s | %s | %.3f | %.0f %% |\n", DETECTORS[d].name, PAYLOADS[l].name, FORMS[f].name,
                            figures.area, figures.detection_at_5_percent * 100);
            }
        }
    }
    std::printf("\n");
    return run_detect_jpeg_bench(photo_folder, names, dir.path(), passphrase_file);
}
