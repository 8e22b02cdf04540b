// The driver's own archive format: a magic line, member entries (copies in
// chunks of at most 5000 bytes, or links to files that stay where they are),
// an end line, and the option words recorded with the members.
#include "builtin/archive.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "driver/input.h"
#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "options/options.h"
#include "settings/flags.h"
#include "tools/execute.h"
#include "tools/stages.h"

int archive_full = 1;
int archive_links = 1;
int archive_names = 1;
int archive_options = 1;

namespace {

constexpr std::string_view magic_line = "!NUV\n";
constexpr std::string_view end_line = "-\n";
constexpr std::size_t chunk_size = 5000;

// Header lines are meant to be short, but a link path or an option word may
// legitimately run past the 4999 characters of a line buffer; anything past
// this bound is refused rather than held in memory.
constexpr std::size_t first_line_limit = 4999;
constexpr std::size_t line_limit = std::size_t{1} << 20;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// ---- archiver options ----------------------------------------------------

struct archiver_option {
    std::string_view word;
    std::string_view short_form;
    int* setting;
    int value;
    int* also;  // a second setting given the same value, or null
};

// clang-format off
constexpr archiver_option archiver_options[] = {
    {"-copy",       "-c",  &archive_links,   0, &link_specs},
    {"-full",       "-f",  &archive_full,    1, nullptr},
    {"-link",       "-l",  &archive_links,   1, &link_specs},
    {"-names",      "-n",  &archive_names,   1, nullptr},
    {"-no_names",   "-nn", &archive_names,   0, nullptr},
    {"-no_options", "-no", &archive_options, 0, nullptr},
    {"-options",    "-o",  &archive_options, 1, nullptr},
    {"-short",      "-s",  &archive_full,    0, nullptr},
};
// clang-format on

void apply_archiver_option(const char* word) {
    for (const archiver_option& opt : archiver_options) {
        if (word != opt.word && word != opt.short_form) continue;
        *opt.setting = opt.value;
        if (opt.also) *opt.also = opt.value;
        return;
    }
    error(WARNING, "Unknown archiver option, %s", word);
}

// ---- building --------------------------------------------------------------

void put(std::FILE* f, std::string_view s) { std::fwrite(s.data(), 1, s.size(), f); }

// The NAME of a copy entry: the base name, or "*" and its suffix.
std::string member_name(const char* path) {
    std::string_view base = find_basename(path);
    if (archive_names) return std::string(base);
    std::size_t dot = base.rfind('.');
    std::string name = "*";
    if (dot != std::string_view::npos) name += base.substr(dot);
    return name;
}

// A name the splitter would read back as something else.
bool unrecordable(std::string_view name) {
    return name.empty() || name == "+" || name.find('\n') != std::string_view::npos;
}

int archive_link(std::FILE* out, const char* archive, const char* path) {
    if (verbose) comment(1, "... archive file %s (link)\n", path);
    const char* recorded = archive_full ? find_fullname(path) : path;
    if (unrecordable(recorded)) {
        error(SERIOUS, "Can't record the name of %s in archive %s", path, archive);
        return 1;
    }
    std::fprintf(out, "> %ld %s\n", static_cast<long>(file_time(path)), recorded);
    return 0;
}

int archive_copy(std::FILE* out, const char* archive, const char* path) {
    std::string name = member_name(path);
    if (unrecordable(name)) {
        error(SERIOUS, "Can't record the name of %s in archive %s", path, archive);
        return 1;
    }
    if (verbose) comment(1, "... archive file %s\n", path);
    file_ptr in{open_input(path)};
    if (!in) {
        error(SERIOUS, "Can't open %s for archiving", path);
        return 1;
    }
    std::array<char, chunk_size> block;
    std::size_t n = std::fread(block.data(), 1, block.size(), in.get());
    std::fprintf(out, "+ %ld %s\n", static_cast<long>(n), name.c_str());
    while (n > 0) {
        if (std::fwrite(block.data(), 1, n, out) != n) {
            error(SERIOUS, "Write error in archive %s", archive);
            return 1;
        }
        n = std::fread(block.data(), 1, block.size(), in.get());
        if (n > 0) std::fprintf(out, "+ %ld +\n", static_cast<long>(n));
    }
    // A member that cannot be read (a directory, an I/O error) would
    // otherwise be recorded as empty or cut short, and the build succeed.
    if (std::ferror(in.get())) {
        error(SERIOUS, "Can't read %s for archiving", path);
        return 1;
    }
    return 0;
}

void archive_option(std::FILE* out, const char* word) {
    if (!archive_options) return;
    if (verbose) comment(1, "... archive option %s\n", word);
    std::fprintf(out, "%s\n", word);
}

// ---- splitting -------------------------------------------------------------

enum split_error {
    NO_ERROR,
    CANT_OPEN,
    NOT_ARCHIVE,
    PREMATURE_END,
    BAD_LENGTH,
    BAD_CONTINUATION,
    BAD_LINK,
    BAD_DESCRIPTION,
    BAD_NAME,
    LINE_TOO_LONG,
    READ_ERROR,
};

// Each message is completed by the archive's path.
constexpr const char* split_messages[] = {
    "",
    "Can't open input archive, ",
    "Illegal input archive, ",
    "Premature end of archive ",
    "Illegal file length specifier in archive ",
    "Illegal file continuation in archive ",
    "Illegal link information in archive ",
    "Illegal file description in archive ",
    "Illegal member name in archive ",
    "Line too long in archive ",
    "Read error in archive ",
};

// Where a split has got to.
struct split_state {
    const char* archive;
    int type;  // NUV_ARCHIVE, or the type of the file whose members these are
    file_id archive_id;
    bool archive_known = false;  // archive_id is valid
    filename* members = nullptr;
    filename* last = nullptr;     // the member appended last
    filename* copying = nullptr;  // the copy member a continuation extends
    list* options = nullptr;
    // Members written to a temporary stand-in, with the record of the name
    // each takes once the archive is closed.
    std::vector<std::pair<filename*, filename*>> standins;
};

enum line_status { LINE_OK, LINE_END, LINE_LONG };

// One line, its newline included (a last line may lack it).
line_status read_line(std::FILE* in, std::string& line, std::size_t limit) {
    line.clear();
    for (int c; (c = std::getc(in)) != EOF;) {
        if (line.size() == limit) return LINE_LONG;
        line.push_back(static_cast<char>(c));
        if (c == '\n') return LINE_OK;
    }
    return line.empty() ? LINE_END : LINE_OK;
}

std::string_view chop_newline(std::string_view s) {
    if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    return s;
}

// Splits "DIGITS rest" into the number and the rest; false for anything but
// decimal digits before the first blank, or a number too big for a long.
bool split_number(std::string_view body, long& value, std::string_view& rest) {
    std::size_t blank = body.find(' ');
    if (blank == 0 || blank == std::string_view::npos) return false;
    std::string_view digits = body.substr(0, blank);
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return false;
    rest = body.substr(blank + 1);
    return true;
}

// A member is only ever written inside the temporary or work directory:
// any directory part of its name is dropped, and names that do not denote
// a file of their own there are refused.
bool safe_member_name(std::string_view& name) {
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

const char* pool_copy(std::string_view s) { return string_copy(std::string(s).c_str()); }

bool is_the_archive(const split_state& st, const char* path) {
    if (std::strcmp(path, st.archive) == 0) return true;
    file_id id;
    return st.archive_known && identify(path, id) && id == st.archive_id;
}

// A member never overwrites a named input, nor another unit's file: an
// earlier member of the same name, or one of another archive.
filename* claim(filename* rec) { return own_name(rec, "extracted file", nullptr); }

// The record a copy entry's NAME stands for.
filename* member_record(std::string_view name) {
    if (name == "*") return make_filename(nullptr, INDEP_CAPSULE, where(INDEP_CAPSULE));
    filename* named = find_filename(pool_copy(name), UNKNOWN_TYPE);
    int type = named->type;
    if (name.substr(0, 2) == "*.") return make_filename(nullptr, type, where(type));
    return make_filename(named, type, where(type));
}

void add_member(split_state& st, filename* rec) {
    if (st.type != NUV_ARCHIVE && st.last) rec->uniq = st.last->uniq;
    rec->next = nullptr;
    st.members = add_filename(st.members, rec);
    st.last = rec;
}

// The record whose file receives a new copy member's data: the member
// itself, or a temporary stand-in that replaces it once the archive is
// closed, when the member may be the archive itself.
filename* receiving_record(split_state& st, filename* rec) {
    bool archive_name = rec->storage != TEMP_FILE && is_the_archive(st, rec->name);
    if (!archive_name) claim(rec);
    if (rec->storage == TEMP_FILE || (rec->type != st.type && !archive_name)) return rec;
    filename* standin = claim(make_filename(rec, rec->type, TEMP_FILE));
    st.standins.emplace_back(standin, rec);
    return standin;
}

// A member cut short (a read or write error, a full disk) is no member: its
// file is removed and it leaves the list, while the members read whole
// before it stay.
void drop_member(split_state& st, filename* rec) {
    if (!dry_run) remove_made_file(rec->name);
    filename** p = &st.members;
    while (*p && *p != rec) p = &(*p)->next;
    if (*p) *p = rec->next;
    std::erase_if(st.standins, [rec](const auto& s) { return s.first == rec; });
    st.last = st.copying = nullptr;
    for (filename* q = st.members; q; q = q->next) st.last = q;
}

// While a member is copied it is the command's output under way, so that
// an interrupt removes it as it removes any command's unfinished output.
split_error copy_data(split_state& st, filename* rec, const char* mode, long length, std::FILE* in) {
    filename* outputs = junk;
    filename one = *rec;
    one.next = nullptr;
    junk = &one;
    int rc = read_file(rec->name, mode, length, in);
    junk = outputs;
    if (rc == 0) return NO_ERROR;
    drop_member(st, rec);
    return READ_ERROR;
}

split_error copy_entry(split_state& st, std::string_view body, std::FILE* in) {
    long length;
    std::string_view name;
    if (!split_number(body, length, name)) return BAD_LENGTH;
    if (name == "+") {
        if (!st.copying) return BAD_CONTINUATION;
        return copy_data(st, st.copying, "ab", length, in);
    }
    if (!safe_member_name(name)) return BAD_NAME;
    filename* rec = receiving_record(st, member_record(name));
    add_member(st, rec);
    st.copying = rec;
    if (verbose) comment(1, "... extract file %s\n", rec->name);
    return copy_data(st, rec, "wb", length, in);
}

split_error link_entry(split_state& st, std::string_view body) {
    long recorded;
    std::string_view path;
    if (!split_number(body, recorded, path)) return BAD_LINK;
    if (path.empty() || path.find('\0') != std::string_view::npos) return BAD_LINK;
    filename* rec = find_filename(pool_copy(path), UNKNOWN_TYPE);
    rec->storage = PRESERVED_FILE;
    add_member(st, rec);
    st.copying = nullptr;
    if (verbose) comment(1, "... extract file %s (link)\n", rec->name);
    if (recorded != 0) {
        std::time_t now = file_time(rec->name);
        if (now != 0 && now != recorded) error(WARNING, "Date stamp on file %s has changed", rec->name);
    }
    return NO_ERROR;
}

split_error option_section(split_state& st, std::FILE* in) {
    std::string line;
    for (;;) {
        line_status status = read_line(in, line, line_limit);
        if (status == LINE_END) return NO_ERROR;
        if (status == LINE_LONG) return LINE_TOO_LONG;
        std::string_view word = chop_newline(line);
        word = word.substr(0, word.find('\0'));  // as far as a C string reaches
        if (word.empty()) continue;              // the archiver never records an empty word
        const char* option = pool_copy(word);
        if (verbose) comment(1, "... extract option %s\n", option);
        st.options = add_item(st.options, option);
    }
}

split_error read_entries(split_state& st, std::FILE* in) {
    std::string line;
    if (read_line(in, line, first_line_limit) != LINE_OK || line != magic_line) return NOT_ARCHIVE;
    for (;;) {
        line_status status = read_line(in, line, line_limit);
        if (status == LINE_END) return PREMATURE_END;
        if (status == LINE_LONG) return LINE_TOO_LONG;
        if (line == end_line) return option_section(st, in);
        std::string_view body = chop_newline(line);
        split_error err = BAD_DESCRIPTION;
        if (body.substr(0, 2) == "+ ")
            err = copy_entry(st, body.substr(2), in);
        else if (body.substr(0, 2) == "> ")
            err = link_entry(st, body.substr(2));
        if (err != NO_ERROR) return err;
    }
}

void report_split_error(split_error err, const char* archive) {
    if (err != NO_ERROR) error(SERIOUS, "%s%s", split_messages[err], archive);
}

int read_archive_stream(split_state& st, std::FILE* in) {
    split_error err = read_entries(st, in);
    report_split_error(err, st.archive);
    return err == NO_ERROR ? 0 : 1;
}

// Moves the members written to stand-ins onto their own names, when a keep
// option asked for files of the archive's type; the archive is closed now.
// A member named like the archive replaces it only when the archive is not a
// named input: the user's file is never overwritten.
int rename_members(const split_state& st) {
    if (st.type < 0 || st.type >= table_size || !keeps_aux[st.type]) return 0;
    int result = 0;
    for (auto [standin, final_rec] : st.standins) {
        claim(final_rec);
        if (verbose) comment(1, "... rename %s to %s\n", standin->name, final_rec->name);
        if (move_file(standin->name, final_rec->name) != 0) {
            result = 1;
            continue;
        }
        standin->name = final_rec->name;
        standin->storage = final_rec->storage;
    }
    return result;
}

// The recorded options act as if given here on the command line, and are
// recorded again in any archive built later in the run.
void apply_recorded_options(list* options) {
    if (!options) return;
    list* words = nullptr;
    for (list* p = options; p; p = p->next) words = add_item(words, p->item);
    process_options(words, main_optmap);
    opt_archive = add_list(opt_archive, options);
}

}  // namespace

void process_archive_opt() {
    for (list* p = opt_joiner; p; p = p->next) apply_archiver_option(p->item);
    opt_joiner = nullptr;
}

int build_archive(const char* archive, int type, const char* const* words) {
    if (dry_run) return 0;
    file_ptr out{std::fopen(archive, "wbe")};  // e: close-on-exec
    if (!out) {
        error(SERIOUS, "Can't open output archive, %s", archive);
        return 1;
    }
    std::FILE* f = out.get();
    put(f, magic_line);
    bool option_mode = false;
    for (const char* const* w = words; w && *w; ++w) {
        int failed = 0;
        if (option_mode) {
            archive_option(f, *w);
        } else if (std::strcmp(*w, "+") == 0) {
            put(f, end_line);
            option_mode = true;
        } else if (archive_links && type != NUV_ARCHIVE) {
            failed = archive_link(f, archive, *w);
        } else {
            failed = archive_copy(f, archive, *w);
        }
        if (failed) return 1;
    }
    if (!option_mode) put(f, end_line);
    // Headers and option lines go through the stream's buffer: a full disk
    // shows only here.
    bool write_failed = std::ferror(f) != 0;
    if (std::fclose(out.release()) != 0) write_failed = true;
    if (write_failed) {
        error(SERIOUS, "Write error in archive %s", archive);
        return 1;
    }
    return 0;
}

int read_archive(const char* archive, int type, std::FILE* in, filename** members, list** options) {
    split_state st{};
    st.archive = archive;
    st.type = type;
    struct stat s;
    if (fileno(in) >= 0 && fstat(fileno(in), &s) == 0) {
        st.archive_id = {s.st_dev, s.st_ino};
        st.archive_known = true;
    }
    int result = read_archive_stream(st, in);
    *members = st.members;
    if (options) *options = st.options;
    return result;
}

int split_archive(const char* archive, int type, filename** members) {
    split_state st{};
    st.archive = archive;
    st.type = type;
    int result = 1;
    struct stat s;
    if (file_ptr in{open_input(archive, &s)}; in) {
        st.archive_id = {s.st_dev, s.st_ino};
        st.archive_known = true;
        result = read_archive_stream(st, in.get());
    } else {
        report_split_error(CANT_OPEN, archive);
    }
    if (rename_members(st) != 0) result = 1;
    *members = st.members;
    apply_recorded_options(st.options);
    return result;
}

bool is_archive(const char* path) {
    file_ptr in{open_input(path)};
    if (!in) return false;
    std::string line;
    return read_line(in.get(), line, 19) == LINE_OK && line == magic_line;
}
