/*
 * Compares what separately compiled units say of the same names and returns the disagreements as
 * findings. check first gathers the external records of the units by name, then works in three
 * passes: definitions and declarations of a name, calls made through no prototype, and layouts of
 * equal tags. The passes share pointers into the units, which must stay unchanged while check
 * runs. Types are compared as text, so the helpers above it work on spellings, cutting parameter
 * lists and layouts into parts.
 */
#include "spec_binder/binder.h"

#include <map>
#include <string_view>

namespace binder {
namespace {

using host::spec_external;
using host::spec_unit;

// One record and the unit it came from.
struct seen {
    // Both pointers borrow from the vector given to check. The unit's address also serves as its
    // identity when two records are compared.
    const spec_unit* unit;
    const spec_external* e;
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string trim(std::string_view s) {
    auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// "int [10]" and "int []" name the same kind of array.
std::string without_bound(const std::string& type) {
    if (type.empty() || type.back() != ']') return type;
    auto open = type.rfind('[');
    return open == std::string::npos ? type : type.substr(0, open) + "[]";
}

// A function without a prototype says nothing of its parameters, so if either side lacks one, the
// results alone are compared. Anything that is not a function may also differ in an array bound
// that one side leaves open.
bool compatible(const spec_external& a, const spec_external& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == "function") {
        if (a.has("noproto") || b.has("noproto")) return a.result == b.result;
        return a.type == b.type;
    }
    return a.type == b.type || without_bound(a.type) == without_bound(b.type);
}

// What an argument of this type becomes when it is passed through no
// prototype.
std::string promoted(const std::string& type) {
    static constexpr std::string_view to_int[] = {"char",  "signed char",    "unsigned char",
                                                  "short", "unsigned short", "_Bool"};
    for (auto t : to_int)
        if (type == t) return "int";
    if (type == "float") return "double";
    return type;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Where two layouts first part, as "here: ..., there: ...".
std::string layout_difference(const std::string& here, const std::string& there) {
    // Cuts at "; ", so an empty layout has no parts at all.
    auto parts = [](const std::string& s) {
        std::vector<std::string> out;
        std::string_view rest = s;
        while (!rest.empty()) {
            auto at = rest.find("; ");
            out.emplace_back(rest.substr(0, at));
            if (at == std::string_view::npos) break;
            rest.remove_prefix(at + 2);
        }
        return out;
    };
    // The members first: a size follows from them.
    auto a = parts(here), b = parts(there);
    // Part 0 is the size and is left for last. For "size 8; int a; int b" here and "size 4; int a"
    // there, index 1 agrees and index 2 gives "here int b, there no more members", which says more
    // than the two sizes would.
    for (std::size_t i = 1; i < a.size() || i < b.size(); ++i) {
        std::string x = i < a.size() ? a[i] : "no more members", y = i < b.size() ? b[i] : "no more members";
        if (x != y) return "here " + x + ", there " + y;
    }
    if (!a.empty() && !b.empty() && a[0] != b[0]) return "here " + a[0] + ", there " + b[0];
    return "";
}

}  // namespace

std::string place_text(const host::spec_place& p) {
    return p.file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::vector<std::string> parameters(const std::string& type, const std::string& result) {
    std::string_view rest = type;
    // The result goes first, so that a parenthesis within it is not taken for the start of the
    // parameter list.
    if (rest.starts_with(result)) rest.remove_prefix(result.size());
    auto open = rest.find('(');
    auto close = rest.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    rest = rest.substr(open + 1, close - open - 1);
    std::vector<std::string> out;
    int depth = 0;
    std::size_t start = 0;
    // One step past the end acts as a closing comma, which flushes the last parameter. Commas
    // inside brackets do not split: "int (char *, void (*)(int, int))" with result "int" yields
    // "char *" and "void (*)(int, int)".
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        char c = i < rest.size() ? rest[i] : ',';
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (c == ',' && depth == 0) {
            std::string p = trim(rest.substr(start, i - start));
            if (!p.empty()) out.push_back(p);
            start = i + 1;
        }
    }
    // "(void)" states that there are no parameters, so it must not count as one.
    if (out.size() == 1 && out[0] == "void") out.clear();
    return out;
}

std::vector<finding> check(const std::vector<spec_unit>& units) {
    std::vector<finding> found;
    std::map<std::string, std::vector<seen>> by_name;
    // The map orders the findings of the first pass by name; within a name the records keep the
    // order of the units. A name enters the map together with its first record, so no list is
    // empty.
    for (const auto& u : units)
        for (const auto& e : u.externals) by_name[e.name].push_back({&u, &e});

    for (const auto& [name, records] : by_name) {
        const seen* def = nullptr;
        for (const auto& r : records) {
            if (r.e->what != "define") continue;
            if (!def) {
                def = &r;
                continue;
            }
            // Only a definition from another unit clashes. Further ones are each held against the
            // first.
            if (r.unit == def->unit) continue;
            found.push_back({true,
                             r.e->place,
                             quoted(name) + " is defined here and also at " + place_text(def->e->place),
                             {{def->e->place, quoted(name) + " is first defined here"}}});
        }
        // Declarations are held against the definition, or against the
        // first unit's word for the name when no unit defines it.
        const seen* reference = def ? def : &records.front();
        for (const auto& r : records) {
            // Definitions were dealt with above, and a unit is not compared with itself.
            if (r.unit == reference->unit || r.e->what == "define") continue;
            // Skipped only when both sides are marked system; a declaration of the unit's own is
            // still checked against a system one.
            if (r.e->has("system") && reference->e->has("system")) continue;
            if (compatible(*r.e, *reference->e)) continue;
            std::string how =
                r.e->kind != reference->e->kind
                    ? "a " + r.e->kind + " here, but " + (def ? "defined" : "declared") + " as a " + reference->e->kind
                    : quoted(r.e->type) + " here, but " + (def ? "defined" : "declared") + " as " +
                          quoted(reference->e->type);
            found.push_back({true,
                             r.e->place,
                             quoted(name) + " is " + (r.e->what == "use" ? "used" : "declared") + " as " + how +
                                 " at " + place_text(reference->e->place),
                             {{reference->e->place, quoted(name) + (def ? " is defined here" : " is declared here")}}});
        }
        // One finding per name is enough, placed at the first use not marked system. It carries
        // false where the other findings carry true.
        if (!def && records.front().e->kind == "function") {
            for (const auto& r : records)
                if (r.e->what == "use" && !r.e->has("system")) {
                    found.push_back({false, r.e->place, quoted(name) + " is used here but defined in no unit", {}});
                    break;
                }
        }
    }

    // Calls through no prototype against the definition's parameters.
    for (const auto& u : units)
        for (const auto& c : u.calls) {
            auto it = by_name.find(c.name);
            if (it == by_name.end()) continue;
            const spec_external* def = nullptr;
            for (const auto& r : it->second)
                if (r.e->what == "define") def = r.e;
            // A definition without a prototype offers no parameter types to hold the arguments
            // against.
            if (!def || def->kind != "function" || def->has("noproto")) continue;
            auto params = parameters(def->type, def->result);
            // The "..." stands for no argument of its own, so it is removed before counting. For
            // "int (const char *, ...)" one parameter remains, and a call with one or more
            // arguments passes the count.
            bool variadic = !params.empty() && params.back() == "...";
            if (variadic) params.pop_back();
            bool ok = variadic ? c.arguments.size() >= params.size() : c.arguments.size() == params.size();
            // Runs only when the count fits, which keeps the index within the arguments. A
            // parameter of type float wants an argument of type double, since that is what such a
            // call passes.
            for (std::size_t i = 0; ok && i < params.size(); ++i) ok = c.arguments[i] == promoted(params[i]);
            if (ok) continue;
            found.push_back({true,
                             c.place,
                             quoted(c.name) + " is called here with (" + joined(c.arguments) + "), but defined as " +
                                 quoted(def->type) + " at " + place_text(def->place),
                             {{def->place, quoted(c.name) + " is defined here"}}});
        }

    // Layouts of the same tag in different units.
    std::map<std::string, std::pair<const spec_unit*, const host::spec_tag*>> first_tag;
    for (const auto& u : units)
        for (const auto& t : u.tags) {
            // try_emplace keeps the first record of a tag, so later units are compared with that
            // one and not with each other. If the second and third units both differ from the
            // first, there are two findings, both pointing back to it. A repeated tag within the
            // first unit is passed over.
            auto [it, fresh] = first_tag.try_emplace(t.name, &u, &t);
            if (fresh || it->second.first == &u || it->second.second->layout == t.layout) continue;
            const host::spec_tag& other = *it->second.second;
            found.push_back({true,
                             t.place,
                             quoted(t.name) + " is laid out differently here and at " + place_text(other.place) + " (" +
                                 layout_difference(t.layout, other.layout) + ")",
                             {{other.place, quoted(t.name) + " is laid out like this here"}}});
        }
    return found;
}

}  // namespace binder
