// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_commands.h"

#include "child_report.h"

#include "files/file_io.h"
#include "stego_engine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

double seconds_of(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

QImage load_with_qt(const QString& path) {
    QImageReader reader(path);
    return reader.read();
}

// Qt's writer as a user of Qt would call it; quality -1 keeps the default.
bool save_with_qt(const QImage& image, const QString& path, int quality) {
    QImageWriter writer(path);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

int encode(const QStringList& args) {
    QString message;
    {
        // Only the text is kept, as a caller of the engine holds it.
        QByteArray message_bytes;
        if (quenvale::Status status = quenvale::read_whole_file(args[2], &message_bytes); !status.ok())
            return failed(status.error());
        message = QString::fromUtf8(message_bytes);
    }
    QElapsedTimer timer;
    timer.start();
    const StegoResult result = StegoEngine::encode(args[1], message, args[3]);
    const double seconds = seconds_of(timer);
    return result.ok ? report_child_figures(seconds) : failed(result.text);
}

int decode(const QStringList& args) {
    const bool expect_message = args[2] == u"found";
    QElapsedTimer timer;
    timer.start();
    const StegoResult result = StegoEngine::decode(args[1]);
    const double seconds = seconds_of(timer);
    if (result.ok != expect_message)
        return failed(QStringLiteral("unexpected outcome: ") + result.text.left(200));
    return report_child_figures(seconds);
}

// The GUI calls this after every keystroke once its image plug-ins are loaded, so one
// call warms up and the median of the following calls is reported.
int capacity(const QStringList& args) {
    if (StegoEngine::capacity_info(args[1]) == u"Unknown")
        return failed(QStringLiteral("capacity unknown for ") + args[1]);
    std::vector<double> calls;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        StegoEngine::capacity_info(args[1]);
        calls.push_back(seconds_of(timer));
    }
    std::nth_element(calls.begin(), calls.begin() + 10, calls.end());
    return report_child_figures(calls[10]);
}

int qt_load_save(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    const QImage image = load_with_qt(args[1]);
    if (image.isNull() || !save_with_qt(image, args[2], args[3].toInt()))
        return failed(QStringLiteral("Qt could not load and save ") + args[1]);
    return report_child_figures(seconds_of(timer));
}

// Times the save alone, for comparing the writer's settings.
int qt_save(const QStringList& args) {
    const QImage image = load_with_qt(args[1]);
    QElapsedTimer timer;
    timer.start();
    if (image.isNull() || !save_with_qt(image, args[2], args[3].toInt()))
        return failed(QStringLiteral("Qt could not save ") + args[2]);
    return report_child_figures(seconds_of(timer));
}

int qt_load(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    if (load_with_qt(args[1]).isNull())
        return failed(QStringLiteral("Qt could not load ") + args[1]);
    return report_child_figures(seconds_of(timer));
}

int read_write(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QByteArray contents;
    quenvale::Status status = quenvale::read_whole_file(args[1], &contents);
    if (status.ok())
        status = quenvale::write_atomically(args[2], {contents});
    return status.ok() ? report_child_figures(seconds_of(timer)) : failed(status.error());
}

int read_only(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QByteArray contents;
    const quenvale::Status status = quenvale::read_whole_file(args[1], &contents);
    return status.ok() ? report_child_figures(seconds_of(timer)) : failed(status.error());
}

// Another program run to its end, such as the companion or dd: the wall time from start to
// exit, and the peak resident size of that process.
int run_program(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(args[1], args.mid(2));
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return failed(args.mid(1).join(u' ') + QStringLiteral(" failed: ") +
                      QString::fromLocal8Bit(process.readAllStandardOutput()).left(200));
    const double seconds = seconds_of(timer);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%.9f %ld\n", seconds, long(usage.ru_maxrss));
    return 0;
}

// The companion refusing a run, as it should (a message longer than the carrier holds): the
// wall time from start to exit, and the peak resident size; a run that succeeds is the failure.
int run_refused(const QStringList& args) {
    QProcess process; // its refusal text is read and dropped
    QElapsedTimer timer;
    timer.start();
    process.start(args[1], args.mid(2));
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() == 0)
        return failed(args.mid(1).join(u' ') + QStringLiteral(" was not refused"));
    const double seconds = seconds_of(timer);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%.9f %ld\n", seconds, long(usage.ru_maxrss));
    return 0;
}

struct Command {
    const char16_t* name;
    int arg_count;
    int (*run)(const QStringList&);
};

const Command COMMANDS[] = {
    {u"rest", 0, [](const QStringList&) { return report_child_figures(0); }},
    {u"encode", 3, encode},
    {u"decode", 2, decode},
    {u"capacity", 1, capacity},
    {u"qt-load-save", 3, qt_load_save},
    {u"qt-save", 3, qt_save},
    {u"qt-load", 1, qt_load},
    {u"read-write", 2, read_write},
    {u"read", 1, read_only},
};

// Commands whose argument count varies.
const Command VARIADIC[] = {
    {u"run", 1, run_program},
    {u"run-refused", 1, run_refused},
};

} // namespace

int run_child_command(const QStringList& args) {
    for (const Command& command : COMMANDS) {
        if (!args.isEmpty() && args[0] == QStringView(command.name) && args.size() == command.arg_count + 1)
            return command.run(args);
    }
    for (const Command& command : VARIADIC) {
        if (!args.isEmpty() && args[0] == QStringView(command.name) && args.size() >= command.arg_count + 1)
            return command.run(args);
    }
    return failed(QStringLiteral("unknown child command: ") + args.join(u' '));
}
