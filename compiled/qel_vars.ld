/* Linker script fragment for translated programs (qelcc passes it): the
   program's own variables, each in a section of its own (the C file is
   compiled with -fdata-sections), gathered into one section qel_vars after
   .bss, string variables first, so that the runtime lets Peek read them
   all and Poke write the numbers. */
SECTIONS
{
  qel_vars :
  {
    __start_qel_vars = .;
    *qel_program.o(.bss.s_* .data.s_*)
    . = ALIGN(16);
    __qel_vars_numbers = .;
    *qel_program.o(.bss.i_* .data.i_* .bss.f_* .data.f_*)
    __stop_qel_vars = .;
  }
}
INSERT AFTER .bss;
