// The statements of DATA, arrays and file-level variables: Data fills the
// DATA buffer at translation time, Read and Restore become calls of the
// runtime's DATA reader, Dim writes each array's size constants and
// declaration straight to the C file, and Gobal declares variables there.
#include <algorithm>
#include <cctype>
#include <vector>

#include "translator/keywords.h"

namespace qel2c {

namespace {

// Adds one byte to the DATA buffer, growing it by 100 bytes whenever fewer
// than 10 are free.
void put_data(unsigned char b) {
    if (!S.data) {
        S.data = static_cast<unsigned char*>(tr_alloc(100));
        if (!S.data) return;
        S.data_size = 100;
    }
    if (S.data_size - S.cur_data_offset < 10) {
        auto* grown = static_cast<unsigned char*>(tr_alloc(static_cast<size_t>(S.data_size + 100)));
        if (!grown) return;
        std::copy(S.data, S.data + S.cur_data_offset, grown);
        tr_release(S.data);
        S.data = grown;
        S.data_size += 100;
    }
    S.data[S.cur_data_offset++] = b;
}

// Spare elements each dimension of a translated array has after its own:
// one that reads give after an index outside the dimension, one that such
// writes go to (array_indexes).
constexpr long kSpareElements = 2;

// True when an array of these sizes can be made, as the interpreter makes
// it: the last size at least 1, the others at least 0 ("Element Must Be > 0"
// otherwise), and the elements few enough to count in 32 bits and, with the
// spare elements, to fit a C array ("Out of Memory" otherwise); reports the
// error.
bool dim_fits(const std::vector<long>& bounds, int kind) {
    for (size_t k = 0; k < bounds.size(); k++) {
        if (bounds[k] < (k + 1 == bounds.size() ? 1 : 0)) {
            error("Element Must Be > 0");
            return false;
        }
    }
    const long element = kind == kKindFloat ? 4 : 8;
    long count = 1, declared = 1;
    for (long b : bounds) {
        count *= b + 1;
        declared *= b + 1 + kSpareElements;
        if (count > 2147483645L || declared * element >= 2147483648L) {
            error("Out of Memory");
            return false;
        }
    }
    return true;
}

}  // namespace

// Data: numbers as three bytes, strings as their bytes and a 0.
void kw_data() {
    if (!S.cur_data_label.empty()) {
        bool known = false;
        for (DataLabel* d = S.data_labels; d; d = d->next)
            if (S.cur_data_label == d->name) known = true;
        if (!known) {
            DataLabel* d = new_node<DataLabel>();
            if (d) {
                d->name = tr_strdup(S.cur_data_label.c_str());
                if (!d->name) {
                    tr_release(d);
                } else {
                    d->offset = S.cur_data_offset;
                    d->next = S.data_labels;
                    S.data_labels = d;
                }
            }
        }
    }
    for (;;) {
        skip_blanks();
        char c = cur();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            bool neg = c == '-';
            if (neg) S.lptr++;
            if (!std::isdigit(static_cast<unsigned char>(cur()))) {
                error("Data syntax error");
                return;
            }
            long m = 0;
            while (std::isdigit(static_cast<unsigned char>(cur()))) {
                m = std::min(m * 10 + (cur() - '0'), 65535L);
                S.lptr++;
            }
            put_data(neg ? 1 : 0);
            put_data(static_cast<unsigned char>(m % 256));
            put_data(static_cast<unsigned char>(m / 256));
        } else if (c == '"') {
            S.lptr++;
            while (cur() != '\0' && cur() != '"') {
                if (cur() == '\\' && peek(1) == '\\') S.lptr++;
                put_data(static_cast<unsigned char>(cur()));
                S.lptr++;
            }
            if (cur() == '"') S.lptr++;
            put_data(0);
        } else {
            error("Data syntax error");
            return;
        }
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            continue;
        }
        if (at_statement_end()) return;
        error("Data syntax error");
        return;
    }
}

// Read: each variable takes the next DATA item.
void kw_read() {
    std::string name;
    int kind;
    if (!read_suffixed_name(name, kind)) {
        error("Read Missing label");
        return;
    }
    for (bool first = true;; first = false) {
        fadd_variable(name, kind);
        if (!first) emit("\n ");
        if (kind == kKindString) emit("set_str((char **)&s_" + name + ",read_str());");
        else emit(kind_prefix(kind) + name + "=read_int();");
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            if (!read_suffixed_name(name, kind)) {
                error("Read syntax error");
                return;
            }
            continue;
        }
        if (at_statement_end()) return;
        error("Read syntax error");
        return;
    }
}

// Restore: the DATA reader goes to the offset of a label's DATA.
void kw_restore() {
    skip_blanks();
    if (!is_name_start(cur())) {
        error("Restore Missing label");
        return;
    }
    get_word();
    add_name_ref(&S.restores, S.the_word);
    emit("data_pointer=d_" + S.the_word + ";");
}

// Dim: size constants and the declaration go straight to the C file.
void kw_dim() {
    for (;;) {
        store_line(S.new_line);
        S.new_line.clear();
        std::string name;
        int kind;
        if (!read_suffixed_name(name, kind)) {
            error("Dim Missing label");
            return;
        }
        skip_blanks();
        if (cur() != '(') {
            error("Dim Missing (");
            return;
        }
        S.lptr++;
        if (find_array(name, kind)) {
            error("Array already declared");
            return;
        }
        int num = S.next_array_no;
        std::string out;
        int d = 0;
        bool bad = false;
        std::vector<long> bounds;
        for (;;) {
            if (d == kMaxArrayDims) {
                error("Too Many Dimensions");
                bad = true;
                break;
            }
            if (scan_next() == kKindString) {
                error("Cannot be string");
                bad = true;
                break;
            }
            const size_t src = S.lptr;
            if (get_int({.ends_at = EndAt::comma, .numbers_only = true})) {
                S.new_line.clear();
                bad = true;
                break;
            }
            // The size is written as the interpreter works it out, so that
            // the constant means the same wherever it stands.
            size_t end = S.lptr;
            if (S.last_end == ',') end--;
            long bound = 0;
            bool div_zero = false;
            if (constant_value(S.line.substr(src, end - src), bound, &div_zero)) {
                S.new_line = std::to_string(bound);
                bounds.push_back(bound);
            } else {
                error(div_zero ? "Division By Zero" : "Can only be a number");
                S.new_line.clear();
                bad = true;
                break;
            }
            out += "#define ac_" + std::to_string(num) + "_" + std::to_string(d) + " " + S.new_line + "\n";
            S.new_line.clear();
            d++;
            if (S.last_end == ',') continue;
            skip_blanks();
            if (cur() != ')') {
                error("Dim Missing )");
                bad = true;
                break;
            }
            S.lptr++;
            break;
        }
        if (!bad) bad = !dim_fits(bounds, kind);
        out += kind == kKindString ? "char *" : (kind == kKindFloat ? "float " : "long ");
        out += array_c_name(kind, name);
        for (int k = 0; k < d; k++)
            out += "[ac_" + std::to_string(num) + "_" + std::to_string(k) + "+" + std::to_string(1 + kSpareElements) + "]";
        out += ";";
        if (S.dst) std::fprintf(S.dst, "%s\n", out.c_str());
        add_array(name, kind, num, d - 1, bounds);
        S.next_array_no++;
        S.max_dim_index = std::max(S.max_dim_index, d - 1);
        S.had_a_dim = 1;
        if (bad) return;
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            continue;
        }
        return;
    }
}

// Gobal: variables declared at file level.
void kw_gobal() {
    std::string name;
    int kind;
    if (!read_suffixed_name(name, kind)) {
        error("Gobal Missing label");
        return;
    }
    for (;;) {
        add_gobal(name, kind);
        skip_blanks();
        if (cur() != ',') return;
        S.lptr++;
        if (!read_suffixed_name(name, kind)) {
            error("Gobal Missing label");
            return;
        }
    }
}

}  // namespace qel2c
