// The driver of qel2c: the command line, the line loop over the source and
// its included files, the checks at the end of the source, the assembly of
// the C file in its fixed order, the final report and MAKEIT.BAT.
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "translator/qel2c.h"

namespace qel2c {

State S;

// Tests set this to make the allocation after so many fail (-1: never).
long g_fail_alloc_after = -1;

namespace {

enum ReadResult { kLine, kEndOfFile };

// Reads one source line: it ends at a newline, a NUL byte or the end of the
// file; a carriage return before the newline is dropped and Ctrl-Z ends the
// file. The first 256 characters are kept.
ReadResult read_line(std::string& line) {
    line.clear();
    int c = std::fgetc(S.src);
    if (c == EOF || c == 0 || c == 0x1A) {
        if (c != EOF) std::fseek(S.src, 0, SEEK_END);
        return kEndOfFile;
    }
    bool too_long = false;
    while (c != EOF && c != '\n' && c != 0 && c != 0x1A) {
        if (c == '\r') {
            int d = std::fgetc(S.src);
            if (d == '\n') break;
            if (d != EOF) std::ungetc(d, S.src);
        }
        if (line.size() < static_cast<size_t>(kMaxLine)) line += static_cast<char>(c);
        else too_long = true;
        c = std::fgetc(S.src);
    }
    if (c == 0x1A) std::fseek(S.src, 0, SEEK_END);
    if (too_long) std::fprintf(S.out, "Line %d too long\n", S.linecnt);
    return kLine;
}

// True when a C line holds code (not only blanks or a comment).
bool holds_code(const std::string& t) {
    size_t k = t.find_first_not_of(" \t\n");
    return k != std::string::npos && t.compare(k, 2, "//") != 0;
}

// Preprocesses and translates one line and stores its C text.
void process_line(const std::string& text) {
    S.line = text;
    S.line_closed_oneline = false;
    if (preprocess(S.line)) return;
    convert_line();
    close_oneline_ifs();
    if (holds_code(S.new_line)) {
        S.prev_line_oneline_if = S.line_closed_oneline && S.closed_outer_oneline_if;
        S.prev_line_oneline_else = S.line_closed_oneline && !S.closed_outer_oneline_if;
    }
    store_line(S.new_line);
    S.new_line.clear();
}

// Name of the source less the text from the last '.' of its file-name part
// (a '.' as that part's first character does not count).
std::string base_name(const std::string& src) {
    size_t start = src.find_last_of("/\\:");
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = src.find_last_of('.');
    if (dot == std::string::npos || dot <= start) return src;
    return src.substr(0, dot);
}

// The three variable declarations of a list, most recent first.
void write_vars(FILE* f, Var* list) {
    for (Var* v = list; v; v = v->next) {
        if (v->kind == kKindString) std::fprintf(f, " char *s_%s=NULL;\n", v->name);
        else if (v->kind == kKindFloat) std::fprintf(f, " float f_%s=0;\n", v->name);
        else std::fprintf(f, " long i_%s=0;\n", v->name);
    }
}

// The loops over every element of an array, then the element text.
void write_array_loops(FILE* f, ArrayEntry* a, const char* before, const char* after) {
    for (int i = 0; i <= a->last_dim; i++)
        std::fprintf(f, " for(a%d=0;a%d<=ac_%d_%d;a%d++)\n", i, i, a->number, i, i);
    std::fprintf(f, "%s%s", before, array_c_name(a->kind, a->name).c_str());
    for (int i = 0; i <= a->last_dim; i++) std::fprintf(f, "[a%d]", i);
    std::fputs(after, f);
}

// Text releasing every string variable of a list.
std::string str_frees(Var* list) {
    std::string t;
    for (Var* v = list; v; v = v->next)
        if (v->kind == kKindString) t += " str_free((char **)&s_" + std::string(v->name) + ");\n";
    return t;
}

// Reports the blocks, jumps and calls that the end of the source leaves
// unresolved; such C could not be built.
void end_checks() {
    if (S.in_proc) merge_main_blocks();
    if (S.need_endif > 0) error("If without EndIf");
    if (S.in_switch > 0) error("Switch without EndSwitch");
    if (S.in_proc) error("Missing EndProc");
    report_open_loops();
    check_scope_labels(S.main_scope_aside ? S.main_scope : S.scope);
    std::vector<UserProc*> procs;
    for (UserProc* p = S.procs; p; p = p->next) procs.push_back(p);
    for (size_t k = procs.size(); k-- > 0;)
        if (!procs[k]->declared) error_at("Undefined Procedure", procs[k]->file, procs[k]->line);
    std::vector<NameRef*> restores;
    for (NameRef* r = S.restores; r; r = r->next) restores.push_back(r);
    for (size_t k = restores.size(); k-- > 0;) {
        bool found = false;
        for (DataLabel* d = S.data_labels; d; d = d->next)
            if (strcasecmp(d->name, restores[k]->name) == 0) found = true;
        if (!found) {
            std::string msg = std::string("Label ") + restores[k]->name + " Not Found";
            error_at(msg.c_str(), restores[k]->file, restores[k]->line);
        }
    }
}

}  // namespace

// Reports every open For, Do and Repeat at the line that opened it, the
// oldest first.
void report_open_loops() {
    std::vector<ForEntry*> fors;
    for (ForEntry* f = S.fors; f; f = f->next) fors.push_back(f);
    for (size_t k = fors.size(); k-- > 0;) error_at("For Without Next", fors[k]->file, fors[k]->line);
    std::vector<BlockEntry*> blocks;
    for (BlockEntry* b = S.blocks; b; b = b->next) blocks.push_back(b);
    for (size_t k = blocks.size(); k-- > 0;)
        error_at(blocks[k]->kind == kBlockDo ? "Do Without Loop" : "Repeat Without Until", blocks[k]->file,
                 blocks[k]->line);
}

namespace {

// Writes the rest of the C file after the last line, in its fixed order.
void write_tail() {
    FILE* f = S.dst;
    for (int k = 0; k < kSetMaxCount; k++) std::fprintf(f, "int %s=%ld;\n", setmax_words[k].setting, S.set_max[k]);
    std::fprintf(f, "\n//Data\n");
    std::fprintf(f, "long data_length=%ld;\n", S.cur_data_offset);
    for (DataLabel* d = S.data_labels; d; d = d->next) std::fprintf(f, "#define d_%s %ld\n", d->name, d->offset);
    std::fprintf(f, "unsigned char data[]={");
    for (long i = 0; i < S.cur_data_offset; i++) {
        std::fprintf(f, "0x%x,", S.data[i]);
        if ((i + 1) % 15 == 0) std::fprintf(f, "\n            ");
    }
    std::fprintf(f, " 0 };\n\n//Gobals\n");
    write_vars(f, S.gobals);
    std::fprintf(f, "\n");
    Scope& main_scope = S.main_scope_aside ? S.main_scope : S.scope;
    std::fprintf(f, "\nvoid proc_main(){\n");
    write_vars(f, main_scope.vars);
    std::fprintf(f, "\n");
    if (S.had_a_dim)
        for (int i = 0; i <= S.max_dim_index; i++) std::fprintf(f, " int a%d;\n", i);
    if (S.win_compat) std::fprintf(f, "\n __asm call _entry\n error(4);\n __asm _entry:\n\n");
    else std::fprintf(f, "\n void *gosub_ret[QEL_GOSUB_DEPTH]; int gosub_top=0;\n\n");
    for (ArrayEntry* a = S.arrays; a; a = a->next)
        if (a->last_dim >= 0) write_array_loops(f, a, "       ", a->kind == kKindString ? "=NULL;\n" : "=0;\n");
    for (CodeLine* c = S.main_head; c; c = c->next) std::fprintf(f, "%s\n", c->text);
    std::fprintf(f, "end_of_proc:\n\n");
    std::fprintf(f, "%s\n", str_frees(main_scope.vars).c_str());
    std::fprintf(f, "%s\n", str_frees(S.gobals).c_str());
    for (ArrayEntry* a = S.arrays; a; a = a->next)
        if (a->kind == kKindString && a->last_dim >= 0) write_array_loops(f, a, "       str_free((char **)&", ");\n");
    std::fprintf(f, "prog_end();\n");
    std::fprintf(f, "return; }\n\n");
    for (CodeLine* c = S.proc_head; c; c = c->next) std::fprintf(f, "%s\n", c->text);
}

// Translates the source into the C file; false when a file could not be opened.
bool translate(const std::string& src) {
    S.main_name = src;
    S.cur_name = src;
    S.src = std::fopen(src.c_str(), "rb");
    if (!S.src) {
        std::fprintf(S.out, "Cannot open source: %s\n", src.c_str());
        return false;
    }
    std::string dest = base_name(src) + ".C";
    S.dst = std::fopen(dest.c_str(), "wb");
    if (!S.dst) {
        std::fprintf(S.out, "Cannot open dest: %s\n", dest.c_str());
        std::fclose(S.src);
        S.src = nullptr;
        return false;
    }
    std::fprintf(S.dst, "/*\n");
    std::fprintf(S.dst, "     File Created by QEL2C %s\n", kVersion);
    std::fprintf(S.dst, "*/\n\n");
    std::fprintf(S.dst, "#include \"qel_lib.h\"\n\n");
    std::string text;
    for (;;) {
        if (read_line(text) == kEndOfFile) {
            if (!S.includes) break;
            // The end of an included file gives an empty line; the including
            // file goes on with the number after its Include line.
            pop_include();
            process_line("");
            continue;
        }
        process_line(text);
        S.linecnt++;
        S.total_lines++;
        if (!S.pending_includes.empty()) start_pending_includes();
    }
    end_checks();
    write_tail();
    return true;
}

// Characters that may stand in a name on the build line without quotes.
bool plain_for_command(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::strchr("_-./\\:~+", c) != nullptr;
}

// Writes MAKEIT.BAT with the build line for the source; names with blanks
// or other special characters are quoted, a name that cannot be quoted
// safely (a quote, or what a DOS or Unix shell expands even inside quotes)
// is refused, and a name starting with '-' is given as ./ so that the
// compiler never takes it for an option.
void write_bat(const std::string& src) {
    std::string base = base_name(src);
    if (!base.empty() && base[0] == '-') base = "./" + base;
    bool quote = false;
    for (char c : base) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '%' || c == '$' || c == '`' || u < 32 || u == 127) {
            std::fprintf(S.out, "Could not create BAT file\n");
            return;
        }
        if (!plain_for_command(c)) quote = true;
    }
    std::string exe = quote ? "\"" + base + ".exe\"" : base + ".exe";
    std::string cfile = quote ? "\"" + base + ".c\"" : base + ".c";
    FILE* f = std::fopen("MAKEIT.BAT", "w");
    if (!f) {
        std::fprintf(S.out, "Could not create BAT file\n");
        return;
    }
    std::fprintf(f, "gcc -s -m486 -o%s %s irqwrap.o qel_lib.o -lmodex -lsb -lwtd\n\n", exe.c_str(), cfile.c_str());
    std::fclose(f);
}

// Prints the usage lines after the banner.
void print_usage() {
    std::fprintf(S.out, "\n\n Usage QEL2C file.QEL\n");
    std::fprintf(S.out, " QEL2C -w file.QEL (for windows compatible source)\n");
}

}  // namespace

// Runs qel2c with its arguments; returns the exit status.
int run(int argc, const char* const* argv, FILE* out) {
    S = State{};
    S.out = out;
    S.fail_alloc_after = g_fail_alloc_after;
    for (int k = 0; k < kSetMaxCount; k++) S.set_max[k] = setmax_words[k].default_value;
    S.max_dim_index = 0;
    std::fprintf(out, "QEL2C %s:", kVersion);
    read_extern_commands("QEL_XTRA.CMD");
    if (argc < 2) {
        print_usage();
        free_all_lists();
        return 255;
    }
    if (strcasecmp(argv[1], "-l") == 0) {
        std::fprintf(out, "Extern Command List:\n");
        list_extern_commands();
        free_all_lists();
        return 0;
    }
    std::string src = argv[1];
    if (strcasecmp(argv[1], "-w") == 0) {
        if (argc < 3) {
            print_usage();
            free_all_lists();
            return 255;
        }
        S.win_compat = true;
        src = argv[2];
    }
    build_default_defs();
    bool opened = translate(src);
    free_all_lists();
    if (S.dst) std::fclose(S.dst);
    if (S.src) std::fclose(S.src);
    S.dst = S.src = nullptr;
    // A translation that dropped an item for want of memory is incomplete.
    bool ok = opened && !S.out_of_mem && S.err_cnt == 0;
    if (S.out_of_mem) std::fprintf(out, "OUT OF MEMORY...\n");
    if (S.malfreecntr == 0) {
        if (ok) std::fprintf(out, "Operation Complete: Ok: Lines %d", S.total_lines);
    } else {
        std::fprintf(out, "Memory Error %ld\n", S.malfreecntr);
        ok = false;
    }
    if (S.err_cnt) std::fprintf(out, "\n%d Error(s)...\n", S.err_cnt);
    if (opened && !S.out_of_mem && S.err_cnt == 0 && !S.win_compat) write_bat(src);
    std::fflush(out);
    return ok ? 0 : 1;
}

}  // namespace qel2c
