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
// bare rest. The log-in is timed from its answer: each run answers its
// dialog a second after painting it, as a person looks at a dialog
// before answering it (ZELVO_BENCH_PAUSE_MS sets another pause, 0 answers at
// once), so work the program begins with the dialog (the empty password's
// check ahead) is done by then as it is for a person, and the bare program
// waits as long. Off screen always; on an X display too when
// ZELVO_BENCH_DISPLAY names one (an Xvfb, say ":74"), and there also
// answered and watched from outside (the *_seen variants): Return sent to
// the dialog through the display, then the main window's pixels read every
// two milliseconds until they show the window as it settled, the hash's
// marks apart (*_seen_rest_x). ZELVO_BENCH_PIN puts the timed programs alone
// on that core (the starter, its watch and the server stay where they are).
// ZELVO_BENCH_PROGRAM names another build of the program to weigh (one that
// marks its answer).
//
// The program reports its moments through the descriptor ZELVO_START_MARKS
// names, read from the clock every process of the machine shares.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include "BenchSession.h"

extern char** environ;

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The screen as a person sees it, from outside the timed program: an X
// display's top-level windows of one process, a key sent to one of them as
// the window system delivers a key, and a look at a window's pixels.
class ScreenWatch {
public:
    explicit ScreenWatch(const std::string& display)
    {
        m_c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_c)) {
            m_error = "no X display " + display;
            return;
        }
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        // The key that answers a dialog with its default button.
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !m_return; ++k)
                for (int i = 0; i < map->keysyms_per_keycode; ++i)
                    if (syms[k * map->keysyms_per_keycode + i] == 0xff0d) m_return = xcb_keycode_t(first + k);
            free(map);
        }
        if (!m_return) m_error = "the display has no Return key";
    }
    ~ScreenWatch()
    {
        if (m_c) xcb_disconnect(m_c);
    }
    const std::string& error() const { return m_error; }

    struct Window {
        xcb_window_t id = 0;
        std::string title;
        int width = 0, height = 0;
    };
    // The process's top-level windows shown now.
    std::vector<Window> windowsOf(pid_t pid)
    {
        std::vector<Window> found;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (!viewable || property(w, m_pid, XCB_ATOM_CARDINAL).size() != 4) continue;
            const std::string owner = property(w, m_pid, XCB_ATOM_CARDINAL);
            if (*reinterpret_cast<const uint32_t*>(owner.data()) != uint32_t(pid)) continue;
            Window window{w, property(w, m_name, m_utf8)};
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
            if (!g) continue;
            window.width = g->width;
            window.height = g->height;
            free(g);
            found.push_back(window);
        }
        free(tree);
        return found;
    }
    // Return pressed and let go in the window.
    void pressReturn(xcb_window_t window)
    {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = m_return;
            key.time = XCB_CURRENT_TIME;
            key.root = m_root;
            key.event = window;
            key.child = XCB_NONE;
            key.same_screen = 1;
            xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
        }
        xcb_flush(m_c);
    }
    // A digest of the window's pixels as they are on the screen; none once
    // the window is gone.
    std::optional<uint64_t> look(const Window& window)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0, uint16_t(window.width),
                               uint16_t(window.height), ~0u),
            nullptr);
        if (!image) return std::nullopt;
        const uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        uint64_t digest = 1469598103934665603ULL;
        for (int i = 0; i + 8 <= length; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            digest = (digest ^ word) * 1099511628211ULL;
        }
        free(image);
        return digest;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, type, 0, 256), nullptr);
        std::string value;
        if (r) value.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        free(r);
        return value;
    }
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = 0, m_name = 0, m_utf8 = 0;
    xcb_keycode_t m_return = 0;
    std::string m_error;
};

// What the starter does from outside while a run goes: once the run marks
// its log-in dialog painted, a person's pause, then Return in the dialog
// (its OK is the default button); from then on a look at the main window's
// pixels every turn, each with its time.
struct OutsideDriver {
    ScreenWatch* screen = nullptr;
    int pauseMs = 0;
    struct Look {
        double at;
        uint64_t digest;
    };
    std::vector<Look> looks;
};

struct Run {
    bool ok = false;
    std::string error;
    // Milliseconds from just before the program was executed.
    std::map<std::string, double> at;
    // The processor time of the whole process and of the marking (window)
    // thread at each mark, in milliseconds.
    std::map<std::string, std::pair<double, double>> cpu;
    double exited = 0;
};

// Runs `program` with the environment changed by `set` and waits for its
// end (or kills it after a minute); the marks it wrote, in milliseconds.
Run runMarked(const std::string& program, const std::string& argument, const std::map<std::string, std::string>& set,
              const std::string& log, OutsideDriver* outside = nullptr)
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
    // The timed program alone on the core ZELVO_BENCH_PIN names (a loaded
    // machine's share of a core); the starter and its watch stay where
    // they are.
    cpu_set_t own;
    const char* pin = std::getenv("ZELVO_BENCH_PIN");
    const bool pinned = pin && *pin && sched_getaffinity(0, sizeof own, &own) == 0;
    if (pinned) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::atoi(pin), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const long long start = monotonicNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    if (pinned) sched_setaffinity(0, sizeof own, &own);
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
    // From outside: when Return is due, the main window watched.
    long long keyDue = -1;
    std::optional<ScreenWatch::Window> mainWindow;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const long long now = monotonicNs();
        const long long left = 60000 - (now - start) / 1000000;
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        int wait = int(left);
        if (outside) {
            if (keyDue < 0 && text.find("login-shown ") != std::string::npos)
                keyDue = now + outside->pauseMs * 1000000LL;
            // A key that came before the dialog took the focus is lost, as a
            // person's would be: while the dialog still shows three seconds after
            // Return, Return again, the log-in timed from that one.
            if (mainWindow && now >= keyDue + 3000000000LL) {
                bool dialogShown = false;
                for (const ScreenWatch::Window& w : outside->screen->windowsOf(pid))
                    if (w.title.rfind("登录", 0) == 0) dialogShown = true;
                if (dialogShown) {
                    mainWindow.reset();
                    outside->looks.clear();
                    keyDue = now;
                } else {
                    keyDue = std::numeric_limits<long long>::max() / 2;
                }
            }
            if (keyDue >= 0 && !mainWindow && now >= keyDue) {
                // The dialog is the window titled as the log-in; the main
                // window the largest of the others.
                const std::vector<ScreenWatch::Window> shown = outside->screen->windowsOf(pid);
                std::optional<ScreenWatch::Window> dialog;
                for (const ScreenWatch::Window& w : shown)
                    if (w.title.rfind("登录", 0) == 0) dialog = w;
                    else if (!mainWindow || w.width * w.height > mainWindow->width * mainWindow->height) mainWindow = w;
                if (dialog && mainWindow) {
                    run.at["key"] = double(monotonicNs() - start) / 1e6;
                    outside->screen->pressReturn(dialog->id);
                } else {
                    mainWindow.reset();
                }
            }
            if (mainWindow) {
                if (const std::optional<uint64_t> digest = outside->screen->look(*mainWindow))
                    outside->looks.push_back({double(monotonicNs() - start) / 1e6, *digest});
                // A look every two milliseconds or so: the watch takes a
                // core of its own, not the timed program's.
                wait = 2;
            } else if (keyDue >= 0) {
                wait = 1;
            }
        }
        const int ready = poll(&p, 1, wait);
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
        long long when = 0, process = 0, thread = 0;
        const int read = std::sscanf(line.c_str() + space + 1, "%lld %lld %lld", &when, &process, &thread);
        if (read < 1) continue;
        run.at[line.substr(0, space)] = double(when - start) / 1e6;
        if (read == 3) run.cpu[line.substr(0, space)] = {double(process) / 1e6, double(thread) / 1e6};
    }
    if (killed) run.error = program + " did not end within a minute (see " + log + ")";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.error = program + " failed (see " + log + ")";
    else if (!run.at.count("login-shown") || !run.at.count("main-painted"))
        run.error = program + " showed no log-in or no window (see " + log + ")";
    else if (!run.at.count("password-check") || !run.at.count("password-checked"))
        run.error = program + " checked no password hash (see " + log + ")";
    else if (!outside && !run.at.count("answered"))
        run.error = program + " never answered its log-in dialog (see " + log + ")";
    else if (outside && !run.at.count("key"))
        run.error = program + ": no log-in dialog and main window found on the display";
    else if (outside) {
        // The window as it settled (looks from 0.6 s to 1.4 s after the
        // run's own mark, before it closes: a blinking caret gives it two
        // faces), and the first look after Return that shows one of them.
        const double painted = run.at.at("main-painted");
        std::set<uint64_t> settled;
        for (const OutsideDriver::Look& l : outside->looks)
            if (l.at >= painted + 600 && l.at <= painted + 1400) settled.insert(l.digest);
        for (const OutsideDriver::Look& l : outside->looks)
            if (l.at >= run.at.at("key") && settled.count(l.digest)) {
                run.at["seen"] = l.at;
                break;
            }
        if (!run.at.count("seen")) run.error = program + ": the main window was never seen settled";
    }
    run.ok = run.error.empty();
    return run;
}

// A person's look at the log-in dialog before the answer: a second.
constexpr int kPersonsPauseMs = 1000;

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

void BM_StartAsFelt(benchmark::State& state, const char* platform, bool server, bool fromOutside = false)
{
    std::map<std::string, std::string> screen{{"QT_QPA_PLATFORM", platform}};
    std::unique_ptr<ScreenWatch> watch;
    if (std::string(platform) == "xcb") {
        const char* display = std::getenv("ZELVO_BENCH_DISPLAY");
        if (!display || !*display) {
            state.SkipWithError("no X display: set ZELVO_BENCH_DISPLAY (an Xvfb, say :74)");
            return;
        }
        screen["DISPLAY"] = display;
        if (fromOutside) {
            watch = std::make_unique<ScreenWatch>(display);
            if (!watch->error().empty()) {
                state.SkipWithError(watch->error().c_str());
                return;
            }
            screen["ZELVO_START_DRIVE"] = "outside";
        }
    }
    // A person looks at the log-in dialog before answering it: the runs
    // answer it that long after it is painted, the program's work begun
    // with the dialog (the empty password's check ahead) then done as it
    // would be for a person. ZELVO_BENCH_PAUSE_MS sets it (0 answers it in
    // the turn after its paint).
    const char* pauseSet = std::getenv("ZELVO_BENCH_PAUSE_MS");
    const int pauseMs = pauseSet && *pauseSet ? std::atoi(pauseSet) : kPersonsPauseMs;
    if (!fromOutside) screen["ZELVO_START_PAUSE_MS"] = std::to_string(pauseMs);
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
        OutsideDriver outside[3];
        for (OutsideDriver& o : outside) {
            o.screen = watch.get();
            o.pauseMs = pauseMs;
        }
        const auto driver = [&](int i) { return watch ? &outside[i] : nullptr; };
        const Run first = runMarked(program, address, env, log, driver(0));
        const std::string bareBook = serverBook ? address : ownBookAddress(home.filePath(QStringLiteral("data")));
        const Run bare = runMarked(ZELVO_BARE_START, bareBook, env, log, driver(1));
        const Run second = runMarked(program, address, env, log, driver(2));
        for (const Run* r : {&first, &bare, &second})
            if (!r->ok) {
                state.SkipWithError(r->error.c_str());
                home.setAutoRemove(false);
                return;
            }
        // The log-in begins with the answer: the dialog's own click after
        // the pause, or Return sent from outside.
        const auto dialog = [](const Run& r) { return r.at.at("login-shown"); };
        const auto answered = [&](const Run& r) { return r.at.at(watch ? "key" : "answered"); };
        const auto window = [&](const Run& r) { return r.at.at("main-painted") - answered(r); };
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
        // The processor time the log-in took, the hash apart: the whole
        // process's (every thread of it) and the window thread's. A busy
        // core stretches the times above; these are the runs' own (the
        // server's work for them apart).
        const auto cpuOf = [&](const Run& r, bool process) {
            const auto of = [&](const char* mark) {
                const std::pair<double, double>& c = r.cpu.at(mark);
                return process ? c.first : c.second;
            };
            return of("main-painted") - of("answered") -
                   (of("password-checked") - of("password-check"));
        };
        // (Not from outside: no mark tells the answer's moment there.)
        if (!watch && !first.cpu.empty() && !bare.cpu.empty() && !second.cpu.empty())
            for (const auto& [name, r] : {std::pair<std::string, const Run*>{"bare", &bare}, {"first", &first},
                                          {"second", &second}}) {
                figures[name + "_rest_cpu_ms"].push_back(cpuOf(*r, true));
                figures[name + "_rest_window_cpu_ms"].push_back(cpuOf(*r, false));
                if (r == &bare) continue;
                figures[name + "_rest_cpu_x"].push_back(cpuOf(*r, true) / cpuOf(bare, true));
                figures[name + "_rest_window_cpu_x"].push_back(cpuOf(*r, false) / cpuOf(bare, false));
            }
        if (watch) {
            // What the screen showed: Return to the first look at the window
            // as it settled, the hash apart; against the run's own mark.
            const auto seen = [&](const Run& r) { return r.at.at("seen") - answered(r) - hash(r); };
            for (const auto& [name, r] : {std::pair<std::string, const Run*>{"bare", &bare}, {"first", &first},
                                          {"second", &second}}) {
                figures[name + "_seen_rest_ms"].push_back(seen(*r));
                figures[name + "_seen_after_mark_ms"].push_back(r->at.at("seen") - r->at.at("main-painted"));
                if (r != &bare) figures[name + "_seen_rest_x"].push_back(seen(*r) / seen(bare));
            }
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
// The same on the X display, answered and watched from outside: Return sent
// to the dialog through the display, the window's pixels looked at until
// they show the window as it settled.
BENCHMARK_CAPTURE(BM_StartAsFelt, xcb_seen, "xcb", false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_StartAsFelt, xcb_seen_server, "xcb", true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
