#!/usr/bin/env python3
"""Trakka's tests, run through QELrt on the sources in Trakka's run
directory. Each group is one CTest test:

  artwork     the generated trakka2.bmp: size, depth, palette and icons
  startup     TRAKKA.QEL without a mouse and without a sound card
  screens     TRAKKA.QEL driven by input scripts: the requester, the
              menus, the main screen's pixels, placing and clearing a note
              and saving, quitting; and a harness of its start-up
  hostile_files  truncated and corrupted songs and WAV files
  playback    Play Pattern heard in a WAV capture: where its rows start,
              once or looping
  wav_files   the Samples screen's WAV reading and writing and Set Freq
  editing     cells, the block operations, the song table, the Pattern
              screen's writes and the effect names
  song_files  the song model and its TMD and MOD files; these groups run a
              harness
              that includes every part of Trakka but its main body and its
              windows (TK_WINS.QEL), and stands in for the windows (each alert and
              question is printed; questions and the file selector take
              their answers from a list the test gives)

Expected bytes are laid out here from the file format Trakka writes, never
taken from an earlier run.

  compiled    the translated Trakka (when it is built): the start-up
              checks, the main screen, a note placed, saved and cleared,
              and Quit; the playback group translated (qel2c and qelcc
              beside QELrt)

Usage: trakka_tests.py QELRT RUN_DIR GROUP [TRAKKA_EXE]
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
import pngread  # noqa: E402
from pngread import fnv1a  # noqa: E402

QELRT, RUN_DIR, TRAKKA_EXE = None, None, None
FAILURES = []


def check(name, cond, detail=""):
    """Records a failed expectation."""
    if not cond:
        FAILURES.append(f"{name}: {detail}")
        print(f"FAIL {name}: {detail}")
    else:
        print(f"ok   {name}")


RUN_COUNT = [0]
CLEANUP = []


def short_temp_dir():
    """A new directory whose path has only DOS-sized names (the file
    selector lists the current directory by its DOS name)."""
    base = tempfile.gettempdir()
    while True:
        RUN_COUNT[0] += 1
        d = os.path.join(base, f"t{os.getpid() % 100000:05d}{RUN_COUNT[0] % 100:02d}")
        try:
            os.mkdir(d)
            return d
        except FileExistsError:
            continue


def run_dir_copy():
    """A scratch directory holding Trakka's sources and artwork."""
    d = short_temp_dir()
    CLEANUP.append(d)
    for f in glob.glob(os.path.join(RUN_DIR, "*.QEL")) + [os.path.join(RUN_DIR, "trakka2.bmp")]:
        shutil.copy(f, d)
    return d


def run_qel(d, source, env=None, timeout=60):
    """Runs a source through QELrt headless in d: (stdout, status)."""
    e = dict(os.environ)
    e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0"})
    e.update(env or {})
    p = subprocess.run([QELRT, os.path.join(d, source)], cwd=d, env=e, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return p.stdout.decode("latin-1"), p.returncode


# ---------------------------------------------------------------- artwork

def test_artwork():
    data = open(os.path.join(RUN_DIR, "trakka2.bmp"), "rb").read()
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    hsize, w, h, planes, bpp, comp = struct.unpack_from("<IiiHHI", data, 14)
    check("artwork is a BMP of 320x400 at 8 bits, uncompressed",
          (magic, w, h, bpp, comp, size) == (b"BM", 320, 400, 8, 0, len(data)), (magic, w, h, bpp, comp))
    pal = [(data[54 + 4 * i + 2] >> 2, data[54 + 4 * i + 1] >> 2, data[54 + 4 * i] >> 2) for i in range(256)]
    check("palette entry 0 is black", pal[0] == (0, 0, 0), pal[0])
    for want in [(5, 5, 62), (10, 10, 10), (50, 0, 0), (61, 60, 11)]:
        check(f"palette holds {want} exactly once", pal.count(want) == 1, pal.count(want))
    for i in (36, 37, 207):
        check(f"palette entry {i} is not black", pal[i] != (0, 0, 0), pal[i])

    def px(x, y):
        return data[offset + (399 - y) * 320 + x]

    # The pointer (93,0)-(101,16), the note cursor (102,0)-(110,16) and the
    # note glyphs (111,0)-(138,15): background 0, dark pixels not 0 but
    # near black.
    for name, x1, y1, x2, y2 in [("pointer", 93, 0, 101, 16), ("note cursor", 102, 0, 110, 16),
                                 ("note glyphs", 111, 0, 138, 15)]:
        values = {px(x, y) for x in range(x1, x2) for y in range(y1, y2)}
        dark = [v for v in values if v != 0 and sum(pal[v]) < 12]
        check(f"{name}: background 0 and near-black pixels", 0 in values and dark, sorted(values))
    check("the play panel is drawn (y 334 to 399)", px(10, 380) != px(0, 200), (px(10, 380), px(0, 200)))


# ---------------------------------------------------------------- start-up

def test_startup():
    d = run_dir_copy()
    shot = os.path.join(d, "shot.png")
    out, status = run_qel(d, "TRAKKA.QEL", {"QEL_MOUSE": "0", "QEL_SHOT": shot})
    check("no mouse: the message", out.startswith("This program requires a mouse\n"), out)
    check("no mouse: exit status 0", status == 0, status)
    check("no mouse: no graphics mode was set", not os.path.exists(shot), "shot written")
    out, status = run_qel(d, "TRAKKA.QEL", {"QEL_SOUNDCARD": "none"})
    check("no sound card: the sound driver's error", "Failed to Init SoundBlaster" in out, out)
    check("no sound card: a failed run", status != 0, status)
    shutil.rmtree(d)


# ---------------------------------------------------------------- song files

HARNESS = """SETMAXBANK 50
Include "TK_VARS.QEL"
Gobal ANSWER_POS
Dim ANSWERS$(20)
ANSWER_POS=1
Reserve 6,133121
MENU_TEXTS
SCORE_TABLES
BLOCK_LEN=-1
NEW_SONG[1]
Include "BODY.QEL"
End
Include "TK_SONG.QEL"
Include "TK_PLAY.QEL"
Include "TK_FRAME.QEL"
Include "TK_MENU.QEL"
Include "TK_SCORE.QEL"
Include "TK_POPUP.QEL"
Include "TK_STRUC.QEL"
Include "TK_SAMPL.QEL"
Include "TK_PATT.QEL"
Procedure NEXT_ANSWER$
  A$=ANSWERS$(ANSWER_POS)
  ANSWER_POS=ANSWER_POS+1
EndProc A$
Procedure ASK_FILE$[X,Y,M$,T$]
  Print "fsel: ";M$;" ";T$
  NEXT_ANSWER$
EndProc Param$
Procedure ALERT[X,Y,M$]
  Print "alert: ";M$
EndProc
Procedure ASK_YES_NO[X,Y,M$]
  Print "ask: ";M$
  NEXT_ANSWER$
EndProc Val(Param$)
Procedure PROGRESS[V,T,L]
EndProc
"""


def harness(body, files=None):
    """Runs BODY (Qel statements) in the song harness: (stdout, dir)."""
    d = run_dir_copy()
    with open(os.path.join(d, "H.QEL"), "w") as f:
        f.write(HARNESS)
    with open(os.path.join(d, "BODY.QEL"), "w") as f:
        f.write(body.strip() + "\n")
    for name, data in (files or {}).items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    out, status = run_qel(d, "H.QEL")
    if status != 0 or "End Of Program" not in out:
        FAILURES.append("harness run failed: " + out[-600:])
        print("FAIL harness run:", out[-600:])
    return out.split("\nEnd Of Program")[0], d


def fixed(text, width):
    """Text zero-padded to width bytes."""
    b = text.encode("latin-1")[:width]
    return b + bytes(width - len(b))


def song_file(title="", samples=None, song=(), restart=0, orders_extra=None, sig=b"M.K.", patterns=b"",
              sample_data=b"", sample_count=31, names=None):
    """A MOD or TMD file laid out as the format gives: title, sample records
    (name, length in bytes, fine, volume, repeat start, repeat length),
    song length, restart, 128 orders, signature, patterns, sample data and
    the TMD name lines."""
    out = fixed(title, 20)
    samples = list(samples or [])
    for i in range(sample_count):
        name, length, fine, vol, rs, rl = samples[i] if i < len(samples) else ("", 0, 0, 0, 0, 0)
        out += fixed(name, 22) + struct.pack(">HBBHH", length // 2, fine, vol, rs // 2, rl // 2)
    orders = list(song) + [0] * (128 - len(song))
    for k, v in (orders_extra or {}).items():
        orders[k] = v
    out += bytes([len(song), restart]) + bytes(orders)
    if sample_count == 31:
        out += sig
    out += patterns + sample_data
    if names is not None:
        out += b"".join(n.encode() + b"\n" for n in names)
    return out


def cell(period, sample=0, command=0, param=0):
    """A 4-byte pattern cell."""
    return bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, ((sample & 15) << 4) | command, param])


def test_song_files():
    # New, Rename "abc", Set Patterns 1, Save As: a TMD of one empty 8-track pattern.
    out, d = harness("""
SONG_NAME$="abc"
SET_PATTERNS[1]
ANSWERS$(1)="abc.tmd"
SAVE_SONG[0,1]
Print UNSAVED;" ";FILE_NAME$;" ";FILE_KIND
ANSWERS$(2)="abc.mod"
SAVE_SONG[1,1]
""")
    want = song_file("abc", sig=b"8CHN", patterns=bytes(2048), names=["P_0"])
    got = open(os.path.join(d, "abc.tmd"), "rb").read()
    check("Save As writes the 3,136-byte TMD", got == want and len(got) == 3136, (len(got), got[:24]))
    check("Save As leaves the song saved and the file named", "0 abc.tmd 0" in out, out)
    got = open(os.path.join(d, "abc.mod"), "rb").read()
    check("Export of one 8-track pattern writes 3,132 bytes, 8CHN at 1080",
          len(got) == 3132 and got[1080:1084] == b"8CHN" and got == want[:3132], len(got))

    # A 15-sample module imports as 4 tracks and exports with 31 records and M.K.
    pattern = bytearray(1024)
    pattern[0:4] = cell(428, 1)
    old = song_file("Old Tune", [("KickDrum", 8, 0, 64, 0, 2)], song=[0], restart=127,
                    patterns=bytes(pattern), sample_data=bytes(range(8)), sample_count=15)
    out, d = harness("""
ANSWERS$(1)="OLD.MOD"
LOAD_SONG[1]
Print TRACKS;" ";SAMPLES;" ";SIGNATURE$;" ";PATTERNS;" ";SONG_LENGTH;" ";SAMPLE_NAME$(1);" ";RESTART
ANSWERS$(2)="NEW.MOD"
SAVE_SONG[1,1]
""", {"OLD.MOD": old})
    check("a 15-sample module loads as 4 tracks, 31 samples, M.K.", "4 31 M.K. 1 1 kickdrum 127" in out, out)
    got = open(os.path.join(d, "NEW.MOD"), "rb").read()
    want = song_file("Old Tune", [("kickdrum", 8, 0, 64, 0, 2)], song=[0], restart=127,
                     patterns=bytes(pattern), sample_data=bytes(range(8)))
    check("a 15-sample import exports as 31 records with M.K.", got == want, (len(got), len(want)))

    # FLT4 and M!K! modules are written back as M.K.
    for sig in (b"FLT4", b"M!K!"):
        src = song_file("four", song=[0], sig=sig, patterns=bytes(pattern))
        out, d = harness("""
ANSWERS$(1)="IN.MOD"
LOAD_SONG[1]
ANSWERS$(2)="OUT.MOD"
SAVE_SONG[1,1]
Print TRACKS
""", {"IN.MOD": src})
        got = open(os.path.join(d, "OUT.MOD"), "rb").read()
        check(f"{sig.decode()} exports as M.K.", got == src[:1080] + b"M.K." + src[1084:], got[1076:1088])

    # Refused files: a song length of 129, orders past pattern 63, a file
    # shorter than its header says, a missing file; the previous save target
    # stays.
    bad_len = bytearray(song_file("x", song=[0], patterns=bytes(1024)))
    bad_len[950] = 129
    high_order = song_file("x", song=[0], orders_extra={5: 70}, patterns=bytes(1024))
    truncated = song_file("x", [("s", 100, 0, 64, 0, 0)], song=[0], patterns=bytes(1024), sample_data=bytes(40))
    for what, data, message in [("a song length of 129", bytes(bad_len), "alert: Bad MOD File!"),
                                ("an order naming pattern 70", high_order, "alert: Bad MOD File!"),
                                ("a truncated module", truncated, "alert: Bad MOD File!"),
                                ("a missing file", None, "alert: File Not Found!")]:
        files = {"BAD.MOD": data} if data is not None else {}
        out, d = harness("""
FILE_NAME$="keep.tmd" : FILE_KIND=0
ANSWERS$(1)="BAD.MOD"
LOAD_SONG[1]
Print FILE_NAME$;" ";FILE_KIND;" ";PATTERNS;" ";SAMPLE_LENGTH(1);" ";Length(8)
""", files)
        check(f"{what} is refused: {message}", message in out, out)
        check(f"{what}: the save target stays and the song is empty", "keep.tmd 0 0 0 0" in out, out)

    # An existing file asks before it is overwritten; No writes nothing.
    out, d = harness("""
ANSWERS$(1)="HERE.TMD" : ANSWERS$(2)="0"
SAVE_SONG[0,1]
""", {"HERE.TMD": b"old"})
    check("an existing file asks", "ask: File Aleady Exists, Overwrite?" in out, out)
    check("No keeps the file", open(os.path.join(d, "HERE.TMD"), "rb").read() == b"old", "")

    # A file that cannot be created: an alert, the song and the unsaved flag stay.
    out, d = harness("""
SET_PATTERNS[1]
UNSAVED=1 : FILE_NAME$="a.tmd" : FILE_KIND=0
ANSWERS$(1)="nodir/x.tmd"
SAVE_SONG[0,1]
Print UNSAVED;" ";FILE_NAME$;" ";PATTERNS
""")
    check("a file that cannot be created is an alert", "alert: Cannot Write File!" in out, out)
    check("after a failed save the song stays unsaved", "1 a.tmd 1" in out, out)

    # Every pattern survives a save when the song plays only some of them;
    # an odd sample is padded to an even length.
    out, d = harness("""
SET_PATTERNS[3]
SONG(1)=0 : SONG_LENGTH=1
CELL_AT[3,5,7]
ModSetNote 6,Param,2,0,2,1,0,0
Reserve 8,7
For I=1 To 5 : Poke Start(8)+I,I*10 : Next I
SAMPLE_LENGTH(1)=5 : SAMPLE_NAME$(1)="odd" : SAMPLE_VOLUME(1)=64
ANSWERS$(1)="S.TMD" : ANSWERS$(2)="1"
SAVE_SONG[0,1]
ANSWERS$(3)="S.TMD"
LOAD_SONG[0]
CELL_AT[3,5,7]
Print PATTERNS;" ";SONG_LENGTH;" ";SAMPLE_LENGTH(1);" ";ModGetNote(6,Param);" ";PATTERN_NAME$(3)
For I=1 To 6 : Print Peek(Start(8)+I);" "; : Next I
Print
""")
    check("an unplayed pattern asks before saving", "ask: P_1 Is Unused, And will be lost! Continue?" in out, out)
    got = open(os.path.join(d, "S.TMD"), "rb").read()
    pats = bytearray(3 * 2048)
    pats[2 * 2048 + 5 * 32 + 7 * 4:2 * 2048 + 5 * 32 + 7 * 4 + 4] = cell(428, 1)
    want = song_file("", [("odd", 6, 0, 64, 0, 0)], song=[0], orders_extra={127: 2}, sig=b"8CHN",
                     patterns=bytes(pats), sample_data=bytes([10, 20, 30, 40, 50, 0]), names=["P_0", "P_1", "P_2"])
    check("the highest pattern goes into the last order; an odd sample is padded", got == want,
          (len(got), len(want), got[1079], got[42:44]))
    check("reloaded: 3 patterns, the cell of pattern 3, the sample padded to 6",
          "3 1 6 2 P_2" in out and "10 20 30 40 50 0" in out, out)

    # Set Patterns keeps to 64 and takes dropped patterns out of the song;
    # Set Tracks refuses other counts and keeps the track numbers in range.
    out, d = harness("""
SET_PATTERNS[100]
Print PATTERNS;" ";PATTERN_NAME$(64)
SONG(1)=0 : SONG(2)=5 : SONG(3)=2 : SONG(4)=9 : SONG_LENGTH=4
PATTERN=10
SET_PATTERNS[3]
Print PATTERNS;" ";SONG_LENGTH;" ";SONG(1);" ";SONG(2);" ";SONG(3);" ";PATTERN
CHANGE_TRACKS[5]
CELL_AT[1,1,3]
ModSetNote 6,Param,2,0,1,1,0,0
FIRST_TRACK=4 : RHYTHM_TRACK=7 : BLOCK_TRACK=6
SET_TRACKS[4]
CELL_AT[1,1,3]
Print TRACKS;" ";SIGNATURE$;" ";FIRST_TRACK;" ";RHYTHM_TRACK;" ";BLOCK_TRACK;" ";ModGetNote(6,Param)
""")
    check("Set Patterns 100 gives 64 patterns", "64 P_63\n" in out, out)
    check("lowering the count removes positions of dropped patterns and keeps the current pattern",
          "3 2 0 2 -1 3" in out, out)
    check("Set Tracks 5 is refused", "alert: Illegal Track Number" in out, out)
    check("Set Tracks 4 keeps track 3 and brings the track numbers into range", "4 M.K. 0 3 3 2" in out, out)

    # The play image: fine tunes added and kept within -8..7, the highest
    # pattern in the last order.
    out, d = harness("""
SET_PATTERNS[2]
Reserve 8,6 : SAMPLE_LENGTH(1)=4 : SAMPLE_FINE(1)=7
Reserve 9,6 : SAMPLE_LENGTH(2)=4 : SAMPLE_FINE(2)=13
FINE_TUNE=7
BUILD_MOD[0]
A=Peek(Start(5)+44)
FINE_TUNE=2
BUILD_MOD[0]
Print A;" ";Peek(Start(5)+74);" ";Peek(Start(5)+950);" ";Peek(Start(5)+1079)
""")
    check("fine tune 7 + 7 stays 7; -3 + 2 is 15; the image names both patterns", "7 15 0 1" in out, out)

    # A name line longer than a string holds is cut to 255 characters.
    src = song_file("", song=[0], sig=b"M.K.", patterns=bytes(1024), names=["N" * 300])
    out, d = harness("""
ANSWERS$(1)="LONG.TMD"
LOAD_SONG[0]
Print Len(PATTERN_NAME$(1))
""", {"LONG.TMD": src})
    check("a long name line is cut to 255", "255\n" in out, out)


    # A sample of 70,000 bytes (a foreign file's word count with its top bit
    # set) is cut to 65,534 with an alert; the next sample still reads right.
    big = song_file("big", [("long", 70000, 0, 64, 0, 0), ("next", 4, 0, 64, 0, 0)], song=[0],
                    patterns=bytes(1024), sample_data=bytes([1]) * 70000 + bytes([9, 8, 7, 6]))
    out, d = harness("""
ANSWERS$(1)="BIG.MOD"
LOAD_SONG[1]
Print SAMPLE_LENGTH(1);" ";Length(8);" ";SAMPLE_LENGTH(2);" ";Peek(Start(9)+1);" ";Peek(Start(9)+4)
ANSWERS$(2)="BIG2.MOD"
SAVE_SONG[1,1]
""", {"BIG.MOD": big})
    check("a sample past 65,534 bytes is cut with an alert",
          "alert: Sample Cut To 65534 Bytes" in out and "65534 65536 4 9 6" in out, out)
    got = open(os.path.join(d, "BIG2.MOD"), "rb").read()
    check("the cut sample is written as 32,767 words", got[42:44] == b"\x7f\xff" and len(got) == 1084 + 1024 + 65538,
          (got[42:44], len(got)))


def test_hostile_files():
    # Truncated and corrupted song and WAV files never end Trakka: each is
    # read or refused, and the run ends normally.
    import random
    rnd = random.Random(28)
    pattern = bytearray(1024)
    pattern[0:4] = cell(428, 1)
    good_mod = song_file("tune", [("a", 8, 3, 64, 2, 4)], song=[0, 0], patterns=bytes(pattern),
                         sample_data=bytes(range(8)))
    good_tmd = song_file("tune", [("a", 8, 3, 64, 2, 4)], song=[0], sig=b"8CHN", patterns=bytes(2048),
                         sample_data=bytes(range(8)), names=["first"])
    good_wav = wav(bytes(range(40)), channels=2, bits=16, chunks=b"fact" + struct.pack("<II", 4, 10))
    files, body = {}, []
    for n in range(24):
        base = [good_mod, good_tmd, good_wav][n % 3]
        data = bytearray(base)
        if n % 2 == 0:
            data = data[:rnd.randrange(len(data))]
        for _ in range(rnd.randrange(1, 12)):
            if data:
                data[rnd.randrange(len(data))] = rnd.randrange(256)
        name = f"F{n}." + ["MOD", "TMD", "WAV"][n % 3]
        files[name] = bytes(data)
        if n % 3 == 2:
            body.append(f'LOAD_WAV[2,"{name}"]')
        else:
            body.append(f'ANSWERS$({len(body) + 1})="{name}" : ANSWER_POS={len(body) + 1} : LOAD_SONG[{1 - n % 3}]')
        body.append(f'Print "{name} ";PATTERNS;" ";SONG_LENGTH;" ";TRACKS;" ";Err_No')
    out, d = harness("\n".join(body), files)
    check("corrupted and truncated files are read or refused, and the run ends normally",
          out.count("\nF") + out.startswith("F") >= 24 and "Error" not in out, out[-400:])


def wav(data, channels=1, bits=8, tag=1, fmt_extra=b"", chunks=b"", length=None):
    """A WAV file: RIFF header, fmt chunk (extra bytes after its 16), the
    chunks given, then the data chunk."""
    fmt = struct.pack("<HHIIHH", tag, channels, 24000, 24000 * channels * bits // 8,
                      channels * bits // 8, bits) + fmt_extra
    body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt + chunks
    body += b"data" + struct.pack("<I", len(data) if length is None else length) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def test_wav_files():
    data = bytes([0, 64, 128, 200, 255, 1, 127])
    out, d = harness("""
ANSWERS$(1)="OUT.WAV"
LOAD_WAV[3,"drum.kit.wav"]
Print SAMPLE_NAME$(3);" ";SAMPLE_LENGTH(3);" ";SAMPLE_VOLUME(3);" ";SAMPLE_FINE(3)
For I=1 To 7 : Print Peek(Start(10)+I);" "; : Next I
Print
SAVE_WAV[3]
LOAD_WAV[4,"OUT.WAV"]
For I=1 To 7 : Print Peek(Start(11)+I);" "; : Next I
Print
""", {"drum.kit.wav": wav(data)})
    check("an 8-bit mono WAV loads: name before the first dot, length, volume 64",
          "drum 7 64 0\n" in out, out)
    check("its bytes are held signed", "128 192 0 72 127 129 255" in out, out)
    got = open(os.path.join(d, "OUT.WAV"), "rb").read()
    want = (b"RIFF" + struct.pack("<I", 7 + 36) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 24000, 24000, 1, 8) + b"data" + struct.pack("<I", 7) + data)
    check("Save writes the 8-bit mono header and the data unsigned", got == want, got[:48])
    check("reloading the saved file gives the same bytes", out.count("128 192 0 72 127 129 255") == 2, out)

    for what, f, message in [
            ("an 18-byte fmt chunk", wav(data, fmt_extra=b"\0\0"), None),
            ("a fact chunk", wav(data, chunks=b"fact" + struct.pack("<II", 4, 7)), None),
            ("format tag 3", wav(data, tag=3), "alert: WAV File not PCM"),
            ("a LIST chunk", wav(data, chunks=b"LIST" + struct.pack("<I", 4) + b"INFO"), "alert: Bad WAV File\n"),
            ("three channels", wav(data, channels=3), "alert: Bad WAV File\n"),
            ("no RIFF", b"RIFX" + wav(data)[4:], "alert: Bad WAV File!"),
            ("a data length past the file", wav(data, length=0x7FFFFFF0), "alert: Bad WAV File\n"),
            ("a data length of 2^31 and more", wav(data, length=0x80000010), "alert: Bad WAV File\n")]:
        out, d = harness("""
LOAD_WAV[1,"IN.WAV"]
Print SAMPLE_LENGTH(1);" ";Length(8)
""", {"IN.WAV": f})
        if message is None:
            check(f"{what}: the WAV loads", "7 9" in out and "alert" not in out, out)
        else:
            check(f"{what}: {message.strip()}", message in out and "0 0" in out, out)

    # 16-bit stereo data becomes 8-bit mono: the channels' high bytes averaged.
    frames = struct.pack("<hhhh", 0x4000, 0x2000, -0x4000, -0x2000)
    out, d = harness("""
LOAD_WAV[1,"ST.WAV"]
Print SAMPLE_LENGTH(1);" ";Peek(Start(8)+1);" ";Peek(Start(8)+2)
""", {"ST.WAV": wav(frames, channels=2, bits=16)})
    check("16-bit stereo is converted to 8-bit mono", "2 48 208" in out, out)

    # Delete and Set Freq on a sample never loaded leave it alone; Set Freq
    # resamples the sample's own bytes.
    out, d = harness("""
ANSWERS$(1)="1"
SAMPLE_ACTION[4,5]
RESAMPLE[6,8000,4000]
Print SAMPLE_LENGTH(6);" ";Length(13)
Reserve 8,10 : SAMPLE_LENGTH(1)=8
For I=1 To 8 : Poke Start(8)+I,I : Next I
RESAMPLE[1,8000,4000]
Print SAMPLE_LENGTH(1);" ";Length(8);" ";Peek(Start(8)+1);" ";Peek(Start(8)+2);" ";Peek(Start(8)+4)
""")
    check("Delete and Set Freq of an empty sample do nothing", "0 0\n" in out, out)
    check("Set Freq halves the sample's 8 bytes to 4", "4 6 1 3 7" in out, out)


def test_editing():
    out, d = harness("""
SET_PATTERNS[1]
' A cleared cell is four zero bytes; a pattern break on an empty cell is
' the break alone.
CELL_AT[1,0,0]
C=Param
ModSetNote 6,C,2,0,1,1,0,0
Print Peek(Start(6)+C);" ";Peek(Start(6)+C+1);" ";Peek(Start(6)+C+2);" ";Peek(Start(6)+C+3)
CLEAR_CELL[C]
Print Leek(Start(6)+C)
ADD_END_JUMP[0,1]
CELL_AT[1,32,1]
C=Param
Print Peek(Start(6)+C);" ";Peek(Start(6)+C+1);" ";Peek(Start(6)+C+2);" ";Peek(Start(6)+C+3);" ";UNSAVED
UNSAVED=0
ADD_END_JUMP[32,1]
Print UNSAVED
' The rhythm note with the defaults and sample 1.
CELL_AT[1,0,2]
C=Param
RHYTHM_WRITE[C,1]
Print Peek(Start(6)+C);" ";Peek(Start(6)+C+1);" ";Peek(Start(6)+C+2);" ";Peek(Start(6)+C+3)
' Block operations.
BLOCK_COPY[0]
BLOCK_START=0
BLOCK_COPY[0]
BLOCK_PASTE[0,0]
For R=0 To 3
  CELL_AT[1,R,3]
  ModSetNote 6,Param,R,0,2,R+1,0,0
Next R
BLOCK_START=-1 : BLOCK_END=-1
POPUP_ITEM[7,0,0,3,5]
POPUP_ITEM[6,0,0,3,7]
Print BLOCK_START;" ";BLOCK_END;" ";BLOCK_TRACK
POPUP_ITEM[6,0,0,3,70]
Print BLOCK_START;" ";BLOCK_END
BLOCK_START=0 : BLOCK_END=3
UNSAVED=0
BLOCK_COPY[1]
CELL_AT[1,0,3]
Print BLOCK_LEN;" ";Leek(Start(6)+Param);" ";UNSAVED
ON_STAFF=0
BLOCK_PASTE[62,3]
ON_STAFF=1
BLOCK_PASTE[62,5]
CELL_AT[1,62,5] : A=ModGetNote(6,Param)
CELL_AT[1,63,5] : B=ModGetNote(6,Param)
CELL_AT[2,0,5] : C=Leek(Start(6)+Param)
Print A;" ";B;" ";C
' The song table.
SET_PATTERNS[3]
SONG_INSERT[0,10,2]
SONG_INSERT[0,0,1]
SONG_INSERT[0,0,3]
Print SONG_LENGTH;" ";SONG(1);" ";SONG(2);" ";SONG(3)
SONG_REMOVE[0,1] : SONG_REMOVE[0,5]
Print SONG_LENGTH;" ";SONG(1);" ";SONG(2)
SONG_REMOVE[0,0]
Print SONG_LENGTH;" ";SONG(1)
For I=1 To 128 : SONG(I)=0 : Next I
SONG_LENGTH=128
SONG_INSERT[0,3,1]
Print SONG_LENGTH
EFFECT_NAME[-1] : A$=EFFECT_NAME$
EFFECT_NAME[14] : B$=EFFECT_NAME$
EFFECT_NAME[40] : C$=EFFECT_NAME$
EFFECT_NAME[-5]
Print A$;",";B$;",";C$;",";EFFECT_NAME$
""")
    check("a note C-1 of sample 1 is 03 58 10 00", "3 88 16 0\n" in out, out)
    check("a cleared cell is four zero bytes", "\n0\n" in out, out)
    check("Add EndJmp on an empty cell writes the break alone and marks the song changed",
          "0 0 13 0 1\n" in out, out)
    check("Add EndJmp with CurPos 33 does nothing", "\n0\n0 254 16 0" in out, out)
    check("the rhythm note with the defaults and sample 1 is 00 FE 10 00", "0 254 16 0\n" in out, out)
    check("Copy with no marks, then no end mark", "alert: Block Start Not Defined\nalert: Block End Not Defined\n" in out, out)
    check("Paste before any Copy", "alert: No Block Copied" in out, out)
    check("Mark Start below Mark End swaps them", "3 5 3\n" in out, out)
    check("marks off the pattern are kept within rows 0 to 63", "5 63\n" in out, out)
    check("Cut empties the rows and marks the song changed", "3 0 1\n" in out, out)
    check("Paste off the staves", "alert: Cannot Paste Here" in out, out)
    check("Cut rows 0-3 then Paste at row 62 writes only rows 62 and 63", "0 1 0\n" in out, out)
    check("Ins past the end appends; a missing pattern changes nothing", "2 1 2 -1\n" in out, out)
    check("Remove a position; removing past the end does nothing", "1 1 -1\n" in out, out)
    check("removing the only position leaves an empty song", "0 -1\n" in out, out)
    check("a full table", "alert: Song Table Full\n128\n" in out, out)
    check("effect names", "None,Jump Row,Unknown,Unknown" in out, out)


STUB_WINDOWS = """
Procedure ALERT[X,Y,M$]
  Print #2,"alert: ";M$
EndProc
Procedure ASK_YES_NO[X,Y,M$]
  Print #2,"ask: ";M$
EndProc 1
Procedure ASK_FILE$[X,Y,M$,T$]
  Print #2,"fsel: ";T$
EndProc ""
Procedure PROGRESS[V,T,L]
EndProc
"""


def gui_harness(body, script, env=None, files=None, stub_windows=False, translated=False):
    """Runs TRAKKA.QEL's start-up (mode, artwork, icons, colours, an empty
    song, the main screen) and then BODY instead of the About box and the
    main loop, with an input script: (stdout, status, dir). With
    stub_windows the alerts and questions are written to WINS.TXT instead
    (every question answered Yes); translated runs it translated."""
    d = run_dir_copy()
    src = open(os.path.join(d, "TRAKKA.QEL")).read()
    start = src[:src.index("ABOUT\nDRAW_SCREEN\n")]
    includes = src[src.index('Include "TK_SONG.QEL"'):]
    if stub_windows:
        includes = includes.replace('Include "TK_WINS.QEL"\n', STUB_WINDOWS)
        start += 'OpenOut 2,"WINS.TXT"\n'
    with open(os.path.join(d, "G.QEL"), "w") as f:
        f.write(start + 'Include "BODY.QEL"\nEnd\n' + includes)
    with open(os.path.join(d, "BODY.QEL"), "w") as f:
        f.write(body.strip() + "\n")
    with open(os.path.join(d, "script.txt"), "w") as f:
        f.write(script.strip() + "\n")
    for name, data in (files or {}).items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    e = {"QEL_INPUT": os.path.join(d, "script.txt")}
    e.update(env or {})
    if translated:
        return run_translated_source(d, "G.QEL", e) + (d,)
    out, status = run_qel(d, "G.QEL", e)
    return out, status, d


def run_translated_source(d, source, env):
    """Translates a source in d with qel2c, builds it with qelcc (both beside
    QELrt) and runs it there headless: (stdout, status)."""
    bindir = os.path.dirname(QELRT)
    subprocess.run([os.path.join(bindir, "qel2c"), source], cwd=d, check=True, stdout=subprocess.DEVNULL)
    c_file = os.path.splitext(source)[0] + ".C"
    subprocess.run([os.path.join(bindir, "qelcc"), c_file, "-o", "prog"], cwd=d, check=True)
    e = dict(os.environ)
    e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0"})
    e.update(env)
    p = subprocess.run([os.path.join(d, "prog")], cwd=d, env=e, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    return p.stdout.decode("latin-1"), p.returncode


def shot_pixels(path):
    """The RGB picture of a PNG capture: (width, height, pixel function)."""
    w, h, rgb = pngread.read_rgb(open(path, "rb").read())
    return w, h, lambda x, y: tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3])


def artwork_rgb(index):
    """The 8-bit RGB the display shows for a palette entry of the artwork."""
    data = open(os.path.join(RUN_DIR, "trakka2.bmp"), "rb").read()
    b, g, r = data[54 + 4 * index:54 + 4 * index + 3]
    return tuple(((c >> 2) << 2) | ((c >> 2) >> 4) for c in (r, g, b))


MAIN_SCREEN_HASH = 0x03879f66fddf7767


def test_screens():
    # The requester: "-","9" with a maximum of 7 gives -7; "9","9" gives 7;
    # Backspace on 45 gives 4; Esc gives -1 and 0.
    for keys, want in [("-9\\n", "1 -7"), ("99\\n", "1 7"), ("45\\x08\\n", "1 4"), ("5\\e", "-1 0"),
                       ("-\\x087\\n", "1 7")]:
        out, status, d = gui_harness("""
REQUESTER[7,0,"Enter System FineTune Value (-7 to 7):"]
R=Param
Mode 1
Print R;" ";INPUT_VALUE
""", f"300 type {keys}\n2000 end")
        check(f"requester keys {keys!r} give {want}", want + "\n" in out, out)
    # The text requester types character keys only: Right types nothing.
    out, status, d = gui_harness("""
REQUESTER[22,1,"Enter New Name:"]
Mode 1
Print "[";INPUT_TEXT$;"]"
""", "300 type ab\n400 key right\n450 key left\n500 type c\\n\n2000 end")
    check("the text requester takes only character keys", "[abc]" in out, out)
    # Set BlasterFreq 3000 becomes 4500.
    out, status, d = gui_harness("""
MENU_ACTION[3,0]
Mode 1
Print GetDefaultFreq
""", "300 type 3000\\n\n3000 end")
    # Trakka asks for 4500 Hz; the driver's lowest rate is 5000.
    check("Set BlasterFreq 3000 asks for 4500: the driver runs at its lowest", "5000\n" in out, out)
    # Alt alone opens File, Alt+S Song, Alt+P Prefs: the open title is drawn
    # in the panel colour.
    for keys, x, name in [("300 down alt\n400 up alt", 5, "File"),
                          ("300 down alt\n350 key s\n400 up alt", 25, "Song"),
                          ("300 down alt\n350 key p\n400 up alt", 50, "Prefs")]:
        out, status, d = gui_harness("""
Repeat
  FRAME
Until GetKeyPressed=56
MENU_COMMAND[0]
""", keys + "\n900 shot open.png\n1000 key esc\n1500 end")
        w, h, px = shot_pixels(os.path.join(d, "open.png"))
        others = [xx for xx in (5, 25, 50) if xx != x]
        check(f"Alt {name}: that title is open",
              px(x, 10) == artwork_rgb(207) and all(px(xx, 10) == artwork_rgb(37) for xx in others),
              (px(5, 10), px(25, 10), px(50, 10), artwork_rgb(207)))

    # The About box at start-up: its panel (75,95)-(225,225) in 207 with a
    # black outline and a black shadow 4 pixels down and right, the clef
    # pasted at (90,107).
    d = run_dir_copy()
    with open(os.path.join(d, "s.txt"), "w") as f:
        f.write("600 shot about.png\n700 end\n")
    out, status = run_qel(d, "TRAKKA.QEL", {"QEL_INPUT": os.path.join(d, "s.txt")})
    w, h, px = shot_pixels(os.path.join(d, "about.png"))
    check("About: the panel face, outline and shadow",
          px(200, 150) == artwork_rgb(207) and px(75, 150) == (0, 0, 0) and px(227, 228) == (0, 0, 0)
          and px(150, 95) == (0, 0, 0), (px(200, 150), px(75, 150), px(227, 228)))
    clef = [px(x, y) for x in range(90, 102) for y in range(107, 139)]
    check("About: the clef at (90,107)", any(c != artwork_rgb(207) for c in clef), "")

    # The main screen as start-up leaves it, after the About box.
    d = run_dir_copy()
    with open(os.path.join(d, "s.txt"), "w") as f:
        f.write("500 key space\n900 shot main.png\n1000 end\n")
    out, status = run_qel(d, "TRAKKA.QEL", {"QEL_INPUT": os.path.join(d, "s.txt")})
    w, h, px = shot_pixels(os.path.join(d, "main.png"))
    check("main screen: mode 5, 320x400", (w, h) == (320, 400), (w, h))
    check("main screen: the menu bar in 36 with a black line at y 13",
          px(150, 5) == artwork_rgb(36) and px(150, 13) == (0, 0, 0), (px(150, 5), px(150, 13)))
    check("main screen: song info box face 37, main area 36",
          px(130, 58) == artwork_rgb(37) and px(200, 200 - 130) == artwork_rgb(36), (px(130, 58), px(200, 70)))
    check("main screen: staff 1 panel 207 with its top line black at y 107",
          px(200, 100) == artwork_rgb(207) and px(200, 107) == (0, 0, 0) and px(200, 111) == (0, 0, 0),
          (px(200, 100), px(200, 107)))
    check("main screen: the row buttons' strip grey, their boxes black",
          px(78, 324) == artwork_rgb(8) and px(72, 320) == (0, 0, 0), (px(78, 324), px(72, 320)))
    # The whole picture, pinned once its pixels above were checked; the PNG
    # beside this file shows it (main_screen.png).
    w, h, rgb = pngread.read_rgb(open(os.path.join(d, "main.png"), "rb").read())
    check("main screen: the picture pinned in main_screen.png", fnv1a(rgb) == MAIN_SCREEN_HASH,
          "%016x" % fnv1a(rgb))

    note_save_quit_flow("", lambda d, env: run_qel(d, "TRAKKA.QEL", env, timeout=120))

    # Play Pattern on a cell with a sample: the row field moves on while it
    # plays; Esc stops it and Trakka goes on (Quit then ends it).
    out, status, d = gui_harness("""
Reserve 8,202
For I=1 To 200 : Poke Start(8)+I,((I/8) & 1)*100 : Next I
SAMPLE_LENGTH(1)=200 : SAMPLE_VOLUME(1)=64 : SAMPLE_NAME$(1)="sq"
SET_PATTERNS[1]
CELL_AT[1,0,0]
ModSetNote 6,Param,2,0,2,1,0,0
PLAY[1]
A=ModGetPlayRow
Mode 1
Print "row ";A
""", "300 shot early.png\n1500 shot later.png\n1600 key esc\n3000 end")
    check("Play Pattern plays and Esc stops it", "row " in out and status == 0, out)
    w, h, px = shot_pixels(os.path.join(d, "early.png"))
    w, h, px2 = shot_pixels(os.path.join(d, "later.png"))
    field = [(x, y) for x in range(149, 168) for y in range(382, 392)]
    check("the row field changes while the pattern plays", any(px(x, y) != px2(x, y) for x, y in field), "")


    # The cell popup: opening it and clicking at once runs Sharp Toggle.
    out, status, d = gui_harness("""
ON_STAFF=1
Repeat
  FRAME
Until MouseX=100
' The main loop has read the pointer where the popup opens.
A=MouseMoved
CELL_POPUP[100,150,0,5]
Mode 1
Print "sharp ";SHARP
""", "100 mouse 200 150\n400 buttons 1\n450 buttons 0\n2000 end")
    check("opening the popup and clicking at once toggles the sharp", "sharp 1\n" in out, out)

    # The Pattern screen: a grid click at (120,150) with the defaults writes
    # A-2 with sample 1 (00 FE 10 00) on row 0; with 4 tracks the selector
    # stops at track 4.
    out, status, d = gui_harness("""
SET_PATTERNS[1]
PATTERN_SCREEN
CELL_AT[1,0,0]
B=Start(6)+Param
R$=Str$(Peek(B))+" "+Str$(Peek(B+1))+" "+Str$(Peek(B+2))+" "+Str$(Peek(B+3))
SET_TRACKS[4]
PATTERN_SCREEN
Mode 1
Print R$;" ";UNSAVED;" ";RHYTHM_TRACK
""", """300 mouse 240 150
400 buttons 1
450 buttons 0
700 key esc
1000 mouse 300 100
1100 buttons 1
1150 buttons 0
1400 key esc
3000 end""")
    check("a Pattern-screen grid click writes 00 FE 10 00", "0 254 16 0 1" in out, out)
    check("with 4 tracks the track selector stops at track 4", " 3\n" in out, out)


    # The Score view's columns: with scroll 0 the column at x 27 is a bar
    # line and selects nothing; with scroll 3 it is row 2, and a click
    # there places the note; with effect None the input effect becomes
    # Arpeggio.
    out, status, d = gui_harness("""
SET_PATTERNS[1]
Repeat
  FRAME
Until MouseX=27
TRACK_POINTER
A$=Str$(ON_STAFF)
SCROLL=3
DRAW_SCREEN
TRACK_POINTER
A$=A$+" "+Str$(ON_STAFF)+" "+Str$(POINTER_ROW)+" "+Str$(NOTE_LETTER)+" "+Str$(NOTE_OCTAVE)
PLACE_NOTE
CELL_AT[1,2,0]
C=Param
EFFECT_NAME[EFFECT]
Mode 1
Print A$;" ";ModGetNote(6,C);" ";ModGetOctave(6,C);" ";EFFECT_NAME$
""", "100 mouse 54 141\n3000 end")
    check("scroll 0: the column at x 27 selects nothing; scroll 3: it is row 2",
          "0 1 2 2 1" in out, out)
    check("the click places C-1 on row 2 and the input effect reads Arpeggio", "2 1 Arpeggio\n" in out, out)

    # The Structure screen's Remove asks "Remove <n>:<name>"; the Pattern
    # screen's Paste before any Copy says "No Pattern Copied".
    out, status, d = gui_harness("""
SET_PATTERNS[2]
SONG(1)=1 : SONG_LENGTH=1
STRUCTURE_SCREEN
A=SONG_LENGTH
PATTERN_SCREEN
Close 2
Mode 1
Print A
""", """300 mouse 200 105
350 buttons 1
400 buttons 0
500 mouse 250 210
550 buttons 1
600 buttons 0
900 key esc
1200 mouse 560 100
1250 buttons 1
1300 buttons 0
1600 key esc
3000 end""", stub_windows=True)
    wins = open(os.path.join(d, "WINS.TXT")).read() if os.path.exists(os.path.join(d, "WINS.TXT")) else ""
    check("Remove asks for the position's pattern and removes it", "ask: Remove 2:P_1\n" in wins and "0\n" in out,
          (wins, out))
    check("Paste before any Copy on the Pattern screen", "ask: No Pattern Copied\n" in wins, wins)


    # A stored fine tune of 15 shows as -1: the Samples screen's first value
    # box against the text "-1" drawn there by the runtime itself.
    out, status, d = gui_harness("""
SAMPLE_FINE(1)=15
DRAW_SAMPLE_PARAMS[0,1]
FRAME
Repeat
  FRAME
Until MouseX=1
Ink 0
Bar 235,139 To 259,150
Ink 37
Text 234,141,"-1"
FRAME
Repeat
  FRAME
Until MouseX=2
""", "500 shot fine.png\n600 mouse 2 10\n1000 shot want.png\n1100 mouse 4 10\n1500 end")
    w, h, px = shot_pixels(os.path.join(d, "fine.png"))
    w, h, want = shot_pixels(os.path.join(d, "want.png"))
    box = [(x, y) for x in range(234, 261) for y in range(138, 152)]
    check("a stored fine tune of 15 shows as -1", all(px(x, y) == want(x, y) for x, y in box)
          and any(px(x, y) != (0, 0, 0) for x, y in box), "")


def note_save_quit_flow(label, runner):
    """Trakka driven from start-up to Quit: runner (dir, environment) runs it
    there and gives (stdout, status)."""
    # New song, Set Patterns 1, a left click at (37, 141), Save As: the
    # cell at 1084 is C-1 (03 58 00 00); a second click clears it.
    d = run_dir_copy()
    script = """300 key space
600 mouse 38 5
650 buttons 1
700 buttons 0
800 mouse 60 30
850 buttons 1
900 buttons 0
1200 type 1\\n
1600 mouse 74 141
1650 buttons 1
1700 buttons 0
1800 mouse 600 200
1900 shot note.png
2000 mouse 10 5
2050 buttons 1
2100 buttons 0
2200 mouse 10 50
2250 buttons 1
2300 buttons 0
2700 type ONE.TMD\\n
9000 mouse 74 141
9050 buttons 1
9100 buttons 0
9400 mouse 10 5
9450 buttons 1
9500 buttons 0
9600 mouse 10 50
9650 buttons 1
9700 buttons 0
10100 type TWO.TMD\\n
18000 mouse 10 5
18050 buttons 1
18100 buttons 0
18200 mouse 10 100
18250 buttons 1
18300 buttons 0
18600 key enter
18900 key enter
20000 end"""
    with open(os.path.join(d, "s.txt"), "w") as f:
        f.write(script + "\n")
    out, status = runner(d, {"QEL_INPUT": os.path.join(d, "s.txt")})
    one = open(os.path.join(d, "ONE.TMD"), "rb").read() if os.path.exists(os.path.join(d, "ONE.TMD")) else b""
    two = open(os.path.join(d, "TWO.TMD"), "rb").read() if os.path.exists(os.path.join(d, "TWO.TMD")) else b""
    check(label + "a click at (37,141) writes C-1 at row 0, track 0: 03 58 00 00",
          len(one) == 3136 and one[1084:1088] == bytes([3, 0x58, 0, 0]), (len(one), one[1084:1088]))
    w, h, px = shot_pixels(os.path.join(d, "note.png"))
    # C in octave 1 on staff 1 (top line 107): the note glyph (image 13) at
    # (37, 131), its head's dark pixels from y 139; four ledger lines from
    # (33, 127) 4 pixels apart.
    check(label + "the placed C-1 shows its glyph and four ledger lines",
          px(37, 140) == artwork_rgb(1) and all(px(34, y) == (0, 0, 0) for y in (127, 131, 135, 139))
          and px(34, 143) == artwork_rgb(207), (px(37, 140), [px(34, y) for y in (127, 131, 135, 139, 143)]))
    check(label + "a second click clears the cell to four zero bytes",
          len(two) == 3136 and two[1084:1088] == bytes(4), (len(two), two[1084:1088]))
    check(label + "Quit, Really Quit? and Current Unsaved? answered: status 0",
          status == 0 and ("End Of Program" in out or label),
          (status, out[-200:]))

def wav_frames(path):
    """The rate and the frames (tuples of channel bytes) of an 8-bit WAV capture."""
    data = open(path, "rb").read()
    channels, rate = struct.unpack_from("<HI", data, 22)
    pos = data.index(b"data") + 8
    body = data[pos:]
    return rate, [tuple(body[i:i + channels]) for i in range(0, len(body) - channels + 1, channels)]


def sounding(frames, start=0, silent=False):
    """The first frame from start on that is not silence (or, with silent,
    that is), or -1."""
    for i in range(start, len(frames)):
        if any(b != 128 for b in frames[i]) != silent:
            return i
    return -1


def next_note(frames, f):
    """The first sound after the note that sounds at frame f has ended."""
    end = sounding(frames, f, silent=True)
    return sounding(frames, end) if end >= 0 else -1


def test_playback(translated=False):
    # Play Pattern of a pattern with notes on rows 0 and 2: the player mixes
    # for 45,000 Hz at 50 ticks a second, so a tick is 900 output frames and
    # a row 6 ticks: row 2 starts 10,800 frames after row 0; with loop on the
    # pattern starts again after its 64 rows (345,600 frames).
    body = """
Reserve 8,502
For I=1 To 500 : Poke Start(8)+I,100 : Next I
SAMPLE_LENGTH(1)=500 : SAMPLE_VOLUME(1)=64 : SAMPLE_NAME$(1)="dc"
SET_PATTERNS[1]
CELL_AT[1,0,0]
ModSetNote 6,Param,2,0,2,1,0,0
CELL_AT[1,2,0]
ModSetNote 6,Param,2,0,2,1,0,0
LOOP_ON=LOOP_WANTED
PLAY[1]
Mode 1
Print "stopped"
"""
    for loop in (0, 1):
        script = "20000 key esc\n21000 end" if loop else "20000 end"
        out, status, d = gui_harness(body.replace("LOOP_WANTED", str(loop)), script,
                                     {"QEL_AUDIO": "wav:play.wav"}, translated=translated)
        rate, frames = wav_frames(os.path.join(d, "play.wav"))
        f0 = sounding(frames)
        f2 = next_note(frames, f0)
        check(f"loop {loop}{' (translated)' if translated else ''}: row 2 starts 10,800 frames after row 0", f0 >= 0 and f2 - f0 == 10800, (f0, f2))
        again = next_note(frames, f2)
        if loop == 0:
            check(f"loop off: the pattern plays once and the play loop returns{' (translated)' if translated else ''}",
                  again == -1 and "stopped" in out, (again, out[-100:]))
        else:
            check(f"loop on: the pattern starts again after its 64 rows{' (translated)' if translated else ''}",
                  again > 0 and abs((again - f0) - 345600) < 2000, (again - f0 if again > 0 else again))


    # Play Song: the position field moves on to the second position, the
    # meter of a track playing a sample of volume 64 stands at 30 pixels
    # (blue), the others stay dark; Esc stops the song.
    out, status, d = gui_harness("""
Reserve 8,502
For I=1 To 500 : Poke Start(8)+I,100 : Next I
SAMPLE_LENGTH(1)=500 : SAMPLE_VOLUME(1)=64
SET_PATTERNS[2]
SONG(1)=0 : SONG(2)=1 : SONG_LENGTH=2
For P=1 To 2
  For R=0 To 63
    CELL_AT[P,R,0]
    ModSetNote 6,Param,2,0,2,1,0,0
  Next R
Next P
PLAY[0]
A=ModGetPlayIndex
Mode 1
Print "index ";A
""", "2000 shot first.png\n9500 shot second.png\n9600 key esc\n11000 end", translated=translated)
    check(f"Play Song plays until Esc{' (translated)' if translated else ''}", "index " in out and status == 0, out)
    w, h, px = shot_pixels(os.path.join(d, "first.png"))
    w, h, px2 = shot_pixels(os.path.join(d, "second.png"))
    field = [(x, y) for x in range(149, 168) for y in range(351, 362)]
    check(f"the song position field moves on{' (translated)' if translated else ''}", any(px(x, y) != px2(x, y) for x, y in field), "")
    blue = artwork_rgb(32)
    check(f"the meter of track 1 stands at 30 pixels, in blue{' (translated)' if translated else ''}",
          px(212, 360) == blue and px(212, 389) == blue and px(212, 359) == (0, 0, 0), (px(212, 360), px(212, 359)))
    check(f"the meters of silent tracks stay dark{' (translated)' if translated else ''}", px(225, 385) == (0, 0, 0) and px(303, 385) == (0, 0, 0),
          (px(225, 385), px(303, 385)))


def test_compiled():
    # The translated Trakka, run in a copy of its run directory: the same
    # start-up checks, its error report in the compiled form.
    d = run_dir_copy()
    exe = os.path.join(d, "trakka")
    shutil.copy(TRAKKA_EXE, exe)
    e = dict(os.environ)
    e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0", "QEL_MOUSE": "0"})
    p = subprocess.run([exe], cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    out = p.stdout.decode("latin-1")
    check("translated, no mouse: the message and status 0",
          out == "This program requires a mouse\n" and p.returncode == 0, (out, p.returncode))
    e.update({"QEL_MOUSE": "1", "QEL_SOUNDCARD": "none"})
    p = subprocess.run([exe], cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    out = p.stdout.decode("latin-1")
    check("translated, no sound card: Error::Failed to Init SoundBlaster",
          "Error::Failed to Init SoundBlaster" in out and p.returncode != 0, (out, p.returncode))
    with open(os.path.join(d, "s.txt"), "w") as f:
        f.write("500 key space\n900 shot main.png\n1000 end\n")
    e.update({"QEL_SOUNDCARD": "4.05", "QEL_INPUT": os.path.join(d, "s.txt")})
    p = subprocess.run([exe], cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    w, h, rgb = pngread.read_rgb(open(os.path.join(d, "main.png"), "rb").read()) \
        if os.path.exists(os.path.join(d, "main.png")) else (0, 0, b"")
    check("translated: the main screen shows as QELrt shows it", fnv1a(rgb) == MAIN_SCREEN_HASH,
          (p.returncode, p.stdout[-300:]))

    def run_translated(d, env):
        shutil.copy(TRAKKA_EXE, os.path.join(d, "trakka"))
        e = dict(os.environ)
        e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0"})
        e.update(env)
        p = subprocess.run([os.path.join(d, "trakka")], cwd=d, env=e, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return p.stdout.decode("latin-1"), p.returncode
    note_save_quit_flow("translated: ", run_translated)
    test_playback(translated=True)



def main():
    global QELRT, RUN_DIR, TRAKKA_EXE
    QELRT, RUN_DIR, group = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    if len(sys.argv) > 4:
        TRAKKA_EXE = os.path.abspath(sys.argv[4])
    {"artwork": test_artwork, "startup": test_startup, "song_files": test_song_files,
     "wav_files": test_wav_files, "editing": test_editing,
     "screens": test_screens, "playback": test_playback, "hostile_files": test_hostile_files,
     "compiled": test_compiled}[group]()
    if not FAILURES:
        for d in CLEANUP:
            shutil.rmtree(d, ignore_errors=True)
    if FAILURES:
        print(f"{len(FAILURES)} failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
