/* The header every translated Qel Basic program includes. It declares the
   contract between the C file that qel2c writes and the compiled runtime:
   the settings block the program defines, the globals and entry points the
   runtime defines, the string, DATA, printing and input functions, one s_
   function per command (with argument-count variants), and main. The
   runtime's own C++ sources include it too (with QEL_LIB_NO_MAIN), so every
   name here has C linkage. */
#ifndef QEL_LIB_H
#define QEL_LIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A runtime function that never calls back into the program's file, so
   that the file's own statics stay where the compiler keeps them across
   its calls. */
#if defined(__GNUC__)
#define QEL_LEAF __attribute__((leaf))
#else
#define QEL_LEAF
#endif

/* Depth of the Gosub return stack each translated function keeps. */
#define QEL_GOSUB_DEPTH 1024
/* The string temporaries: a ring of 256-byte buffers. Every string a call
   builds (an argument, a join, a command's string result) takes the next
   one, the oldest being reused, so that strings nested in one expression
   never overwrite each other whatever the order C evaluates them in; the
   slot numbers translated code passes are not needed. */
#define QEL_STRING_TEMPS 256

/* Settings block: defined by the translated program, read by the runtime. */
extern int total_sam;
extern int total_mod;
extern int total_sprites;
extern int max_mem_bank;
extern int total_anim;
extern int total_object;
extern long data_length;
extern unsigned char data[];

/* Globals of the runtime that translated code uses. */
extern int end_error;
extern long data_pointer;
extern int cur_file;
extern char ret_str[256];
extern char tmp_str[QEL_STRING_TEMPS][256];
extern long i_ERR_NO;
extern long i_ERR_LN;
extern long i_MAXBANK;
extern long i_PCODEBASE;
extern long i_VAR_BASE;
extern long i_PARAM;
extern float f_PARAM;
extern char *s_PARAM;
extern int g_argc;
extern char **g_argv;
extern unsigned char out_of_mem;
extern int malfreecntr;

/* Runs the program's body on the stack translated code runs on, which lies
   below 2 GiB so that every address VarPtr gives fits in 32 bits (on the
   host's own stack when that stack cannot be made). */
int qel_run_program(void (*body)(void));

/* Where a Ctrl+Break is recorded: the own keyboard handler's flag and the
   DOS extender's record. */
extern volatile unsigned char ctrl_break;
extern volatile int extender_break_record;
/* The end of a batch of loop polls: the virtual PC moves on by the time
   the batch took, then Ctrl+Break is polled; the polls of the next batch. */
int qel_poll_batch(void) QEL_LEAF;

/* Start-up, the ways a program ends, Ctrl+Break and errors. */
void prog_ini(void);
void prog_end(void);
void prog_end2(void);
void defaults(void);
void check_break(void) QEL_LEAF;
void error(int n);
void td_latch_error(int code, const char *name);
char *td_error_text(int n);

/* Strings: variables own heap copies; expressions use the temporaries.
   Every string built holds at most 255 characters, the rest dropped. */
char *set_str(char **variable, const char *value);
void str_free(char **variable);
char *str_ps(int slot, const char *s);
char *str_pc(int slot, const char *a, const char *b);
long str_pm(int slot, const char *a, const char *b);

/* DATA items. */
long read_int(void);
char *read_str(void);

/* Printing to the screen, to a file channel and to the printer. */
void s_print_i(long v);
void s_print_s(const char *s);
void s_print_f(float v);
void s_print_tab(void);
void s_print_newline(void);
void f_print_i(long v);
void f_print_s(const char *s);
void f_print_f(float v);
void f_print_tab(void);
void f_print_newline(void);
void s_lprint_i(long v);
void s_lprint_s(const char *s);
void s_lprint_f(float v);
void s_lprint_tab(void);
void s_lprint_newline(void);

/* Input from the keyboard and from a file channel. */
char *s_input_str(void);
float s_input_float(void);
long s_input_int(void);
char *f_input_str(void);
float f_input_float(void);
long f_input_int(void);

/* The polygon list of Polygon and Polyline. */
void push_poly_parm(long value);
void s_Polygon(void);
void s_Polyline(void);
void free_poly_parms(void);

#ifndef __cplusplus
/* Integer division and remainder as translated programs write them: by
   zero they are run-time error 9 ("Division By Zero") and give 0, never a
   crash; with a float operand the division is the float one. */
static inline long qel_idiv(long a, long b) {
    if (b == 0) {
        error(9);
        return 0;
    }
    if (b == -1) return (long)(0UL - (unsigned long)a);
    return a / b;
}
static inline long qel_imod(long a, long b) {
    if (b == 0) {
        error(9);
        return 0;
    }
    if (b == -1) return 0;
    return a % b;
}
static inline float qel_fdiv(float a, float b) { return a / b; }
static inline double qel_ddiv(double a, double b) { return a / b; }
#define qel_div(a, b) \
    _Generic((a) + (b), float: qel_fdiv, double: qel_ddiv, long double: qel_ddiv, default: qel_idiv)((a), (b))
/* A real operand of a remainder takes its integer part; one outside the
   32-bit range (or not a number) gives -2147483648, never undefined
   behaviour. */
static inline long qel_ftol(double v) {
    return v > -2147483649.0 && v < 2147483648.0 ? (long)v : -2147483647L - 1;
}
static inline long qel_ltol(long v) { return v; }
#define qel_tol(v) _Generic((v), float: qel_ftol, double: qel_ftol, long double: qel_ftol, default: qel_ltol)(v)
#define qel_mod(a, b) qel_imod(qel_tol(a), qel_tol(b))
/* The bit operators act on the integer parts of real operands. */
#define qel_and(a, b) (qel_tol(a) & qel_tol(b))
#define qel_or(a, b) (qel_tol(a) | qel_tol(b))
#define qel_xor(a, b) (qel_tol(a) ^ qel_tol(b))
/* An array index checked against its dimension's size (its highest index,
   the array's ac_ constant): inside, the index itself; outside, run-time
   error 12 ("Out of Range"), after which (OnErrorContinue) the index of a
   spare element the translator declares past the dimension: for a read
   one that nothing writes (0 or no text), for a write another one. */
static inline long qel_index(long i, long top, long spare) {
    if (__builtin_expect((unsigned long)i <= (unsigned long)top, 1)) return i;
    error(12);
    return spare;
}
#define qel_ix(i, top) qel_index(qel_tol(i), (top), (top) + 1)
#define qel_iw(i, top) qel_index(qel_tol(i), (top), (top) + 2)
#endif

/* Command entry points, generated from the command table (the test of this
   header compares this block with the table). */
/* BEGIN ENTRY POINTS */
void s_Open(long, long, const char*);
void s_Close(long);
void s_Randomize(long);
long s_Getc(const char*, long);
char* s_Chr(long);
long s_Len(const char*);
char* s_Hex(long);
char* s_Oct(long);
char* s_Str(long);
long s_Val(const char*);
long s_Abs(long);
long s_Sgn(long);
long s_Asc(const char*);
long s_Rnd(long);
char* s_String(long, const char*);
char* s_ToLower(const char*);
char* s_ToUpper(const char*);
long s_Instr(long, const char*, const char*);
char* s_Right(const char*, long);
char* s_Left(const char*, long);
char* s_Mid(const char*, long, long);
void s_SetReg(long, long);
long s_ReadReg(long);
void s_Int86(long);
long s_Lof(long);
long s_Loc(long);
long s_FreeFile(void);
long s_Exec(const char*);
char* s_GetDir(void);
void s_SetDir(const char*);
void s_MkDir(const char*);
long s_Get(long);
void s_Put(long, long);
long s_Eof(long);
void s_SetLoc(long, long);
long s_Free(void);
long s_Dfree(void);
void s_Rename(const char*, const char*);
long s_GetAttrib(const char*);
void s_SetAttrib(const char*, long);
long s_GetTime(long);
long s_GetDate(long);
void s_SetTime(long, long);
void s_SetDate(long, long);
char* s_Date(void);
char* s_Time(void);
void s_Beep(long, long);
void s_Wait(long);
void s_Kill(const char*);
char* s_GetDrive(void);
long s_SetDrive(const char*);
char* s_FindFirst(const char*, long);
char* s_FindNext(void);
char* s_Inkey(void);
long s_ScanCode(void);
long s_WaitKey(void);
void s_Sleep(long);
long s_Peek(long);
long s_Deek(long);
long s_Leek(long);
void s_Poke(long, long);
void s_Doke(long, long);
void s_Loke(long, long);
void s_Break(long);
void s_KillDir(const char*);
char* s_Bin(long);
void s_Erase(long);
void s_EraseAll(void);
void s_Bswap(long, long);
void s_Reserve(long, long);
void s_Bclear(long);
void s_Bload(const char*, long);
void s_Bsave(const char*, long);
long s_Start(long);
long s_Length(long);
void s_Bresize(long, long);
char* s_Bank(long);
void s_Brename(long, const char*);
long s_Timer(void);
void s_Mode(long);
void s_Cls0(void);
void s_Cls1(long);
void s_Cls5(long, long, long, long, long);
void s_Cline(void);
void s_DelLine(void);
void s_GetText(long, long, long, long, long);
void s_Locate(long, long);
void s_InsLine(void);
void s_CopyText(long, long, long, long, long, long);
void s_PutText(long, long, long);
void s_Cursor(long);
long s_GetPaper(void);
long s_GetInk(void);
void s_Paper(long);
void s_Ink1(long);
void s_Ink2(long, long);
long s_CursX(void);
long s_CursY(void);
void s_Window(long, long, long, long);
char* s_GetChar(long, long);
long s_GetWinRight(void);
long s_GetWinBottom(void);
long s_GetWinLeft(void);
long s_GetWinTop(void);
long s_GetScrX(void);
long s_GetScrY(void);
long s_MouseAvail(void);
long s_MouseIn(long, long, long, long);
void s_MouseShow(void);
void s_MouseHide(void);
void s_MouseLocate(long, long);
long s_MouseX(void);
long s_MouseY(void);
long s_MouseKey(void);
long s_WaitMouse(void);
long s_GetMaxArg(void);
char* s_GetArg(long);
void s_Bjoin(long, long);
void s_EraseSprite(void);
void s_LoadSprite1(const char*);
void s_LoadSprite2(const char*, long);
void s_SaveSprite(const char*);
void s_InsSprite(long);
void s_DelSprite(long);
void s_CopyFrontToBack(void);
long s_GetSpriteMaxX(long);
long s_GetSpriteMaxY(long);
long s_GetMaxSprite(void);
long s_GetSpriteBase(long);
long s_DetectVGA(void);
void s_GetSprite(long, long, long, long, long);
void s_PasteIcon(long, long, long);
void s_PasteSprite(long, long, long);
void s_DoubleBuffer0(void);
void s_DoubleBuffer1(long);
void s_Update(void);
void s_ScreenCopy(long, long, long, long, long, long, long, long);
void s_Shift(long);
void s_ShiftDown(long, long, long);
long s_GetScreen(void);
void s_ScreenSwap(void);
void s_CopyBackToFront(void);
void s_PSet2(long, long);
void s_PSet3(long, long, long);
long s_PGet(long, long);
void s_Box(long, long, long, long);
void s_Bar(long, long, long, long);
long s_GetPixel(long, long);
void s_Pixel2(long, long);
void s_Pixel3(long, long, long);
void s_Fill(long, long);
void s_WaitVbl(void);
void s_Line(long, long, long, long);
void s_LoadFont(const char*, long);
void s_SetFont(long);
void s_FadeOut(void);
void s_FadeIn(void);
void s_ShiftUp(long, long, long);
void s_SetColour(long, long);
long s_GetColour(long);
void s_SetPalette(long);
long s_Rgb(long, long, long);
void s_PaletteBlack(void);
long s_FindClosest(long);
void s_ReserveAsScreen(long, long, long);
void s_ScreenMCopy(long, long, long, long, long, long, long, long);
long s_MouseMoved(void);
long s_MouseVisible(void);
long s_JoyX(long);
long s_JoyDetect(void);
void s_FastKey(long);
long s_ScanKey(void);
void s_SetDefaultFreq(long);
void s_SamStop(void);
void s_SetDMA(long);
long s_GetDefaultFreq(void);
void s_SamDel(long);
void s_SetFreq(long, long);
void s_SamQueue(long);
void s_SamPlay(long);
void s_LoadSam(const char*, long);
long s_SamPlaying(void);
void s_SamVol(long, long, long);
void s_LoadMod(const char*, long);
void s_ModPlay(long);
void s_ModStop(void);
void s_ModResume(void);
long s_ModActive(void);
void s_ModDel(long);
void s_ModVol(long);
void s_Screen(long);
void s_SetMask(long);
void s_ScreenDCopy(long, long, long, long, long, long, long, long);
void s_ClearKey(void);
long s_Max(long, long);
long s_Min(long, long);
long s_JLeft(long);
long s_JRight(long);
long s_JUp(long);
long s_JDown(long);
void s_Center(const char*);
void s_Cmove(long, long);
void s_DefaultPalette(void);
void s_ReserveZone(long);
void s_SetZone(long, long, long, long, long);
long s_MouseZone(void);
long s_Zone(long, long);
void s_GetSpritePalette(void);
void s_DCls0(void);
void s_DCls1(long);
void s_DCls5(long, long, long, long, long);
void s_AutoUpdate(long);
void s_LoadScreen1(const char*);
void s_LoadScreen2(const char*, long);
void s_SaveScreen1(const char*);
void s_SaveScreen2(const char*, long);
void s_GetPalette1(long);
void s_GetPalette2(long, long);
void s_SpriteOn(long);
void s_SpriteOff0(void);
void s_SpriteOff1(long);
void s_Sprite(long, long, long, long);
long s_SpriteCol(long);
long s_SpriteInCol(long, long);
void s_Priority(long);
long s_Hrev(long);
long s_Vrev(long);
long s_Rev(long);
void s_LoadBmp1(const char*);
void s_LoadBmp2(const char*, long);
void s_SaveBmp1(const char*);
void s_SaveBmp2(const char*, long);
void s_ScreenToFront(long);
long s_GetScreenInFront(void);
void s_LimitMouse(long, long, long, long);
long s_JoyY(long);
long s_JoyFire(long);
void s_UpDateEvery(long);
void s_ScreenOffset(long, long);
float s_Sqrt(float);
float s_Cos(float);
float s_Tan(float);
float s_Sin(float);
float s_Log(float);
void s_SetPercission(long);
long s_FileExist(const char*);
void s_SetTypeRate(long, long);
long s_KeyState(void);
long s_GetBit(long, long);
long s_Rotate(long, long);
void s_Circle(long, long, long);
void s_Ellipse(long, long, long, long);
long s_KeyPressed(long);
long s_Cup(void);
long s_Cdown(void);
long s_Cleft(void);
long s_Cright(void);
void s_MapBank(long);
void s_MapDraw(long, long);
void s_MapMove(long, long);
long s_GetMapX(void);
long s_GetMapY(void);
void s_OpenIn(long, const char*);
void s_OpenOut(long, const char*);
long s_Win(long, long, long, const char*);
char* s_Fsel(long, long, const char*, const char*);
long s_GetSpriteX(long);
long s_GetSpriteY(long);
void s_BCopy(long, long);
void s_Shadow(long);
void s_ShadowColour(long);
void s_Bold(long);
void s_Underline(long);
char* s_GetFileName(const char*);
void s_Italic(long);
void s_SetPrinter(long);
long s_GetPrinterStatus(void);
void s_Text(long, long, const char*);
void s_Zoom8(long, long, long, long, long, long, long, long);
void s_Zooma(long, long, long, long, long, long, long, long, long, long);
long s_ZoomIn(long, long, long);
void s_ScreenHrev(long);
void s_ScreenVrev(long);
void s_ScreenRev(long);
void s_ScreenRemap(long, long);
void s_SpriteEdge(long);
void s_SpriteTrim(long);
void s_SetMouseSpeed(long, long, long);
void s_SpriteRemap(long);
void s_LoadPcx1(const char*);
void s_LoadPcx2(const char*, long);
long s_GetKeyPressed(void);
long s_ScanCodeToKeyPressed(long);
void s_Plot(long, long);
void s_Draw(long, long);
void s_ScreenDualCopy(long, long, long, long, long, long, long, long, long);
void s_TdMove(long, long);
void s_TdTurn(long, long);
void s_TdSideStep(long, long);
void s_TdMoveUp(long, long);
void s_TdSetFall(long, long);
void s_TdSetHeight(long, long);
long s_TdGetHeight(long);
void s_TdSetGravity(long);
long s_TdGetFloorHeight(long);
long s_TdGetCeilHeight(long);
long s_TdGetAreaType(long);
void s_TdRemoveObjectAuto(long);
long s_TdHasObjectAuto(long);
long s_TdGetObjectX(long);
void s_TdObject7(long, long, long, long, long, long, const char*);
void s_TdObjecta(long, long, long, long, long, long, const char*, float, float, float);
void s_TdSetObject(long, long, long, const char*);
void s_TdSetViewDir(long, long);
long s_TdGetViewDirX(void);
void s_TdSetScreenSize(long, long, long, long);
long s_TdObjectVisible1(long);
long s_TdObjectVisible4(long, long, long, long);
void s_TdLoadMap(const char*);
void s_TdSetShade(long);
long s_TdGetLight(void);
void s_TdSetLight(long);
void s_TdClearCol(long);
long s_TdTestObjectCol(long);
long s_TdGetObjectCol(long);
void s_TdLoadTexture(const char*, const char*);
void s_TdEraseTexture(void);
void s_TdSetTopTexture(long, const char*);
void s_TdSetWall5(long, long, long, long, long);
void s_TdSetWall7(long, long, long, long, long, long, long);
long s_TdGetWallX(long);
char* s_TdGetTopTexture(long);
long s_TdGetDistance(long, long);
void s_TdSetMinWallHeight(long);
void s_TdRemoveWallAuto(long);
void s_TdSetAuto(long, long, long, long, long, long, long, long);
void s_TdSetAnim(long, long);
void s_TdAnim2(long, const char*);
void s_TdAnim3(long, const char*, long);
void s_TdSetPalette(long);
void s_TdMakePalette(long, long, long);
void s_TdMakeTable(long, long, long, long, long);
void s_TdRender(void);
void s_TdObjectOff(long);
long s_TdGetMaxShade(void);
void s_TdSetFloorHeight(long, long, long);
void s_TdSetCeilHeight(long, long, long);
void s_TdSetBackFade(long, long);
long s_TdGetArea(long);
long s_TdHasWallAuto(long);
long s_TdGetPointX(long);
long s_TdGetPointY(long);
long s_TdGetObjectY(long);
long s_TdGetObjectZ(long);
long s_TdGetObjectAngle(long);
long s_TdGetViewDirY(void);
void s_TdClearWallCol(long);
void s_TdClearObjectCol(long);
long s_TdTestWallCol(long);
long s_TdGetWallCol(long);
void s_TdSetMidTexture(long, const char*);
void s_TdSetBotTexture(long, const char*);
void s_TdSetFloorTexture(long, const char*);
void s_TdSetCeilTexture(long, const char*);
long s_TdGetWallX2(long);
long s_TdGetWallY(long);
long s_TdGetWallY2(long);
char* s_TdGetMidTexture(long);
char* s_TdGetBotTexture(long);
char* s_TdGetFloorTexture(long);
char* s_TdGetCeilTexture(long);
void s_Triangle7(long, long, long, long, long, long, long);
void s_Triangled(long, long, long, long, long, long, long, long, long, long, long, long, long);
void s_MTriangle7(long, long, long, long, long, long, long);
void s_MTriangled(long, long, long, long, long, long, long, long, long, long, long, long, long);
void s_Load3dObject(const char*, const char*);
void s_Draw3dObject(long, long, long, float, float, float, const char*);
void s_Set3dObjectPoint(const char*, long, long, long, long);
void s_Erase3dObject0(void);
void s_Erase3dObject1(const char*);
void s_Set3dObject(long, float, float, float);
long s_GetSamLength(long);
long s_GetSamBase(long);
void s_SetSamStart(long, long);
void s_SetSamLength(long, long);
long s_ReadHiLoWord(long);
void s_WriteHiLoWord(long, long);
long s_LoByte(long);
long s_HiByte(long);
void s_Rectangle(long, long, long, long, long, long, long, long, long);
void s_MRectangle(long, long, long, long, long, long, long, long, long);
long s_InLine(long, long, long, long, long, long);
long s_LLGetTotal(long);
void s_LLGetNext(long);
void s_LLGetPrev(long);
void s_LLGetStart(long);
void s_LLGetEnd(long);
void s_LLInsert(long, long);
void s_LLDelete(long);
void s_LLClear1(long);
void s_LLClear2(long, long);
void s_LLDeleteAll(long);
void s_LLSwapPrev(long);
void s_LLSwapNext(long);
void s_LLSetB(long, long, long);
void s_LLSetW(long, long, long);
void s_LLSetD(long, long, long);
long s_LLGetB(long, long);
long s_LLGetW(long, long);
long s_LLGetD(long, long);
long s_LLGetDataLength(long);
long s_LLIsNext(long);
long s_LLIsPrev(long);
void s_ConvertFreq(long, long, long);
long s_ModGetNote(long, long);
long s_ModGetEffect(long, long);
long s_ModGetEffectParam(long, long);
void s_ModSetNote(long, long, long, long, long, long, long, long);
long s_ModGetOctave(long, long);
long s_ModGetSample(long, long);
void s_ModTranspose(long, long);
void s_PokeHiLoWord(long, long);
void s_BankLoadMod(long, long);
long s_ModGetPlayPattern(void);
long s_ModGetPlayRow(void);
long s_ModGetPlayIndex(void);
/* END ENTRY POINTS */

/* The program's main body, written by the translator. */
void proc_main(void);

#ifdef __cplusplus
}
#endif

#if !defined(QEL_LIB_NO_MAIN) && !defined(__cplusplus)
/* The Ctrl+Break poll at the top of every loop iteration, without a call
   while no break is recorded anywhere: the runtime's check_break runs when
   one is (it tells whether that break counts), and the runtime moves the
   virtual PC on once per batch of polls.
   The count of the batch belongs to the program's file: with GCC on
   x86-64 it lives in a register of its own (one the runtime's code keeps
   across its calls), so that counting costs a loop no memory access; a
   count outside 1 to 255 (a register not yet set) starts a new batch. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(QEL_POLLS_IN_MEMORY)
register long qel_polls_left __asm__("r15");
#else
static long qel_polls_left __attribute__((unused)) = 256;
#endif
#define QEL_POLLS_START() (qel_polls_left = 256)
#define check_break()                                                            \
    (__builtin_expect((ctrl_break | extender_break_record) != 0, 0) ? check_break() \
     : __builtin_expect((unsigned long)--qel_polls_left - 1 < 255, 1) ? (void)0     \
                                                     : (void)(qel_polls_left = qel_poll_batch()))

/* Starts the runtime, runs the program and ends it. */
static void qel_program_body(void) {
    QEL_POLLS_START();
    prog_ini();
    proc_main();
    prog_end();
}

/* Stores the command line and runs the program on its own stack. */
int main(int argc, char **argv) {
    g_argc = argc;
    g_argv = argv;
    return qel_run_program(qel_program_body);
}
#endif

#endif /* QEL_LIB_H */
