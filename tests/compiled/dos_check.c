/* A translated program written by hand: it calls the entry points of the
   file-channel, file and directory, drive, time, wait and register-block
   commands in a scratch directory of its own, linked against the compiled
   runtime and the runtime library without the interpreter, and prints what
   they give. It runs headless, so the clock starts on 2000-01-01 at
   12:00:00; its input script raises Ctrl+Break during the last Wait, which
   ends the program at once. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "compiled/qel_lib.h"
#include "default_settings.h"

/* Run an entry point and print the error number it left behind (0 for none). */
#define CHECK(label, call)                                \
    do {                                                  \
        i_ERR_NO = 0;                                     \
        call;                                             \
        printf("%s: Err_No %ld\n", label, i_ERR_NO);      \
    } while (0)
/* The same for an entry point with an integer result. */
#define CHECK_INT(label, call)                                        \
    do {                                                              \
        i_ERR_NO = 0;                                                 \
        long v_ = (call);                                             \
        printf("%s: %ld, Err_No %ld\n", label, v_, i_ERR_NO);         \
    } while (0)
/* The same for an entry point with a string result. */
#define CHECK_STR(label, call)                                        \
    do {                                                              \
        i_ERR_NO = 0;                                                 \
        const char* s_ = (call);                                      \
        printf("%s: [%s], Err_No %ld\n", label, s_, i_ERR_NO);        \
    } while (0)

/* An empty file made through a channel. */
static void make_file(const char* name) {
    /* Channel 1 must be closed when this is called. */
    s_OpenOut(1, name);
    s_Close(1);
}

/* Every name a search gives, on one line. */
static void list_find(const char* label, const char* pattern, long attributes) {
    printf("%s:", label);
    const char* name = s_FindFirst(pattern, attributes);
    /* An empty name ends the list; the limit of 20 stops a search that would never run out. */
    for (int i = 0; *name && i < 20; ++i) {
        printf(" %s", name);
        name = s_FindNext();
    }
    printf("\n");
}

/* Runs before the other groups because the date it leaves behind is read again through int 21h in
   registers. */
static void time_and_date(void) {
    /* A string result lives in ret_str until the next command: one a line. */
    printf("Date %s\n", s_Date());
    printf("Time %s\n", s_Time());
    printf("Timer %ld\n", s_Timer());
    printf("GetDate %ld %ld %ld GetTime %ld %ld %ld\n", s_GetDate(0), s_GetDate(1), s_GetDate(2), s_GetTime(0),
           s_GetTime(1), s_GetTime(2));
    CHECK_INT("GetDate 3", s_GetDate(3));
    CHECK_INT("GetTime 4", s_GetTime(4));
    CHECK_INT("GetTime -1", s_GetTime(-1));
    /* 286 has 30 as its low byte, so the time printed below shows whether the rest is dropped. The
       year further down does the same with 16 bits: 67537 - 65536 = 2001. */
    s_SetTime(1, 256 + 30);
    s_SetTime(2, 7);
    s_SetTime(3, 50);
    printf("Timer %ld\n", s_Timer());
    printf("Time %s\n", s_Time());
    CHECK("SetTime 4", s_SetTime(4, 1));
    s_SetDate(0, 65536 + 2001);
    s_SetDate(1, 12);
    s_SetDate(2, 31);
    printf("Date %s\n", s_Date());
    CHECK("SetDate 3", s_SetDate(3, 1));
    s_SetTime(3, 0);
    /* 2000, 1500 and 500 milliseconds make the 4 seconds of the label, leading from second 7 to 11
       if the negative waits add nothing. */
    s_Wait(2000);
    s_Sleep(1500);
    s_Beep(440, 500);
    s_Wait(-5);
    s_Sleep(-5);
    printf("after 4 seconds of waits: second %ld\n", s_GetTime(2));
}

static void channels(void) {
    printf("FreeFile %ld\n", s_FreeFile());
    s_Open(1, 1, "DATA.BIN");
    s_Put(1, 'A');
    /* The low byte of 256 + 'B' is 66 and that of -1 is 255, so with byte-wide writes the file
       holds 65, 66, 255, 0. */
    s_Put(1, 256 + 'B');
    s_Put(1, -1);
    s_Put(1, 0);
    printf("Lof %ld Loc %ld\n", s_Lof(1), s_Loc(1));
    s_SetLoc(1, 1);
    printf("after SetLoc 1: Lof %ld Loc %ld\n", s_Lof(1), s_Loc(1));
    /* C leaves the evaluation order of printf arguments open, and each Get moves the position, so
       the results are taken into locals first. */
    long b1 = s_Get(1);
    long b2 = s_Get(1);
    long b3 = s_Get(1);
    long e1 = s_Eof(1);
    /* From position 1 three reads reach the end of the four bytes, so this one reads past it. */
    long b4 = s_Get(1);
    long e2 = s_Eof(1);
    printf("Get %ld %ld %ld Eof %ld Get %ld Eof %ld\n", b1, b2, b3, e1, b4, e2);
    s_SetLoc(1, 0);
    long e3 = s_Eof(1);
    printf("after SetLoc 0: Eof %ld Get %ld\n", e3, s_Get(1));
    s_Close(1);
    /* The spelling changes from DATA.BIN to data.bin to Data.Bin on purpose: all must reach one
       file. Appending makes its length 5 and leaves 65 as the first byte. */
    s_Open(2, 2, "data.bin");
    s_Put(2, 'C');
    s_Close(2);
    s_OpenIn(3, "Data.Bin");
    printf("appended: Lof %ld first %ld\n", s_Lof(3), s_Get(3));
    s_Close(3);
    /* Writing in place replaces only the first byte: 88 and 66 are then read, and the length stays
       5. */
    s_Open(4, 0, "data.bin");
    s_Put(4, 'X');
    s_Close(4);
    s_OpenIn(4, "data.bin");
    long c1 = s_Get(4);
    long c2 = s_Get(4);
    printf("mode 0 writes in place: %ld %ld, Lof %ld\n", c1, c2, s_Lof(4));
    s_Close(4);
    /* The emptied data.bin stays on disk for the OpenIn below and for FileExist in files_by_name. */
    s_OpenOut(5, "data.bin");
    printf("OpenOut truncates: Lof %ld\n", s_Lof(5));
    s_Close(5);

    CHECK("Open mode 0 of a missing file", s_Open(1, 0, "missing.bin"));
    printf("missing.bin made: %ld\n", s_FileExist("missing.bin"));
    CHECK("Open mode 3 on channel 99", s_Open(99, 3, "x.bin"));
    CHECK("Open mode -1", s_Open(1, -1, "x.bin"));
    CHECK("Open channel 0", s_Open(0, 1, "x.bin"));
    CHECK("OpenOut channel 21", s_OpenOut(21, "x.bin"));
    /* Four refused opens above used this name; this shows whether any of them created the file. */
    printf("x.bin made: %ld\n", s_FileExist("x.bin"));
    /* Besides keeping channel 6 busy for the next checks, this makes the a.bin that files_by_name
       later tries to rename onto. */
    s_OpenOut(6, "a.bin");
    CHECK("OpenIn of an open channel", s_OpenIn(6, "data.bin"));
    CHECK("SetLoc -1", s_SetLoc(6, -1));
    s_Close(6);
    CHECK("Close of a closed channel", s_Close(6));
    CHECK_INT("Get 7", s_Get(7));
    CHECK_INT("Eof 7", s_Eof(7));
    CHECK_INT("Lof 21", s_Lof(21));
    CHECK_INT("Loc 0", s_Loc(0));
    CHECK("Put 7", s_Put(7, 1));
    CHECK("SetLoc 7", s_SetLoc(7, 0));

    char name[16];
    /* Filling 1 to 19 leaves 20 as the one channel free. Closing 4 afterwards puts the gap in the
       middle, so FreeFile has to search for it. */
    for (int n = 1; n <= 19; ++n) {
        snprintf(name, sizeof name, "F%d", n);
        s_OpenOut(n, name);
    }
    printf("FreeFile with 1 to 19 open %ld\n", s_FreeFile());
    s_OpenOut(20, "F20");
    printf("FreeFile with all open %ld\n", s_FreeFile());
    s_Close(4);
    printf("FreeFile with 4 closed %ld\n", s_FreeFile());
    for (int n = 1; n <= 20; ++n)
        if (n != 4) s_Close(n);
    printf("FreeFile %ld\n", s_FreeFile());
}

static void files_by_name(void) {
    printf("FileExist %ld %ld %ld\n", s_FileExist("DATA.bin"), s_FileExist("nothere"), s_FileExist(NULL));
    /* Made here and used again by directories, which expects it to exist. */
    s_MkDir("SUB");
    printf("FileExist of a directory %ld\n", s_FileExist("sub"));
    s_Open(1, 1, "moved.bin");
    s_Put(1, 'M');
    s_Close(1);
    /* The refused renames must leave moved.bin in place, because the last rename of the group
       moves it. */
    CHECK("Rename missing", s_Rename("nothere", "x"));
    CHECK("Rename onto a file", s_Rename("moved.bin", "A.BIN"));
    CHECK("Rename onto a directory", s_Rename("moved.bin", "sub"));
    /* Later lines, here and in directories, still call it sub, so they count on this rename being
       refused. */
    CHECK("Rename a directory", s_Rename("sub", "sub2"));
    CHECK("Rename", s_Rename("MOVED.BIN", "kept.bin"));
    printf("moved.bin %ld kept.bin %ld\n", s_FileExist("moved.bin"), s_FileExist("kept.bin"));
    CHECK_INT("GetAttrib", s_GetAttrib("kept.bin"));
    /* 33 is the DOS archive bit 32 plus the read-only bit 1. Writing 32 further down clears
       read-only, so the second Kill can be compared with the first. */
    s_SetAttrib("kept.bin", 33);
    CHECK_INT("GetAttrib after SetAttrib 33", s_GetAttrib("KEPT.BIN"));
    CHECK("Kill a read-only file", s_Kill("kept.bin"));
    s_SetAttrib("kept.bin", 32);
    CHECK("Kill", s_Kill("kept.bin"));
    printf("kept.bin %ld\n", s_FileExist("kept.bin"));
    CHECK("Kill again", s_Kill("kept.bin"));
    CHECK("Kill a directory", s_Kill("sub"));
    CHECK_INT("GetAttrib missing", s_GetAttrib("nothere"));
    CHECK("SetAttrib missing", s_SetAttrib("nothere", 1));
    /* Three separators are tried: backslash, drive colon and forward slash. */
    printf("GetFileName [%s]\n", s_GetFileName("C:\\DIR\\FILE.TXT"));
    printf("GetFileName [%s]\n", s_GetFileName("A:NAME"));
    printf("GetFileName [%s]\n", s_GetFileName("dir/sub/x.y"));
}

static void directories(void) {
    CHECK("MkDir of an existing directory", s_MkDir("sub"));
    CHECK("SetDir", s_SetDir("Sub"));
    const char* dir = s_GetDir();
    const char* last = strrchr(dir, '\\');
    int lower = 0;
    /* The scratch path differs between runs, so only its stable parts are printed, with a count
       that stays 0 when the path is upper case with backslashes. The string is used up before the
       next command can replace it. */
    for (const char* p = dir; *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || *p == '/') ++lower;
    printf("GetDir starts [%.3s] ends [%s], %d lower-case letters or slashes\n", dir, last ? last + 1 : "", lower);
    CHECK("SetDir ..", s_SetDir(".."));
    CHECK("SetDir nowhere", s_SetDir("nowhere"));
    CHECK("KillDir nowhere", s_KillDir("nowhere"));
    CHECK("KillDir", s_KillDir("SUB"));
    /* Attribute 16 lets directories match, so an empty name means that sub is gone. */
    printf("sub after KillDir: [%s]\n", s_FindFirst("SUB", 16));
}

static void find(void) {
    /* A directory of its own keeps the files left by the earlier groups out of the listings. */
    s_MkDir("find");
    s_SetDir("find");
    make_file("alpha.txt");
    make_file("beta.dat");
    make_file("locked.txt");
    make_file(".hidden");
    s_SetAttrib("locked.txt", 33);
    s_MkDir("dir1");
    /* The masks combine DOS attribute bits: 1 read-only, 2 hidden, 16 directory, 32 archive; 34 is
       therefore archive and hidden. */
    list_find("*.* 0", "*.*", 0);
    list_find("*.* 16", "*.*", 16);
    list_find("*.TXT 33", "*.TXT", 33);
    list_find("*.* 34", "*.*", 34);
    list_find("*.txt 32", "*.txt", 32);
    CHECK_STR("FindFirst nomatch", s_FindFirst("nomatch.*", 0));
    CHECK_STR("FindNext after the end", s_FindNext());
    s_SetAttrib("locked.txt", 32);
    s_SetDir("..");
}

static void drives(void) {
    printf("GetDrive %s\n", s_GetDrive());
    printf("SetDrive c: reports at least 5 drives: %d\n", s_SetDrive("c:") >= 5);
    /* The comma operator fixes the order: the drive is set before it is read. */
    printf("SetDrive Q leaves %s\n", (s_SetDrive("Q"), s_GetDrive()));
    /* The amounts depend on the machine, so only their sign is printed. */
    printf("Dfree is a byte count: %d, Free is positive: %d\n", s_Dfree() >= 0, s_Free() > 0);
}

static void registers(void) {
    /* This is 0x12345678, so AL is 0x78 = 120, AH 0x56 = 86 and AX 0x5678 = 22136. */
    s_SetReg(16, 305419896);
    printf("AL %ld AH %ld AX %ld\n", s_ReadReg(0), s_ReadReg(4), s_ReadReg(8));
    /* Only the low half should change: 0x1234FFFF, printed as 305463295. */
    s_SetReg(8, -1);
    printf("EAX after AX -1: %ld\n", s_ReadReg(16));
    CHECK("SetReg 30", s_SetReg(30, 0));
    CHECK_INT("ReadReg -1", s_ReadReg(-1));
    s_SetReg(4, 0x2A);
    /* The low byte of 0x121 is 0x21, and function 2Ah asks DOS for the date. With 2001-12-31 set
       earlier, that is CX 2001, DH 12, DL 31 and AL 1 for Monday. */
    s_Int86(0x121);
    printf("int 21h 2Ah: CX %ld DH %ld DL %ld AL %ld\n", s_ReadReg(9), s_ReadReg(6), s_ReadReg(2), s_ReadReg(0));
    s_SetReg(8, 7);
    s_Int86(0x61);
    printf("an interrupt nobody serves keeps AX %ld\n", s_ReadReg(8));
}

static void programs(void) {
    printf("Exec %ld", s_Exec("exit 3"));
    printf(" %ld", s_Exec("echo hi > made.txt"));
    printf(", made.txt %ld\n", s_FileExist("made.txt"));
}

void proc_main(void) {
    /* mkdtemp overwrites the six X characters in place, so this must be a writable array. */
    char scratch[] = "/tmp/qel_dos_check_XXXXXX";
    if (!mkdtemp(scratch) || chdir(scratch) != 0) {
        printf("no scratch directory\n");
        return;
    }
    /* With end_error 0 a failing command records its number and the program goes on, which the
       checks below need. */
    end_error = 0;
    /* Must precede any FindFirst, so it cannot move below the groups. */
    CHECK_STR("FindNext before FindFirst", s_FindNext());
    time_and_date();
    channels();
    files_by_name();
    directories();
    find();
    drives();
    registers();
    programs();

    char command[64];
    snprintf(command, sizeof command, "rm -rf '%s'", scratch);
    /* The process leaves the directory before removing it, and does so before the final wait,
       after which nothing more runs. */
    if (chdir("/") != 0 || system(command) != 0) printf("scratch directory left behind\n");
    printf("waiting for Ctrl+Break");
    /* The text has no line end and the wait below ends the program, so it is flushed now. */
    fflush(stdout);
    s_Wait(60000);
    printf("not reached\n");
}
