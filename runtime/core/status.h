/* The run-time statuses. A command body, a runtime service and the engine
   return 0 or the number of a run-time message; message n is entry n - 1
   of `error_text`. Statuses 1 to 82 exist in the interpreter and in
   translated programs; 83 to 91 belong to commands only the interpreter
   has (packing, serial ports, menus, the DOS-only commands). */
#ifndef QEL_STATUS_H
#define QEL_STATUS_H

/* X(number, name, message) */
#define QEL_SHARED_STATUSES(X) \
    X( 1, kUnknownCause,          "Unknown Cause:BUG!? reportme") \
    X( 2, kEndOfProgram,          "End Of Program") \
    X( 3, kOutOfMemory,           "Out of Memory") \
    X( 4, kReturnWithoutGosub,    "Return WithOut Gosub") \
    X( 5, kPopWithoutGosub,       "Pop Without Gosub") \
    X( 6, kForNextError,          "For..Next Error:SYSTEM BUG?! reportme") \
    X( 7, kUserBreak,             "User BREAK: Ctrl+Break Pressed") \
    X( 8, kUntilWithoutRepeat,    "Until Without Repeat") \
    X( 9, kDivisionByZero,        "Division By Zero") \
    X(10, kFileAlreadyOpen,       "File Already Open") \
    X(11, kCannotOpenFile,        "Cannot Open File") \
    X(12, kOutOfRange,            "Out of Range") \
    X(13, kFileNotOpen,           "File not Open") \
    X(14, kFileIoError,           "File IO Error") \
    X(15, kOutOfData,             "Out Of Data") \
    X(16, kIntDataExpected,       "Int Data expected") \
    X(17, kStringDataExpected,    "String Data expected") \
    X(18, kMissingSysProc,        "Missing SysProc:BUG!? reportme") \
    X(19, kDirectoryError,        "Directory error") \
    X(20, kSetLocFailed,          "File SetLoc failed") \
    X(21, kFileNotFound,          "File Not Found") \
    X(22, kFilenameExists,        "Filename already exists") \
    X(23, kFileError,             "File Error") \
    X(24, kFindFirstNotCalled,    "FindFirst not called") \
    X(25, kNotReserved,           "MemoryBank not Reserved") \
    X(26, kOnlyInTextModes,       "Only Allowed in Text Modes") \
    X(27, kMouseNotInitialised,   "Mouse Not Initilised") \
    X(28, kNoSpritesInBank,       "Memory Bank Doesnt Contain Sprites") \
    X(29, kNotSpriteFile,         "File is Not a Sprite File") \
    X(30, kNoSprites,             "No Sprites") \
    X(31, kNoTileBank,            "No Tile Bank") \
    X(32, kSpriteBufferFull,      "Sprite Buffer Full") \
    X(33, kTileBankFull,          "Tile Bank Full") \
    X(34, kModeSwitchFailed,      "Failed to set new video mode") \
    X(35, kNotInGfxMode,          "Not in GFX mode") \
    X(36, kNotFontFile,           "File is Not a Font file") \
    X(37, kNotFontBank,           "Bank Does not Contain a Font") \
    X(38, kSoundInitFailed,       "Failed to Init SoundBlaster") \
    X(39, kNoSampleLoaded,        "No Sample loaded") \
    X(40, kSampleLoadError,       "Error Loading Sample") \
    X(41, kSoundNotInitialised,   "SoundBlaster not initised") \
    X(42, kModLoadError,          "Error Loading Mod") \
    X(43, kModNotLoaded,          "Mod Not Loaded") \
    X(44, kBanksNotCompatible,    "Banks Not Compatiable") \
    X(45, kNegativeAddress,       "Address Cannot be < 0") \
    X(46, kNotDimensioned,        "None Dimished Array") \
    X(47, kBadSpriteFile,         "Bad Sprite File") \
    X(48, kUserProcNotFound,      "User Proc Not Found") \
    X(49, kNotInUserProc,         "Not in User Proc") \
    X(50, kUnsupportedSample,     "Not a Supported Sample Format") \
    X(51, kZoneNotReserved,       "Zone Not Reserved") \
    X(52, kBadWindowParameter,    "Illegal Window Parameter") \
    X(53, kBadScreenParameter,    "Illegal Screen Parameter") \
    X(54, kCannotRedimMulti,      "Cant reDim MultiDimension Array") \
    X(55, kNotTextBank,           "Bank Does Not Contain Text") \
    X(56, kNotScreenBank,         "Bank Is Not a Screen") \
    X(57, kNotScreenFile,         "File is Not a Screen") \
    X(58, kScreenDifferentSize,   "Screen is Different Size") \
    X(59, kNoMouse,               "No Mouse Found") \
    X(60, kBmpCompressed,         "BMP is Compressed") \
    X(61, kBmpTrueColour,         "BMP is in True Colour") \
    X(62, kElementMustBePositive, "Element Must Be > 0") \
    X(63, kFastKeyNotOn,          "FastKey Not On") \
    X(64, kNoJoystick,            "No JoyStick detected") \
    X(65, kSingleDimensionOnly,   "Single Dimension Array Only") \
    X(66, kFastKeyOn,             "FastKey is On") \
    X(67, kRotateWithRevs,        "Cannot use Rotate with Rev's") \
    X(68, kNotMapBank,            "Bank Does Not Contain a Map") \
    X(69, kNoMapBank,             "No Map Bank") \
    X(70, kSpriteNotDefined,      "Sprite Not Defined") \
    X(71, kPrinterOutOfPaper,     "Printer Out of Paper") \
    X(72, kPrinterError,          "Printer Error") \
    X(73, kRotateAndZoom,         "Cannot Rotate and Zoom") \
    X(74, kZoomWithRevs,          "Cannot use Zoom with Rev's") \
    X(75, kSourceIsDestination,   "Source Cannot be Destination") \
    X(76, kTdAnimNotDefined,      "Td:Anim Not Defined") \
    X(77, kTdNotPaletteBank,      "Td:Bank Not Td Pallete") \
    X(78, kTdNoPalette,           "Td:Mem:No Td Palette") \
    X(79, kSpriteNot64,           "Sprite not 64x64") \
    X(80, kNotInSvga,             "Cannot be done in SVGA") \
    X(81, kObjectNotFound3d,      "3d Object not found") \
    X(82, kIdNameTooLong,         "Id Name str Too Long")

/* Row order matters as much as the numbers. `error_text` expands this list directly after the
   shared one and keeps only the texts, so a message is found by position. `kSerialNotOpen` is the
   fifth row here, behind 82 shared rows, which makes it entry 86, the n - 1 of status 87. A gap or
   a swapped pair would leave the names right and the messages wrong. A new row goes at the end
   with the next number, and `kErrorTextCount` in tables.h rises with it, because that constant
   fixes the array's size. */
#define QEL_INTERP_STATUSES(X) \
    X(83, kNotPacked,             "Bank Not Packed") \
    X(84, kSameBanks,             "Banks Cannot be the same") \
    X(85, kSerialAlreadyOpen,     "Serial Port Already Open") \
    X(86, kSerialCannotOpen,      "Cannot Open Serial Port") \
    X(87, kSerialNotOpen,         "Serial Port Not Open") \
    X(88, kSerialError,           "Serial Port Error") \
    X(89, kMenuNotDefined,        "Menu Not Defined") \
    X(90, kMenuOptionFull,        "Menu Option Full") \
    X(91, kNotSupportedInDos,     "Command Not Supported in DOS")

/* Unscoped, so a name converts to `int` by itself and can be returned from functions such as
   `serial_port_open`. The names therefore land in the surrounding scope and must not clash with
   those of other headers: `kSerialNotOpen` (87) here stands beside `kSerialNotReady` (768) in
   serial.h, which is a line result and has no message. */
enum QelStatus {
    /* Zero has no row in either list and so no message. A caller must rule it out before looking
       up a text, since n - 1 would give entry -1. */
    kOk = 0,
/* Takes all three fields because the lists pass three, and drops the text. The value comes from
   the row's own number, not from counting: `X(9, kDivisionByZero, ...)` becomes `kDivisionByZero =
   9,`, while the same row's text lands in entry 8 of the message tables. The comma that ends each
   expansion separates the rows, and C++ allows the one left after the last. */
#define QEL_STATUS_NAME(n, name, text) name = n,
    /* Both lists go into the one enum, so the names for 83 to 91 can be used wherever this header
       is included, but `compiled_error_text` is built from the shared list alone. Its entry 82 is
       the closing null pointer, so a status above 82 must not be looked up there. A name used
       twice across the lists stops the build, whereas a number used twice merely gives two names
       for one value. */
    QEL_SHARED_STATUSES(QEL_STATUS_NAME)
    QEL_INTERP_STATUSES(QEL_STATUS_NAME)
#undef QEL_STATUS_NAME
};

/* The one message translated programs spell differently. */
#define QEL_COMPILED_TEXT_62 "Element Must be > 0"

#endif
