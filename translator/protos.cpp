// C prototypes of the command entry points that translated programs call,
// derived from the command table: one function per command, and for a
// signature with optional groups one per argument count it may end at.
#include <vector>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

namespace {

// C type of an argument of this signature character.
const char* c_type(char arg) {
    if (arg == '1') return "const char*";
    if (arg == '2') return "float";
    return "long";
}

// C type of a result of this kind.
const char* c_result(int kind) {
    if (kind == kResultString) return "char*";
    if (kind == kResultReal) return "float";
    if (kind == kResultInt) return "long";
    return "void";
}

}  // namespace

// '0' to '9', then 'a' to 'd' for 10 to 13.
char count_suffix(int count) {
    return count < 10 ? static_cast<char>('0' + count) : static_cast<char>('a' + count - 10);
}

// Whether compiled programs have an entry point for sysprocs[n].
bool has_entry_point(int n) { return n >= 0 && n < kSysprocCount && kCommandReach[n] == CmdReach::entry; }

std::vector<EntryPoint> entry_points_of(int n) {
    std::vector<EntryPoint> out;
    if (!has_entry_point(n)) return out;
    const SysProc& p = sysprocs[n];
    std::string args;  // the argument characters, '+' and '-' dropped
    std::vector<size_t> ends;
    bool optional = false;
    for (const char* s = p.signature; *s; s++) {
        if (*s == '+') {
            optional = true;
            ends.push_back(args.size());
        } else if (*s == '0' || *s == '1' || *s == '2') {
            args += *s;
        }
    }
    ends.push_back(args.size());
    if (!optional) ends.assign(1, args.size());
    size_t last = static_cast<size_t>(-1);
    for (size_t count : ends) {
        if (count == last) continue;
        last = count;
        EntryPoint e;
        e.name = std::string("s_") + p.name;
        if (optional) e.name += count_suffix(static_cast<int>(count));
        e.prototype = std::string(c_result(p.kind)) + " " + e.name + "(";
        if (count == 0) e.prototype += "void";
        for (size_t k = 0; k < count; k++) {
            if (k) e.prototype += ", ";
            e.prototype += c_type(args[k]);
        }
        e.prototype += ");\n";
        out.push_back(e);
    }
    return out;
}

std::string entry_point_prototypes() {
    std::string out;
    for (int n = 0; n < kSysprocCount; n++)
        for (const EntryPoint& e : entry_points_of(n)) out += e.prototype;
    return out;
}

}  // namespace qel2c
