// The recording stand-in for every tool the driver starts.
//
// One binary plays every role; the role is the last component of argv[0].
// It records its command line, writes the files that command line names as
// outputs, and can be told to fail, die of a signal or hang, so that the
// driver's handling of each case can be tested without a real tool chain.
//
//   WYC_STANDIN_LOG      file to which one line per run is appended
//   WYC_STANDIN_FAIL     SELECTOR=CODE,...    exit CODE after writing outputs
//   WYC_STANDIN_SIGNAL   SELECTOR=SIGNO,...   die of SIGNO after writing outputs
//   WYC_STANDIN_SLEEP    SELECTOR=SECONDS,... sleep after logging
//   WYC_STANDIN_HANG     SELECTOR=SECONDS,... sleep after writing outputs, a
//                        tool caught half-way; "<role>: hanging" is logged
//                        first, so that a test knows the outputs are there
//   WYC_STANDIN_ERRTEXT  text that nuvc, nuvcpp and spec_binder put in their
//                        "-r" error file (otherwise it is left empty)
//   WYC_STANDIN_READONLY SELECTOR=1,...       fail to write every output as
//                        if its directory were unwritable (even for root)
//   WYC_STANDIN_FSIZE    SELECTOR=BYTES,...   write outputs under a file-size
//                        limit of BYTES, as on a full disk: a longer output
//                        is cut there and the tool fails
//   WYC_STANDIN_FDLOG    file to which each run appends its role and the
//                        descriptors open in it, to show what the driver
//                        let leak into its tools
//
// A SELECTOR is a role, or role:text, which matches only when some argument
// contains text.
//
// Run as itself with the one argument --roles, it lists its roles, one a
// line: where a test installation puts it, its environment key and its tool
// letter ("bin/as AS a"), so that the installations are made from this list.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "die.h"

namespace {

// What a role writes, read from its command line.
enum class writes {
    producer,      // the second positional word, "-r" and "-s" files
    preprocessor,  // the second positional word, "-r" files
    printer,       // the second positional word
    installer,     // every positional word after the first
    spec_linker,   // "-r" files and the first positional word
    compiler,      // the last positional word
    nothing,       // the error post-processor: it shows its file instead
    dash_o,        // the word after each "-o"
    system_cc,     // as dash_o, and with -E its record on standard output too
};

struct role_row {
    std::string_view name;
    // Where a test installation puts it: the tree's tools where the driver
    // looks by default, the others in bin, named by the key or letter.
    std::string_view dir;
    std::string_view key;  // the environment key that names its program
    char letter;           // its tool letter in -E and -W
    writes rule;
    bool passes_input_on;  // its outputs carry its input on, so content flows
};

// clang-format off
constexpr role_row roles[] = {
    {"nuvc", "lin_i386/bin", "NUVC", 'c', writes::producer, false},
    {"nuvcpp", "lin_i386/bin", "NUVCPP", 'p', writes::preprocessor, false},
    {"nld", "lin_i386/bin", "NLD", 'L', writes::dash_o, true},
    {"xlat386", "lin_i386/bin", "XLAT", 't', writes::installer, true},
    {"nview", "lin_i386/bin", "NVIEW", 'd', writes::printer, true},
    {"spec_binder", "lin_i386/bin", "SPEC_LINK", 'S', writes::spec_linker, false},
    {"zel_o", "lin_i386/bin", "ZEL", 'e', writes::nothing, false},
    {"as", "bin", "AS", 'a', writes::dash_o, true},
    {"ld", "bin", "LD", 'l', writes::dash_o, false},
    {"cc", "bin", "CC", 'C', writes::system_cc, false},
    {"nnc", "bin", "NNC", 'T', writes::compiler, true},
    {"pl_nuv", "bin", "PL_NUV", 'P', writes::compiler, true},
};
// clang-format on

// A name that is no role of the table writes what "-o" names.
constexpr role_row unknown_role = {"", "", "", 0, writes::dash_o, false};

struct output {
    std::string path;
    bool error_file;  // a "-r" file: empty unless WYC_STANDIN_ERRTEXT is set
};

std::string_view role;
const role_row* row = &unknown_role;
std::vector<std::string_view> args;  // argv[1..]
int log_fd = -1;
std::string terminated_line;  // prepared in advance: the SIGTERM handler only writes

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

[[noreturn]] void die(const std::string& message) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;  // a message to a file is not cut short
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string line = std::string(role) + ": " + message + "\n";
    write_all(2, line);
    _exit(1);
}

bool positional(size_t i) { return !args[i].starts_with("-") && !(i > 0 && args[i - 1] == "-o"); }

std::vector<std::string_view> positionals() {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < args.size(); i++)
        if (positional(i)) words.push_back(args[i]);
    return words;
}

// Does SELECTOR (a role, or role:text) pick this run?
bool selected(std::string_view selector) {
    size_t colon = selector.find(':');
    if (selector.substr(0, colon) != role) return false;
    if (colon == std::string_view::npos) return true;
    std::string_view text = selector.substr(colon + 1);
    for (std::string_view a : args)
        if (a.find(text) != std::string_view::npos) return true;
    return false;
}

// The VALUE of the first entry of the fault list in variable VAR that picks
// this run, or null.
const char* fault(const char* var) {
    static std::string value;
    const char* list = std::getenv(var);
    if (list == nullptr) return nullptr;
    std::string_view rest = list;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        size_t eq = entry.rfind('=');
        if (eq != std::string_view::npos && selected(entry.substr(0, eq))) {
            value = entry.substr(eq + 1);
            return value.c_str();
        }
    }
    return nullptr;
}

// VALUE as a number in [low, high]: an exit code beyond 255 would wrap to
// success, so a bad value stops the run instead of being taken in part.
int number(const char* text, const char* var, long low, long high) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < low || n > high)
        die(std::string("bad value \"") + text + "\" in " + var);
    return static_cast<int>(n);
}

void record(char** argv) {
    const char* path = std::getenv("WYC_STANDIN_LOG");
    if (path == nullptr || *path == '\0') return;
    log_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log_fd < 0) die(std::string("cannot open log ") + path + ": " + std::strerror(errno));
    std::string line = argv[0];
    for (std::string_view a : args) line.append(" ").append(a);
    line += '\n';
    // One write to an O_APPEND descriptor: lines of concurrent runs never mix.
    if (!write_all(log_fd, line)) die(std::string("cannot write log ") + path);
}

extern "C" void on_term(int) {
    if (log_fd >= 0) (void)!write(log_fd, terminated_line.data(), terminated_line.size());
    _exit(143);
}

double seconds_of(const char* value, const char* var) {
    char* end = nullptr;
    double seconds = std::strtod(value, &end);
    if (end == value || *end != '\0' || !(seconds >= 0 && seconds < 1e6))
        die(std::string("bad value \"") + value + "\" in " + var);
    return seconds;
}

// Armed before the run is logged, so that a test which waits for the log line
// and then sends SIGTERM always finds the handler in place.
void arm_sigterm() {
    terminated_line = std::string(role) + ": terminated\n";
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);  // a blocked mask survives exec
}

void snooze(double seconds) {
    auto whole = static_cast<time_t>(seconds);
    timespec left{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The files this role writes, read from its command line.
std::vector<output> outputs() {
    std::vector<output> out;
    std::vector<std::string_view> pos = positionals();
    auto add = [&](std::string_view p, bool err = false) { out.push_back({std::string(p), err}); };
    auto prefixed = [&](std::string_view prefix, bool err) {
        for (std::string_view a : args)
            if (a.size() > prefix.size() && a.starts_with(prefix)) add(a.substr(prefix.size()), err);
    };
    switch (row->rule) {
    case writes::producer:
    case writes::preprocessor:
    case writes::printer:
        if (pos.size() >= 2) add(pos[1]);
        if (row->rule != writes::printer) prefixed("-r", true);
        if (row->rule == writes::producer) prefixed("-s", false);
        break;
    case writes::installer:
        for (size_t i = 1; i < pos.size(); i++) add(pos[i]);
        break;
    case writes::spec_linker:
        prefixed("-r", true);
        if (!pos.empty()) add(pos[0]);
        break;
    case writes::compiler:
        if (!pos.empty()) add(pos.back());
        break;
    case writes::nothing: break;
    case writes::dash_o:
    case writes::system_cc:
        for (size_t i = 0; i + 1 < args.size(); i++)
            if (args[i] == "-o") add(args[i + 1]);
        break;
    }
    return out;
}

// The whole content of PATH when it is a readable regular file, else empty.
std::string slurp(std::string_view path) {
    std::string text;
    int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return text;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char chunk[8192];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

bool read_only = false;

void write_file(const output& o, std::string_view text) {
    if (read_only) die("cannot write " + o.path + ": " + std::strerror(EACCES));
    int fd = open(o.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("cannot write " + o.path + ": " + std::strerror(errno));
    bool ok = write_all(fd, text);
    if (close(fd) != 0 || !ok) die("cannot write " + o.path + ": " + std::strerror(errno));
}

void produce() {
    std::string content(role);
    for (std::string_view a : args) content.append(" ").append(a);
    content += '\n';

    if (row->rule == writes::nothing) {
        std::vector<std::string_view> pos = positionals();
        if (!pos.empty()) write_all(2, slurp(pos[0]));
        return;
    }
    if (row->rule == writes::system_cc)
        for (std::string_view a : args)
            if (a == "-E") write_all(1, content);

    std::vector<output> out = outputs();
    if (row->passes_input_on) {
        std::vector<std::string_view> pos = positionals();
        bool only_output = pos.size() == 1 && row->rule == writes::compiler;
        if (!pos.empty() && !only_output) content += slurp(pos.front());  // before any output is truncated
    }
    const char* errtext = std::getenv("WYC_STANDIN_ERRTEXT");
    for (const output& o : out)
        write_file(o, !o.error_file        ? std::string_view(content)
                      : errtext != nullptr ? std::string_view(errtext)
                                           : std::string_view{});
}

// The limit applies to this process alone; a write past it fails with
// EFBIG instead of raising SIGXFSZ. Only the soft limit is lowered, so that
// die() can lift it again for its message.
void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) die(std::string("cannot limit file size: ") + std::strerror(errno));
}

// The descriptors open here besides the one that reads the list, by number.
void record_descriptors() {
    const char* path = std::getenv("WYC_STANDIN_FDLOG");
    if (path == nullptr || *path == '\0') return;
    std::string line = std::string(role) + ":";
    for (int fd = 0; fd < 1024; fd++)
        if (fd != log_fd && fcntl(fd, F_GETFD) != -1) line += " " + std::to_string(fd);
    line += '\n';
    int out = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0 || !write_all(out, line)) die(std::string("cannot write ") + path);
    close(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return 2;
    std::string_view name = argv[0];
    size_t slash = name.rfind('/');
    role = slash == std::string_view::npos ? name : name.substr(slash + 1);
    args.assign(argv + 1, argv + argc);
    for (const role_row& r : roles)
        if (r.name == role) row = &r;
    if (role == "wyc-standin" && args.size() == 1 && args[0] == "--roles") {
        for (const role_row& r : roles)
            std::printf("%.*s/%.*s %.*s %c\n", static_cast<int>(r.dir.size()), r.dir.data(),
                        static_cast<int>(r.name.size()), r.name.data(), static_cast<int>(r.key.size()), r.key.data(),
                        r.letter);
        return 0;
    }

    const char* nap = fault("WYC_STANDIN_SLEEP");
    double seconds = nap != nullptr ? seconds_of(nap, "WYC_STANDIN_SLEEP") : 0;
    const char* hang = fault("WYC_STANDIN_HANG");
    double hang_seconds = hang != nullptr ? seconds_of(hang, "WYC_STANDIN_HANG") : 0;
    if (nap != nullptr || hang != nullptr) arm_sigterm();
    record_descriptors();
    record(argv);
    if (nap != nullptr) snooze(seconds);
    read_only = fault("WYC_STANDIN_READONLY") != nullptr;
    if (const char* bytes = fault("WYC_STANDIN_FSIZE"))
        limit_file_size(static_cast<rlim_t>(number(bytes, "WYC_STANDIN_FSIZE", 0, 1L << 30)));
    produce();
    if (hang != nullptr) {
        std::string line = std::string(role) + ": hanging\n";
        if (log_fd >= 0) write_all(log_fd, line);
        snooze(hang_seconds);
    }
    if (const char* signo = fault("WYC_STANDIN_SIGNAL"))
        die_of_signal(number(signo, "WYC_STANDIN_SIGNAL", 1, SIGRTMAX));
    if (const char* code = fault("WYC_STANDIN_FAIL")) return number(code, "WYC_STANDIN_FAIL", 0, 255);
    return 0;
}
