/* A translated program written by hand: it calls the entry points of the
   string, number and program-argument commands and prints what they give.
   It runs with the arguments "one", "two" and a text of 300 x's. It ends
   with SetPercission 9, a run-time error. */
#include <stdio.h>
#include <string.h>

#include "compiled/qel_lib.h"
#include "default_settings.h"

/* A string result as a translated program takes it: copied at once. */
static const char* take(const char* result) {
    /* The four slots are used in turn, so a pointer stays good for three more calls and the fourth
       overwrites it. strcpy checks no length: a result may have at most 255 characters besides its
       ending zero. */
    static char copies[4][256];
    static int next = 0;
    char* c = copies[next++ % 4];
    strcpy(c, result);
    return c;
}

static void show_str(const char* what, const char* result) { printf("%s [%s]\n", what, take(result)); }
static void show_int(const char* what, long result) { printf("%s %ld\n", what, result); }
/* Nine significant digits tell any two different floats apart, so a change in the last bit shows. */
static void show_real(const char* what, float result) { printf("%s %.9g\n", what, (double)result); }

void proc_main(void) {
    char long_text[301];
    memset(long_text, 'x', 300);
    long_text[300] = 0;

    /* The byte C8 is 200, but -56 if it is read as a signed char. */
    show_int("Asc 200:", s_Asc("\xC8"));
    show_int("Asc A:", s_Asc("AB"));
    show_int("Asc empty:", s_Asc(""));
    show_int("Getc 200:", s_Getc("a\xC8", 2));
    show_int("Getc 0:", s_Getc("abc", 0));
    show_int("Getc behind:", s_Getc("abc", 4));
    show_str("Chr 65:", s_Chr(65));
    /* 322 is 256 + 66, so its low byte alone would be the letter B. */
    show_str("Chr 322:", s_Chr(322));
    show_str("Chr 0:", s_Chr(0));
    show_int("Len:", s_Len("hello"));
    show_int("Len null:", s_Len(NULL));

    show_str("Hex 255:", s_Hex(255));
    show_str("Hex -1:", s_Hex(-1));
    show_str("Oct 8:", s_Oct(8));
    show_str("Str -7:", s_Str(-7));
    /* One more than the largest signed 32-bit value; cut to 32 bits it would print as -2147483648. */
    show_str("Str 2^31:", s_Str(2147483648L));
    show_str("Bin 5:", s_Bin(5));
    show_str("Bin 300:", s_Bin(300));
    show_str("Bin -1:", s_Bin(-1));
    show_int("Val '  42x':", s_Val("  42x"));
    show_int("Val '-5':", s_Val("-5"));
    show_int("Val empty:", s_Val(""));
    show_int("Val null:", s_Val(NULL));

    show_str("String 3 ab:", s_String(3, "ab"));
    show_str("String 0 ab:", s_String(0, "ab"));
    {
        /* 200 times "ab" would be 400 characters, more than a slot of take() holds, so the length
           and the last characters show where the result was cut. */
        const char* cut = take(s_String(200, "ab"));
        size_t n = strlen(cut);
        /* Without the test for n < 3 the unsigned subtraction would wrap and point outside the
           copy. */
        printf("String 200 ab: length %ld, ends [%s]\n", (long)n, cut + (n < 3 ? 0 : n - 3));
    }
    show_str("ToLower:", s_ToLower("MiXeD 9!"));
    show_str("ToUpper:", s_ToUpper("MiXeD 9!"));
    show_str("ToUpper null:", s_ToUpper(NULL));
    show_int("Instr 0 abcabc ca:", s_Instr(0, "abcabc", "ca"));
    /* The b's stand at positions 2 and 5, so a search that ignored the start 4 would find the
       first one. */
    show_int("Instr 4 abcabc b:", s_Instr(4, "abcabc", "b"));
    show_int("Instr 1 abc null:", s_Instr(1, "abc", NULL));
    show_int("Instr 1 null a:", s_Instr(1, NULL, "a"));
    show_int("Instr 3 abc bc:", s_Instr(3, "abc", "bc"));
    show_int("Instr 1 abc x:", s_Instr(1, "abc", "x"));
    show_str("Left abc 2:", s_Left("abc", 2));
    show_str("Left abc -1:", s_Left("abc", -1));
    show_int("Left 300 x's 300, length:", (long)strlen(take(s_Left(long_text, 300))));
    show_str("Right abc 5:", s_Right("abc", 5));
    show_str("Right abc 2:", s_Right("abc", 2));
    show_str("Right abc 0:", s_Right("abc", 0));
    show_str("Mid hello 2 3:", s_Mid("hello", 2, 3));
    show_str("Mid hi 5 2:", s_Mid("hi", 5, 2));
    show_str("Mid hello 0 2:", s_Mid("hello", 0, 2));
    show_str("Mid hello 4 99:", s_Mid("hello", 4, 99));

    show_int("Abs -5:", s_Abs(-5));
    show_int("Sgn -9:", s_Sgn(-9));
    show_int("Sgn 0:", s_Sgn(0));
    show_int("Sgn 9:", s_Sgn(9));
    show_int("Max -3 2:", s_Max(-3, 2));
    show_int("Min -3 2:", s_Min(-3, 2));
    show_int("GetBit 5 0:", s_GetBit(5, 0));
    show_int("GetBit 5 1:", s_GetBit(5, 1));
    /* -1 has every bit set, and 31 is the top bit of a 32-bit value. */
    show_int("GetBit -1 31:", s_GetBit(-1, 31));
    show_int("Rnd 0:", s_Rnd(0));
    {
        long first[20];
        int in_range = 1, repeated = 1;
        s_Randomize(1234);
        for (int i = 0; i < 20; ++i) {
            first[i] = s_Rnd(10);
            if (first[i] < 0 || first[i] > 9) in_range = 0;
        }
        /* The same seed must bring back the same 20 numbers, so no other s_Rnd call may come
           between a seeding and its loop. Only the two flags are printed, which keeps the
           generator's own numbers out of the output. */
        s_Randomize(1234);
        for (int i = 0; i < 20; ++i)
            if (s_Rnd(10) != first[i]) repeated = 0;
        printf("Rnd 10 in 0 to 9: %d, repeated after Randomize: %d\n", in_range, repeated);
    }

    s_SetPercission(2);
    show_real("Sqrt 2:", s_Sqrt(2.0f));
    show_real("Sqrt 1e10:", s_Sqrt(1e10f));
    show_real("Sqrt 1e-20:", s_Sqrt(1e-20f));
    show_real("Cos 0:", s_Cos(0.0f));
    show_real("Cos pi:", s_Cos(3.14159265f));
    show_real("Sin 0.5:", s_Sin(0.5f));
    show_real("Tan 1:", s_Tan(1.0f));
    show_real("Log e:", s_Log(2.71828183f));
    show_real("Log 1000:", s_Log(1000.0f));

    show_int("GetMaxArg:", s_GetMaxArg());
    show_str("GetArg 0:", s_GetArg(0));
    show_str("GetArg 1:", s_GetArg(1));
    /* Arguments count from 0 after the program name, so 2 is the text of x's and 3 lies past the
       last. */
    show_int("GetArg 2, length:", (long)strlen(take(s_GetArg(2))));
    show_str("GetArg 3:", s_GetArg(3));
    /* The program's path differs from run to run, so only the result of the comparison is printed. */
    printf("GetArg -1 is the program name: %d\n", strcmp(take(s_GetArg(-1)), g_argv[0]) == 0);
    printf("GetArg -5 is the program name: %d\n", strcmp(take(s_GetArg(-5)), g_argv[0]) == 0);

    /* With end_error 0 the run goes on after an error, and i_ERR_NO can be read. */
    end_error = 0;
    show_int("GetBit 5 32:", s_GetBit(5, 32));
    show_int("  Err_No", i_ERR_NO);
    /* Cleared so that the next number printed comes from SetPercission alone. */
    i_ERR_NO = 0;
    s_SetPercission(0);
    show_int("SetPercission 0: Err_No", i_ERR_NO);
    /* Written out before the call that ends the run, so the lines above don't depend on how it
       ends. */
    fflush(stdout);

    end_error = 1;
    s_SetPercission(9);
    printf("not reached\n");
}
