// The start as a user feels it: the real program started as a new process
// on an empty data folder, timed from just before it is executed until its
// log-in dialog is painted, then logged in as the built-in account and timed
// until the main window is painted with the book. The first start makes the
// user's own book, the second finds it; on a server book (the server variant,
// the book made on the benchmark's PostgreSQL server and named on the command
// line, its login in the machine settings) both open that book. The bare
// counterpart (BareStart.cpp: a Qt Widgets program that opens the same book,
// reads its users, shows a dialog and window of the same size and make-up with
// the same fonts and platform plugin, and checks the password with the same
// Argon2id check) is run the same way in the same iteration, between the two
// starts, so the ratio comes from one run. Both report the hash check apart
// (password-check to password-checked): the log-in's figure less the check's
// is the rest that the check does not explain, *_rest_x its ratio to the
// bare rest. Off screen always; on an X display too when ZELVO_BENCH_DISPLAY
// names one (an Xvfb, say ":74"). ZELVO_BENCH_PROGRAM names another build of
// the program to weigh (an earlier one, say).
//
// The program reports its moments through the descriptor ZELVO_START_MARKS
// names, read from the clock every process of the machine shares.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "BenchSession.h"

extern char** environ;

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    bool ok = false;
    std::string error;
    // Milliseconds from just before the program was executed.
    std::map<std::string, double> at;
    double exited = 0;
};

// Runs `program` with the environment changed by `set` and waits for its
// end (or kills it after a minute); the marks it wrote, in milliseconds.
Run runMarked(const std::string& program, const std::string& argument, const std::map<std::string, std::string>& set,
              const std::string& log)
{
    Run run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.error = "pipe";
        return run;
    }
    // Only the write end reaches the program, under a number of its own.
    const int childFd = fcntl(fds[1], F_DUPFD, 10);
    close(fds[1]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!set.count(name) && name != "ZELVO_START_MARKS") env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    env.push_back("ZELVO_START_MARKS=" + std::to_string(childFd));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string arg = argument;
    char* argv[] = {path.data(), arg.empty() ? nullptr : arg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(childFd);
    if (spawned != 0) {
        close(fds[0]);
        run.error = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        return run;
    }

    std::string text;
    char buffer[512];
    bool killed = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const long long left = 60000 - (monotonicNs() - start) / 1000000;
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended
        text.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = double(monotonicNs() - start) / 1e6;

    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        run.at[line.substr(0, space)] = double(std::atoll(line.c_str() + space + 1) - start) / 1e6;
    }
    if (killed) run.error = program + " did not end within a minute (see " + log + ")";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.error = program + " failed (see " + log + ")";
    else if (!run.at.count("login-shown") || !run.at.count("main-painted"))
        run.error = program + " showed no log-in or no window (see " + log + ")";
    else if (!run.at.count("password-check") || !run.at.count("password-checked"))
        run.error = program + " checked no password hash (see " + log + ")";
    run.ok = run.error.empty();
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The own book the first start made under the data folder.
std::string ownBookAddress(const QString& dataFolder)
{
    QDirIterator it(dataFolder, {QStringLiteral("Zelvo12Data.zelvo")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? "LITE:" + it.next().toStdString() : std::string();
}

void BM_StartAsFelt(benchmark::State& state, const char* platform, bool server)
{
    std::map<std::string, std::string> screen{{"QT_QPA_PLATFORM", platform}};
    if (std::string(platform) == "xcb") {
        const char* display = std::getenv("ZELVO_BENCH_DISPLAY");
        if (!display || !*display) {
            state.SkipWithError("no X display: set ZELVO_BENCH_DISPLAY (an Xvfb, say :74)");
            return;
        }
        screen["DISPLAY"] = display;
    }
    std::unique_ptr<BenchBookStore> serverBook;
    if (server) {
        serverBook = std::make_unique<BenchBookStore>(true, QStringLiteral("start"));
        if (!serverBook->error.isEmpty()) {
            state.SkipWithError(serverBook->error.toUtf8().constData());
            return;
        }
    }
    const char* other = std::getenv("ZELVO_BENCH_PROGRAM");
    const std::string program = other && *other ? other : ZELVO_PROGRAM;
    // Each figure by itself, the median over the iterations.
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        QTemporaryDir home;
        const std::string root = home.path().toStdString();
        std::map<std::string, std::string> env = screen;
        env["HOME"] = root;
        env["XDG_DATA_HOME"] = root + "/data";
        env["XDG_CONFIG_HOME"] = root + "/config";
        env["ZELVO_MACHINE_CONFIG"] = root + "/machine";
        const std::string log = root + "/output.txt";
        std::string address;
        if (serverBook) {
            // The shared book's login, its password from libpq's file.
            QDir().mkpath(home.filePath(QStringLiteral("machine")));
            QFile settings(home.filePath(QStringLiteral("machine/registry.ini")));
            if (!settings.open(QIODevice::WriteOnly)) {
                state.SkipWithError("the machine settings cannot be written");
                return;
            }
            settings.write(QStringLiteral("[SOFTWARE\\Brightloom\\Zelvo\\12\\Database]\nLogin=%1\nPassword=\n")
                               .arg(qEnvironmentVariable("ZELVO_TEST_PG_USER"))
                               .toUtf8());
            settings.close();
            address = serverBook->address.toStdString();
        }

        // Back to back: the first start, the bare program on the book it
        // made (or the server book), the second start.
        const Run first = runMarked(program, address, env, log);
        const std::string bareBook = serverBook ? address : ownBookAddress(home.filePath(QStringLiteral("data")));
        const Run bare = runMarked(ZELVO_BARE_START, bareBook, env, log);
        const Run second = runMarked(program, address, env, log);
        for (const Run* r : {&first, &bare, &second})
            if (!r->ok) {
                state.SkipWithError(r->error.c_str());
                home.setAutoRemove(false);
                return;
            }
        const auto dialog = [](const Run& r) { return r.at.at("login-shown"); };
        const auto window = [](const Run& r) { return r.at.at("main-painted") - r.at.at("login-shown"); };
        const auto hash = [](const Run& r) { return r.at.at("password-checked") - r.at.at("password-check"); };
        for (const auto& [name, r] : {std::pair<std::string, const Run*>{"bare", &bare}, {"first", &first},
                                      {"second", &second}}) {
            figures[name + "_pre_main_ms"].push_back(r->at.at("main"));
            figures[name + "_dialog_ms"].push_back(dialog(*r));
            figures[name + "_main_ms"].push_back(window(*r));
            figures[name + "_hash_ms"].push_back(hash(*r));
            figures[name + "_rest_ms"].push_back(window(*r) - hash(*r));
            if (r == &bare) continue;
            figures[name + "_dialog_x"].push_back(dialog(*r) / dialog(bare));
            figures[name + "_main_x"].push_back(window(*r) / window(bare));
            figures[name + "_hash_share"].push_back(hash(*r) / window(*r));
            figures[name + "_rest_x"].push_back((window(*r) - hash(*r)) / (window(bare) - hash(bare)));
        }
        state.SetIterationTime(first.at.at("login-shown") / 1e3);
    }
    for (const auto& [name, values] : figures) {
        state.counters[name] = median(values);
        // The ratio the log-in is held to, with its spread over the runs.
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_rest_x") == 0) {
            state.counters[name + "_min"] = *std::min_element(values.begin(), values.end());
            state.counters[name + "_max"] = *std::max_element(values.begin(), values.end());
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartAsFelt, offscreen, "offscreen", false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK_CAPTURE(BM_StartAsFelt, offscreen_server, "offscreen", true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_StartAsFelt, xcb, "xcb", false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
