// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_cli.h"

#include "app_info.h"
#include "cancel_on_signals.h"
#include "frame/utf8.h"
#include "parse_arguments.h"
#include "path_argument.h"
#include "progress_bar.h"
#include "read_message.h"
#include "standard_output.h"
#include "stego_engine.h"
#include "system_io.h"
#include "usage_text.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

using namespace quenvale;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int STDERR_FD = 2;

void write_err(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int usage_error(const QByteArray& reason) {
    write_err("quenvale-cli: " + reason + "\nTry 'quenvale-cli --help'.\n");
    return EXIT_USAGE;
}

int failure(const QString& reason) {
    write_err("quenvale-cli: " + reason.toLocal8Bit() + '\n');
    return EXIT_FAILED;
}

int print(const QByteArray& bytes) {
    const Status written = write_stdout(bytes);
    if (written.ok())
        return EXIT_SUCCESS;
    // A write to a full pipe is interrupted by a cancelling signal too; the signal is the reason.
    return stopped_by_signal() ? signal_exit_status() : failure(written.error());
}

// Reports progress on standard error, but only when a person is watching it.
ProgressCallback progress_for_terminal(std::unique_ptr<ProgressBar>* bar) {
    if (!is_terminal(STDERR_FD))
        return {};
    *bar = std::make_unique<ProgressBar>(stderr);
    ProgressBar* shown = bar->get();
    return [shown](int percent) { shown->show(percent); };
}

int report(const StegoResult& result, const QByteArray& success_output) {
    if (stopped_by_signal())
        return signal_exit_status();
    if (!result.ok)
        return failure(result.text);
    return print(success_output);
}

int run_help(const QByteArray& command) {
    if (command.isEmpty())
        return print(usage_text());
    const std::optional<QByteArray> text = usage_text(command);
    if (!text)
        return usage_error("unknown command '" + command + "'.");
    return print(*text);
}

int refuse_message(const QByteArray& command) {
    return usage_error(command + " takes no message: -m and -f belong to encode.");
}

int run_look_up(const Invocation& invocation) {
    const QByteArray& command = invocation.positional.first();
    if (invocation.positional.size() != 2)
        return usage_error(command + " needs exactly one FILE.");
    if (!invocation.messages.isEmpty() || !invocation.message_files.isEmpty())
        return refuse_message(command);
    QString path;
    if (const Status named = path_argument(invocation.positional[1], &path); !named.ok())
        return failure(named.error());
    const QString text = command == "method" ? StegoEngine::detect_method(path) : StegoEngine::capacity_info(path);
    if (stopped_by_signal())
        return signal_exit_status();
    return print(text.toUtf8() + '\n');
}

int run_encode(const Invocation& invocation) {
    if (invocation.positional.size() != 3 || invocation.messages.size() + invocation.message_files.size() > 1)
        return usage_error("encode needs CARRIER OUTPUT and at most one of -m TEXT or -f MESSAGE_FILE.");
    // Every file name is checked before anything is read or written.
    QString carrier;
    QString output;
    QString message_path;
    Status named = path_argument(invocation.positional[1], &carrier);
    if (named.ok())
        named = path_argument(invocation.positional[2], &output);
    if (named.ok() && !invocation.message_files.isEmpty())
        named = path_argument(invocation.message_files.first(), &message_path);
    if (!named.ok())
        return failure(named.error());
    QByteArray message = invocation.messages.value(0);
    if (invocation.messages.isEmpty()) {
        // The message is read only as far as the carrier can take it: a wrong file, or one
        // without end, is refused at once and in little memory, with the engine's own limit.
        StegoEngine::MessageRoom room;
        if (const StegoResult opened = StegoEngine::message_room(carrier, &room); !opened.ok)
            return stopped_by_signal() ? signal_exit_status() : failure(opened.text);
        MessageLimit limit;
        if (room.most_bytes < MESSAGE_LIMIT)
            limit = {room.most_bytes, room.too_large};
        const Status read = invocation.message_files.isEmpty()
                                ? read_message_stdin(limit, &message)
                                : read_message_file(invocation.message_files.first(), message_path, limit, &message);
        if (stopped_by_signal())
            return signal_exit_status();
        if (!read.ok())
            return failure(read.error());
    }
    if (!is_valid_utf8(message))
        return usage_error("the message is not valid UTF-8.");
    // The bytes are let go once decoded: a large message is not held twice over.
    const QString text = decode_utf8(std::exchange(message, QByteArray()));
    std::unique_ptr<ProgressBar> bar;
    const StegoResult result =
        StegoEngine::encode(carrier, text, output, progress_for_terminal(&bar), signal_cancel_flag());
    bar.reset();
    return report(result, QFile::encodeName(result.text) + '\n');
}

int run_decode(const Invocation& invocation) {
    if (invocation.positional.size() != 2)
        return usage_error("decode needs exactly one STEG_FILE.");
    if (!invocation.messages.isEmpty() || !invocation.message_files.isEmpty())
        return refuse_message("decode");
    QString steg_file;
    if (const Status named = path_argument(invocation.positional[1], &steg_file); !named.ok())
        return failure(named.error());
    std::unique_ptr<ProgressBar> bar;
    const StegoResult result = StegoEngine::decode(steg_file, progress_for_terminal(&bar), signal_cancel_flag());
    bar.reset();
    return report(result, result.text.toUtf8());
}

int run_command(int argc, char** argv) {
    const Invocation invocation = parse_arguments(argc, argv);
    if (!invocation.usage_error.isEmpty())
        return usage_error(invocation.usage_error);
    const QByteArray command = invocation.positional.value(0);
    if (invocation.help)
        return run_help(command);
    if (command == "help") {
        if (invocation.positional.size() > 2)
            return usage_error("help takes at most one COMMAND.");
        return run_help(invocation.positional.value(1));
    }
    if (invocation.version)
        return print("quenvale-cli " + APP_VERSION.toUtf8() + '\n');
    if (invocation.positional.isEmpty())
        return usage_error("a command is missing.");
    if (command == "method" || command == "capacity")
        return run_look_up(invocation);
    if (command == "encode")
        return run_encode(invocation);
    if (command == "decode")
        return run_decode(invocation);
    return usage_error("unknown command '" + command + "'.");
}

} // namespace

int run_cli(int argc, char** argv) {
    cancel_on_signals();
    const int status = run_command(argc, argv);
    if (const Status closed = close_stdout(); !closed.ok() && status == EXIT_SUCCESS)
        return failure(closed.error());
    return status;
}
