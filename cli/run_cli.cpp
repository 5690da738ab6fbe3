#include "run_cli.h"

#include "app_info.h"
#include "file_io.h"
#include "progress_bar.h"
#include "stego_engine.h"
#include "utf8.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage:\n"
                     "  quenvale-cli method FILE\n"
                     "  quenvale-cli capacity FILE\n"
                     "  quenvale-cli encode CARRIER OUTPUT [-m TEXT | -f MESSAGE_FILE]\n"
                     "  quenvale-cli decode STEG_FILE\n"
                     "  quenvale-cli --help | --version\n"
                     "\n"
                     "Hides a text message in a file, or extracts it again.\n"
                     "encode reads the message from standard input unless -m or -f gives it;\n"
                     "the message is taken byte for byte and must be valid UTF-8.\n";

void write_out(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void write_err(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int usage_error(const QByteArray& reason) {
    write_err("quenvale-cli: " + reason + "\nTry 'quenvale-cli --help'.\n");
    return EXIT_USAGE;
}

QString path_arg(const char* arg) {
    return QString::fromLocal8Bit(arg);
}

std::optional<QByteArray> read_stdin() {
    QByteArray bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(got));
    if (std::ferror(stdin))
        return std::nullopt;
    return bytes;
}

// Reports progress on standard error, but only when a person is watching it.
ProgressCallback progress_for_terminal(std::unique_ptr<ProgressBar>* bar) {
    if (!isatty(STDERR_FILENO))
        return {};
    *bar = std::make_unique<ProgressBar>(stderr);
    ProgressBar* shown = bar->get();
    return [shown](int percent) { shown->show(percent); };
}

int report(const StegoResult& result, const QByteArray& success_output) {
    if (!result.ok) {
        write_err(result.text.toUtf8() + '\n');
        return EXIT_FAILED;
    }
    write_out(success_output);
    return EXIT_SUCCESS;
}

int run_encode(int argc, char** argv) {
    if (argc != 4 && argc != 6)
        return usage_error("encode needs CARRIER OUTPUT and at most one of -m TEXT or -f MESSAGE_FILE.");
    QByteArray message;
    if (argc == 6) {
        const QByteArray option = argv[4];
        if (option == "-m") {
            message = argv[5];
        } else if (option == "-f") {
            if (quenvale::Status status = quenvale::read_whole_file(path_arg(argv[5]), &message); !status.ok())
                return usage_error(status.error().toUtf8());
        } else {
            return usage_error("unknown option '" + option + "' for encode.");
        }
    } else {
        std::optional<QByteArray> input = read_stdin();
        if (!input)
            return usage_error("cannot read the message from standard input.");
        message = *input;
    }
    if (!quenvale::is_valid_utf8(message))
        return usage_error("the message is not valid UTF-8.");
    std::unique_ptr<ProgressBar> bar;
    const StegoResult result = StegoEngine::encode(path_arg(argv[2]), quenvale::decode_utf8(message), path_arg(argv[3]),
                                                   progress_for_terminal(&bar));
    bar.reset();
    return report(result, result.text.toLocal8Bit() + '\n');
}

int run_decode(int argc, char** argv) {
    if (argc != 3)
        return usage_error("decode needs exactly one STEG_FILE.");
    std::unique_ptr<ProgressBar> bar;
    const StegoResult result = StegoEngine::decode(path_arg(argv[2]), progress_for_terminal(&bar));
    bar.reset();
    return report(result, result.text.toUtf8());
}

} // namespace

int run_cli(int argc, char** argv) {
    if (argc < 2)
        return usage_error("a command is missing.");
    const QByteArray command = argv[1];
    if (command == "--help" || command == "-h") {
        write_out(USAGE);
        return EXIT_SUCCESS;
    }
    if (command == "--version") {
        write_out("quenvale-cli " + APP_VERSION.toUtf8() + '\n');
        return EXIT_SUCCESS;
    }
    if (command == "method" || command == "capacity") {
        if (argc != 3)
            return usage_error(command + " needs exactly one FILE.");
        const QString path = path_arg(argv[2]);
        const QString text = command == "method" ? StegoEngine::detect_method(path) : StegoEngine::capacity_info(path);
        write_out(text.toUtf8() + '\n');
        return EXIT_SUCCESS;
    }
    if (command == "encode")
        return run_encode(argc, argv);
    if (command == "decode")
        return run_decode(argc, argv);
    return usage_error("unknown command '" + command + "'.");
}
