// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure_child.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "quenvale-bench: %s\n", what.c_str());
    std::exit(2);
}

} // namespace

ChildRun run_child(const QString& program, const QStringList& args) {
    std::vector<std::string> owned = {QFile::encodeName(program).toStdString(), "--child"};
    for (const QString& arg : args)
        owned.push_back(QFile::encodeName(arg).toStdString());
    std::vector<char*> argv;
    for (std::string& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        fail("cannot create a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        fail("cannot start " + owned[0]);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    std::string reply;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        reply.append(buffer, static_cast<size_t>(got));
    close(out[0]);

    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        fail("lost a child process");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("child failed: " + args.join(u' ').toStdString() + "\n" + reply);
    ChildRun run;
    long peak_kilobytes = 0;
    if (std::sscanf(reply.c_str(), "%lf %ld", &run.seconds, &peak_kilobytes) != 2 || peak_kilobytes < 0)
        fail("child gave no figures: " + reply);
    run.peak_bytes = qint64(peak_kilobytes) * 1024;
    return run;
}

ChildRun median_of(std::vector<ChildRun> runs) {
    const size_t middle = runs.size() / 2;
    std::nth_element(runs.begin(), runs.begin() + middle, runs.end(),
                     [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    ChildRun median;
    median.seconds = runs[middle].seconds;
    std::nth_element(runs.begin(), runs.begin() + middle, runs.end(),
                     [](const ChildRun& a, const ChildRun& b) { return a.peak_bytes < b.peak_bytes; });
    median.peak_bytes = runs[middle].peak_bytes;
    return median;
}

ChildRun median_child_run(const QString& program, const QStringList& args, int times) {
    std::fprintf(stderr, "  %s\n", qPrintable(args.join(u' ')));
    std::vector<ChildRun> all;
    for (int i = 0; i < times; ++i)
        all.push_back(run_child(program, args));
    return median_of(all);
}
