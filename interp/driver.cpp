// The driver `compile_and_run` and the include stack.
#include "interp/driver.h"

#include <cstring>

#include "interp/compiler.h"
#include "interp/line_source.h"
#include "interp/pcode.h"
#include "interp/report.h"
#include "platform/dos_file.h"
#include "platform/dos_stdio.h"
#include "platform/extender.h"
#include "runtime/core/alloc.h"
#include "runtime/core/tables.h"

char source_name[kSourceNameMax + 1];
int32_t line_counter = 0;
int32_t stmt_offset = 0;
bool in_include = false;
bool one_line_if_closed = false;
bool one_line_if_closed_by_driver = false;

int32_t total_object = 100;
int32_t total_anim = 20;
int32_t total_sprites = 64;
int32_t total_sam = 64;
int32_t total_mod = 24;
int32_t max_mem_bank = 24;

int run_mode = 1;
int g_argc = 0;
char** g_argv = nullptr;

RunOutcome last_outcome = RunOutcome::NotOpened;

namespace {

// One entry of the include stack: what the parent file had when the include
// began (the source keeps the parent's open file).
struct IncludeEntry {
    int32_t line_counter;
    int32_t stmt_offset;
    int32_t line_pos;
    char* name;       // the parent's source name
    char* line_text;  // the parent's line
    IncludeEntry* link;
};
IncludeEntry* include_stack = nullptr;

// The source that compile_and_run reads, for the Include statements it compiles.
LineSource* current_source = nullptr;

void set_source_name(const char* name) {
    std::strncpy(source_name, name, kSourceNameMax);
    source_name[kSourceNameMax] = '\0';
}

enum class LineRead { Line, IncludeEnded, LastLine };

// Read one line of the source into `text` (room for kSourceLineMax + 2
// characters). A newline, or the end of the file or a 0 byte after some
// characters, counts a line. At the end of the file with nothing read, an
// include file is popped, and the main file gives its final empty line.
LineRead read_line(LineSource& source, char* text, int* error, bool* ended_with_newline) {
    int n = 0;
    bool too_long = false;
    *ended_with_newline = false;
    for (;;) {
        int c = source.read_char();
        if (c == '\n') {
            ++line_counter;
            *ended_with_newline = true;
            break;
        }
        if (c == EOF || c == 0) {
            if (n > 0) {
                ++line_counter;
                break;
            }
            if (in_include) return LineRead::IncludeEnded;
            ++line_counter;
            text[0] = '\0';
            return LineRead::LastLine;
        }
        if (n < kSourceLineMax + 1)
            text[n] = static_cast<char>(c);
        else
            too_long = true;
        ++n;
    }
    if (n > kSourceLineMax) too_long = true;
    text[n > kSourceLineMax + 1 ? kSourceLineMax + 1 : n] = '\0';
    if (too_long && *error == 0) *error = ceLineTooLong;
    return LineRead::Line;
}

// Report the first block left open, in the fixed order; true when one was found.
bool report_open_block() {
    using Check = bool (*)(OpenBlockAt*);
    const struct {
        int kind;
        Check check;
    } checks[] = {
        {obIf, open_if},           {obFor, open_for},
        {obLabel, undefined_label}, {obDo, open_do},
        {obRepeat, open_repeat},   {obUndefinedProc, undefined_procedure},
        {obProcWithoutEnd, procedure_without_end}, {obSwitch, open_switch},
    };
    for (const auto& c : checks) {
        OpenBlockAt at;
        if (c.check(&at)) {
            report_error(c.kind, kReportOpenBlock, at.line, at.offset, 0, source_name, at.name, in_include);
            return true;
        }
    }
    return false;
}


}  // namespace

int push_include(const char* name) {
    if (!current_source || !current_source->open_include(name)) return ceCannotOpenFile;
    auto* e = static_cast<IncludeEntry*>(qmalloc(sizeof(IncludeEntry)));
    char* parent_name = qstrdup(source_name);
    char* parent_line = qstrdup(compile_line_text());
    if (!e || !parent_name || !parent_line) {
        qfree(e);
        qfree(parent_name);
        qfree(parent_line);
        current_source->close_include();
        return ceOutOfMemory;
    }
    *e = {line_counter, stmt_offset, compile_line_pos(), parent_name, parent_line, include_stack};
    include_stack = e;
    set_source_name(name);
    line_counter = 0;
    stmt_offset = 0;
    // The rest of the Include line waits until the file has been read.
    set_compile_line("");
    in_include = true;
    return 0;
}

void pop_include() {
    IncludeEntry* e = include_stack;
    if (!e) return;
    if (current_source) current_source->close_include();
    set_source_name(e->name);
    set_compile_line(e->line_text, e->line_pos);
    line_counter = e->line_counter;
    stmt_offset = e->stmt_offset;
    include_stack = e->link;
    qfree(e->name);
    qfree(e->line_text);
    qfree(e);
    in_include = include_stack != nullptr;
}

void free_include_stack() {
    while (include_stack) {
        // Close the include file being read and return to its parent; the
        // main source file is closed by the driver.
        pop_include();
    }
}

void free_compile_tables() {
    free_for_list();
    free_include_stack();
    free_if_stack();
    free_variables();
    free_labels();
    free_literals();
    free_repeat_list();
    free_do_list();
    free_switch_list();
    free_case_stack();
    clear_param_names();
    free_procedures();
    clear_macro_args();
    free_macros();
    free_pcode();
}

void compile_and_run(LineSource& source, int action, int mode, int argc, char** argv) {
    extender_record_ctrl_break(true);

    total_object = setmax_words[kSetMaxObject].default_value;
    total_anim = setmax_words[kSetMaxAnim].default_value;
    total_sprites = setmax_words[kSetMaxSprite].default_value;
    total_sam = setmax_words[kSetMaxSam].default_value;
    total_mod = setmax_words[kSetMaxMod].default_value;
    max_mem_bank = setmax_words[kSetMaxBank].default_value;
    run_mode = mode;
    g_argc = argc;
    g_argv = argv;
    reset_data_start();
    mark_sound_not_installed();
    clear_macro_args();
    clear_param_names();
    line_counter = 0;
    stmt_offset = 0;
    set_compile_line("");
    free_variables();
    in_include = false;
    one_line_if_closed = false;

    set_source_name(source.name());
    if (!source.open()) {
        dos_printf("\nCannot open file %s\n", source_name);
        dos_flush_stdout();
        last_outcome = RunOutcome::NotOpened;
        return;
    }

    current_source = &source;
    int error = 0;
    if (register_sysvariables() || register_sysdefines() || register_sysdeffns()) error = ceOutOfMemory;

    bool stop = error != 0;
    bool ended_with_newline = true;
    char text[kSourceLineMax + 2];
    while (!stop) {
        one_line_if_closed_by_driver = false;
        while (if_top_is_one_line()) {
            if (emit_byte(op_branch_end)) {
                error = ceOutOfMemory;
                break;
            }
            pop_if();
            one_line_if_closed = true;
            one_line_if_closed_by_driver = true;
        }
        if (error) break;
        if (ended_with_newline) stmt_offset = 0;
        LineRead r = read_line(source, text, &error, &ended_with_newline);
        if (r == LineRead::IncludeEnded) {
            // Compiling resumes on the Include line, after the file name.
            pop_include();
            if (!error) error = compile_statements();
            if (error) stop = true;
            ended_with_newline = true;
            continue;
        }
        if (r == LineRead::LastLine) stop = true;
        set_compile_line(text);
        if (!error) error = preprocess_line();
        if (!error && (emit_byte(op_line) || emit_number(static_cast<uint32_t>(line_counter))))
            error = ceOutOfMemory;
        if (error) {
            stop = true;
            continue;
        }
        error = compile_statements();
        if (error) stop = true;
    }

    if (!error && emit_byte(op_end)) error = ceOutOfMemory;
    // With an error inside an include file, the include files still open are
    // closed by free_include_stack and the main text after it.
    if (!include_stack) source.close();

    if (error) {
        report_error(error, kReportCompile, line_counter, stmt_offset, compile_line_pos(), source_name,
                     compile_line_text(), in_include);
        last_outcome = RunOutcome::CompileError;
    } else if (report_open_block()) {
        last_outcome = RunOutcome::OpenBlock;
    } else {
        free_macros();
        clear_macro_args();
        if (action == 0) {
            int32_t status = run_pcode();
            report_error(status, kReportRun, pcode_line, pcode_offset, 0, source_name, nullptr, in_include);
            last_outcome = status == 2 ? RunOutcome::Ended : RunOutcome::RunError;
        } else if (action == 9) {
            dump_pcode();
            last_outcome = RunOutcome::Compiled;
        } else {
            report_error(0, kReportCompile, line_counter, stmt_offset, compile_line_pos(), source_name,
                         compile_line_text(), in_include);
            last_outcome = RunOutcome::Compiled;
        }
    }

    free_compile_tables();
    source.close();
    current_source = nullptr;
}

void dump_pcode() {
    FILE* f = std::fopen("test.c", "wb");
    if (!f) return;
    if (pcode_buf && pcode_len > 0) std::fwrite(pcode_buf, 1, static_cast<size_t>(pcode_len), f);
    std::fclose(f);
}
