// The smallest real engine: it runs the line markers and the end byte. The
// full p-code engine replaces this file.
#include "compiler.h"
#include "pcode.h"

int32_t run_pcode() {
    pcode_pc = 0;
    pcode_line = 0;
    pcode_offset = 0;
    int32_t status = 0;
    while (status == 0) {
        if (pcode_pc >= pcode_len) return 2;
        uint8_t op = pcode_buf[pcode_pc++];
        if (pcode_pc >= pcode_len) return 2;
        switch (op) {
            case op_end: status = 2; break;
            case op_line: pcode_line = read_pcode_number(); pcode_offset = 0; break;
            case op_stmt: pcode_offset = read_pcode_number(); break;
            case op_nop: break;
            default: status = 1; break;
        }
    }
    return status;
}
