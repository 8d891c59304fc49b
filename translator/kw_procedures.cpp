// The procedure statements: Procedure opens a C function of its own (its
// prototype goes straight to the C file), EndProc closes it with its
// result, releases and variable declarations, and PopProc leaves it early.
#include <algorithm>
#include <cctype>
#include <vector>

#include "translator/keywords.h"

namespace qel2c {

namespace {

// The result of EndProc or PopProc, stored into Param, Param# or Param$;
// false after an error.
bool proc_result() {
    if (at_statement_end()) return true;
    int r;
    if (S.proc_kind == kKindString) {
        emit(" set_str((char **)&s_PARAM,");
        r = get_str();
        if (!r) emit(");");
    } else {
        emit(S.proc_kind == kKindFloat ? "f_PARAM=" : "i_PARAM=");
        r = get_int({.real = S.proc_kind == kKindFloat});
        if (!r) emit(";");
    }
    return r == 0;
}

}  // namespace

// Procedure NAME[params]: the function's head, its prototype and the copies
// of its string parameters.
void kw_procedure() {
    if (S.in_proc) {
        error("Cannot have procedure inside a procedure");
        return;
    }
    S.in_proc = 1;
    S.proc_entry_line = nullptr;
    push_locals();
    set_main_blocks_aside();
    std::string name;
    int kind;
    if (!read_suffixed_name(name, kind)) {
        error("Deffn Missing label");
        return;
    }
    S.proc_kind = kind;
    UserProc* known = find_user_proc(name, kind) ? S.cur_proc : nullptr;
    if (known && known->declared) {
        error("Procedure already declared");
        return;
    }
    std::string kinds, plist;
    std::vector<std::pair<std::string, int>> strparams;
    skip_blanks();
    if (cur() == '[') {
        S.lptr++;
        skip_blanks();
        if (cur() == ']') {
            S.lptr++;
        } else {
            for (int n = 0;; n++) {
                skip_blanks();
                if (!std::isalpha(static_cast<unsigned char>(cur()))) {
                    error("Procedure Syntax Error");
                    return;
                }
                std::string pname;
                int pk;
                read_suffixed_name(pname, pk);
                // Eleven kinds fit the record, and the runtime has ten string temporaries.
                if (n >= 11 || (pk == kKindString && n >= 10)) {
                    error("Too many parameters");
                    return;
                }
                if (n) plist += ",";
                if (pk == kKindString) {
                    plist += "char *pm" + std::to_string(n);
                    strparams.push_back({pname, n});
                } else {
                    plist += (pk == kKindFloat ? "float " : "long ") + std::string(kind_prefix(pk)) + pname;
                }
                kinds += pk == kKindString ? '1' : '0';
                add_param_variable(pname, pk);
                skip_blanks();
                if (cur() == ',') {
                    S.lptr++;
                    continue;
                }
                if (cur() == ']') {
                    S.lptr++;
                    break;
                }
                error("Procedure Syntax Error");
                return;
            }
        }
    }
    if (known) {
        std::string rec = known->params;
        for (size_t k = 0; k < std::min(rec.size(), kinds.size()); k++) {
            if (rec[k] != kinds[k]) {
                error("parameter mismatch");
                return;
            }
        }
        if (kinds.size() > rec.size()) {
            error("Procedure has too many parameter(s)");
            return;
        }
        if (kinds.size() < rec.size()) {
            error("Procedure missing parameter(s)");
            return;
        }
        known->declared = 1;
    } else {
        add_user_proc(name, kind, ProcOrigin::declaration, kinds.c_str());
    }
    std::string head = "void " + proc_c_name(kind, name) + "(" + plist + ")";
    if (S.dst) std::fprintf(S.dst, "%s;\n", head.c_str());
    store_line(head + "{");
    S.proc_entry_line = S.proc_tail;
    if (!strparams.empty()) {
        emit("\n ");
        for (auto& sp : strparams)
            emit(" set_str((char **)&s_" + sp.first + ",pm" + std::to_string(sp.second) + ");");
        emit("\n");
    }
}

// EndProc: the end of the function, its releases and, after its head, the
// declarations of its variables.
void kw_end_proc() {
    if (!S.in_proc) {
        error("Not in procedure");
        return;
    }
    if (!proc_result()) return;
    // The function ends here, so every block the procedure opened must be
    // closed before it (an If of this line included).
    if (S.need_endif > 0 || S.oneline_open > 0) error("If without EndIf");
    if (S.in_switch > 0) error("Switch without EndSwitch");
    report_open_loops();
    emit("\nend_of_proc:\n");
    str_free_locals(S.scope.vars);
    emit("return; }");
    store_line(S.new_line);
    S.new_line.clear();
    check_scope_labels(S.scope);
    std::vector<Var*> vars;
    for (Var* v = S.scope.vars; v; v = v->next) vars.push_back(v);
    std::string decl;
    for (size_t k = vars.size(); k-- > 0;) {
        Var* v = vars[k];
        if (v->kind == kKindString) decl += " char *s_" + std::string(v->name) + "=NULL;";
        else if (!v->param && v->kind == kKindFloat) decl += " float f_" + std::string(v->name) + "=0;";
        else if (!v->param) decl += " long i_" + std::string(v->name) + "=0;";
    }
    if (S.scope.uses_gosub) decl += " void *gosub_ret[QEL_GOSUB_DEPTH]; int gosub_top=0;";
    if (S.proc_entry_line) {
        CodeLine* c = new_node<CodeLine>();
        if (c) {
            c->text = tr_strdup(decl.c_str());
            if (!c->text) {
                tr_release(c);
            } else {
                c->next = S.proc_entry_line->next;
                S.proc_entry_line->next = c;
                if (S.proc_tail == S.proc_entry_line) S.proc_tail = c;
            }
        }
    }
    S.in_proc = 0;
    S.proc_entry_line = nullptr;
    pop_locals();
    take_main_blocks_back();
}

// PopProc: leaves the procedure with its result.
void kw_pop_proc() {
    if (!S.in_proc) {
        error("Not in procedure");
        return;
    }
    if (proc_result()) emit(" goto end_of_proc;");
}

}  // namespace qel2c
