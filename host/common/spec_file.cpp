/*
 * Turns spec units into tab-separated record lines and back. Writing nests the records of a unit
 * after its unit line; reading keeps no other link between them, so a record belongs to the last
 * unit seen. The two functions must agree on the order and number of fields, since the reader
 * picks a record's form by its tag and field count. A record that fails a check is reported and
 * dropped whole, and reading goes on with the next line.
 */
#include "common/spec_file.h"

#include <charconv>

#include "common/error_file.h"
#include "common/lines.h"

namespace host {
namespace {

std::string join(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += between;
        out += w;
    }
    return out;
}

// Empty text gives no pieces, and a separator at the very end adds no empty piece after it.
std::vector<std::string> split(std::string_view text, std::string_view between) {
    std::vector<std::string> out;
    while (!text.empty()) {
        auto at = text.find(between);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + between.size());
    }
    return out;
}

// The whole field must be a number that fits: "12x" stops from_chars at the x and is refused, as
// are an empty field, a minus sign and an overflow.
bool number(const std::string& s, unsigned& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Reads three fields from at onwards; the caller has already checked that f holds them.
bool place(const std::vector<std::string>& f, std::size_t at, spec_place& p) {
    p.file = f[at];
    return number(f[at + 1], p.line) && number(f[at + 2], p.column);
}

}  // namespace

std::string write_spec(const std::vector<spec_unit>& units) {
    std::string out = error_record(spec_magic, {spec_version}) + '\n';
    auto line = [&](const std::string& s) { out += s + '\n'; };
    for (const auto& u : units) {
        line(error_record("unit", {u.source}));
        // The tag is e.what itself. With it the record has nine fields: the place at 5 to 7 and
        // the flags at 8, where read_spec looks for them.
        for (const auto& e : u.externals)
            line(error_record(e.what, {e.kind, e.name, e.type, e.result, e.place.file, std::to_string(e.place.line),
                                       std::to_string(e.place.column), join(e.flags, " ")}));
        for (const auto& c : u.calls)
            line(error_record("call", {c.name, join(c.arguments, "; "), c.place.file, std::to_string(c.place.line),
                                       std::to_string(c.place.column)}));
        for (const auto& t : u.tags)
            line(error_record(
                "tag", {t.name, t.layout, t.place.file, std::to_string(t.place.line), std::to_string(t.place.column)}));
    }
    return out;
}

std::vector<spec_unit> read_spec(std::string_view text, std::vector<std::string>& errors) {
    std::vector<spec_unit> units;
    // The length is given because a view made from the bare literal would end at its zero byte and
    // be empty.
    if (text.empty() || text == std::string_view("\0", 1)) return units;
    unsigned number_of_line = 0;
    while (!text.empty()) {
        std::string_view line = take_line(text);
        ++number_of_line;
        auto bad = [&](std::string_view why) {
            errors.push_back("line " + std::to_string(number_of_line) + ": " + std::string(why));
        };
        std::vector<std::string> f = split_record(line);
        const std::string& tag = f[0];
        // Without the right first line nothing after it can be relied on, so reading ends here
        // with no units instead of skipping one line.
        if (number_of_line == 1) {
            if (tag != spec_magic || f.size() != 2) {
                bad("not a C spec file");
                return units;
            }
            if (f[1] != spec_version) {
                bad("a C spec file of version " + f[1] + ", not " + std::string(spec_version));
                return units;
            }
            continue;
        }
        // Blank lines are passed over but still counted, so the numbers in errors match the file.
        if (line.empty()) continue;
        if (tag == "unit" && f.size() == 2) {
            units.push_back({f[1], {}, {}, {}});
            continue;
        }
        if (units.empty()) {
            bad("a record before any unit");
            continue;
        }
        // Good for this line only: a later unit can make the vector move its elements.
        spec_unit& u = units.back();
        if ((tag == "define" || tag == "declare" || tag == "use") && f.size() == 9) {
            spec_external e{tag, f[1], f[2], f[3], f[4], {}, {}};
            if (!place(f, 5, e.place) || (e.kind != "function" && e.kind != "object")) {
                bad("a malformed " + tag + " record");
                continue;
            }
            // An empty field means no flags; otherwise "noproto system" becomes two.
            if (!f[8].empty()) e.flags = split(f[8], " ");
            u.externals.push_back(std::move(e));
        } else if (tag == "call" && f.size() == 6) {
            spec_call c{f[1], {}, {}};
            if (!f[2].empty()) c.arguments = split(f[2], "; ");
            if (!place(f, 3, c.place)) {
                bad("a malformed call record");
                continue;
            }
            u.calls.push_back(std::move(c));
        } else if (tag == "tag" && f.size() == 6) {
            spec_tag t{f[1], f[2], {}};
            if (!place(f, 3, t.place)) {
                bad("a malformed tag record");
                continue;
            }
            u.tags.push_back(std::move(t));
        } else {
            bad("an unknown record '" + tag + "'");
        }
    }
    return units;
}

}  // namespace host
