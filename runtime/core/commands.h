// The one list of the language's built-in commands. Each row gives the
// command's number (its index in `sysprocs`), its name as programs write it,
// its argument signature, its result kind, the group whose adapters run it
// in the interpreter (interp/cmd_GROUP.cpp) and how translated programs
// reach it. The command table, the command numbers, the check of the
// dispatcher's bindings and the prototypes of qel_lib.h all come from here.
//
// Signature: '0' integer, '1' string, '2' real; '+' the list may end here;
// '-' the word To (or a comma) between two groups of arguments.
// Result kind: 9 none (a statement), 0 integer, 1 string, 2 real.
// Reach: `entry` an s_ entry point of the compiled runtime; `interp` the
// interpreter's only (a translated call fails to link); `inline_form`
// translated in place or refused by the translator (no entry point).
#pragma once

#include <cstdint>

// X(number, name, signature, kind, group, reach)
#define QEL_COMMANDS(X) \
    X(  0, Open,                "001",               9, dos,      entry) \
    X(  1, Close,               "0",                 9, dos,      entry) \
    X(  2, Randomize,           "0",                 9, strings,  entry) \
    X(  3, Getc,                "10",                0, strings,  entry) \
    X(  4, Chr,                 "0",                 1, strings,  entry) \
    X(  5, Len,                 "1",                 0, strings,  entry) \
    X(  6, Hex,                 "0",                 1, strings,  entry) \
    X(  7, Oct,                 "0",                 1, strings,  entry) \
    X(  8, Str,                 "0",                 1, strings,  entry) \
    X(  9, Val,                 "1",                 0, strings,  entry) \
    X( 10, Abs,                 "0",                 0, strings,  entry) \
    X( 11, Sgn,                 "0",                 0, strings,  entry) \
    X( 12, Asc,                 "1",                 0, strings,  entry) \
    X( 13, Rnd,                 "0",                 0, strings,  entry) \
    X( 14, String,              "01",                1, strings,  entry) \
    X( 15, ToLower,             "1",                 1, strings,  entry) \
    X( 16, ToUpper,             "1",                 1, strings,  entry) \
    X( 17, Instr,               "011",               0, strings,  entry) \
    X( 18, Right,               "10",                1, strings,  entry) \
    X( 19, Left,                "10",                1, strings,  entry) \
    X( 20, Mid,                 "100",               1, strings,  entry) \
    X( 21, SetReg,              "00",                9, dos,      entry) \
    X( 22, ReadReg,             "0",                 0, dos,      entry) \
    X( 23, Int86,               "0",                 9, dos,      entry) \
    X( 24, Lof,                 "0",                 0, dos,      entry) \
    X( 25, Loc,                 "0",                 0, dos,      entry) \
    X( 26, FreeFile,            "",                  0, dos,      entry) \
    X( 27, Exec,                "1",                 0, dos,      entry) \
    X( 28, GetDir,              "",                  1, dos,      entry) \
    X( 29, SetDir,              "1",                 9, dos,      entry) \
    X( 30, MkDir,               "1",                 9, dos,      entry) \
    X( 31, Get,                 "0",                 0, dos,      entry) \
    X( 32, Put,                 "00",                9, dos,      entry) \
    X( 33, Eof,                 "0",                 0, dos,      entry) \
    X( 34, SetLoc,              "00",                9, dos,      entry) \
    X( 35, Free,                "",                  0, dos,      entry) \
    X( 36, Dfree,               "",                  0, dos,      entry) \
    X( 37, Rename,              "1-1",               9, dos,      entry) \
    X( 38, GetAttrib,           "1",                 0, dos,      entry) \
    X( 39, SetAttrib,           "10",                9, dos,      entry) \
    X( 40, GetTime,             "0",                 0, dos,      entry) \
    X( 41, GetDate,             "0",                 0, dos,      entry) \
    X( 42, SetTime,             "00",                9, dos,      entry) \
    X( 43, SetDate,             "00",                9, dos,      entry) \
    X( 44, Date,                "",                  1, dos,      entry) \
    X( 45, Time,                "",                  1, dos,      entry) \
    X( 46, Beep,                "00",                9, dos,      entry) \
    X( 47, Wait,                "0",                 9, dos,      entry) \
    X( 48, Kill,                "1",                 9, dos,      entry) \
    X( 49, GetDrive,            "",                  1, dos,      entry) \
    X( 50, SetDrive,            "1",                 0, dos,      entry) \
    X( 51, FindFirst,           "10",                1, dos,      entry) \
    X( 52, FindNext,            "",                  1, dos,      entry) \
    X( 53, Inkey,               "",                  1, input,    entry) \
    X( 54, ScanCode,            "",                  0, input,    entry) \
    X( 55, WaitKey,             "",                  0, input,    entry) \
    X( 56, Sleep,               "0",                 9, dos,      entry) \
    X( 57, Varptr,              "1",                 0, strings,  inline_form) \
    X( 58, Peek,                "0",                 0, banks,    entry) \
    X( 59, Deek,                "0",                 0, banks,    entry) \
    X( 60, Leek,                "0",                 0, banks,    entry) \
    X( 61, Poke,                "00",                9, banks,    entry) \
    X( 62, Doke,                "00",                9, banks,    entry) \
    X( 63, Loke,                "00",                9, banks,    entry) \
    X( 64, Break,               "0",                 9, input,    entry) \
    X( 65, KillDir,             "1",                 9, dos,      entry) \
    X( 66, Bin,                 "0",                 1, strings,  entry) \
    X( 67, Erase,               "0",                 9, banks,    entry) \
    X( 68, EraseAll,            "",                  9, banks,    entry) \
    X( 69, Bswap,               "00",                9, banks,    entry) \
    X( 70, Reserve,             "00",                9, banks,    entry) \
    X( 71, Bclear,              "0",                 9, banks,    entry) \
    X( 72, Bload,               "10",                9, banks,    entry) \
    X( 73, Bsave,               "10",                9, banks,    entry) \
    X( 74, Start,               "0",                 0, banks,    entry) \
    X( 75, Length,              "0",                 0, banks,    entry) \
    X( 76, Bresize,             "00",                9, banks,    entry) \
    X( 77, Bank,                "0",                 1, banks,    entry) \
    X( 78, Brename,             "0-1",               9, banks,    entry) \
    X( 79, Timer,               "",                  0, dos,      entry) \
    X( 80, Mode,                "0",                 9, text,     entry) \
    X( 81, Cls,                 "+0+00-00",          9, text,     entry) \
    X( 82, Cline,               "",                  9, text,     entry) \
    X( 83, DelLine,             "",                  9, text,     entry) \
    X( 84, GetText,             "000-00",            9, text,     entry) \
    X( 85, Locate,              "00",                9, text,     entry) \
    X( 86, InsLine,             "",                  9, text,     entry) \
    X( 87, CopyText,            "0000-00",           9, text,     entry) \
    X( 88, PutText,             "000",               9, text,     entry) \
    X( 89, Cursor,              "0",                 9, text,     entry) \
    X( 90, GetPaper,            "",                  0, text,     entry) \
    X( 91, GetInk,              "",                  0, text,     entry) \
    X( 92, Paper,               "0",                 9, text,     entry) \
    X( 93, Ink,                 "0+0",               9, text,     entry) \
    X( 94, CursX,               "",                  0, text,     entry) \
    X( 95, CursY,               "",                  0, text,     entry) \
    X( 96, Window,              "00-00",             9, text,     entry) \
    X( 97, GetChar,             "00",                1, text,     entry) \
    X( 98, GetWinRight,         "",                  0, text,     entry) \
    X( 99, GetWinBottom,        "",                  0, text,     entry) \
    X(100, GetWinLeft,          "",                  0, text,     entry) \
    X(101, GetWinTop,           "",                  0, text,     entry) \
    X(102, GetScrX,             "",                  0, text,     entry) \
    X(103, GetScrY,             "",                  0, text,     entry) \
    X(104, MouseAvail,          "",                  0, input,    entry) \
    X(105, MouseIn,             "00-00",             0, input,    entry) \
    X(106, MouseShow,           "",                  9, input,    entry) \
    X(107, MouseHide,           "",                  9, input,    entry) \
    X(108, MouseLocate,         "00",                9, input,    entry) \
    X(109, MouseX,              "",                  0, input,    entry) \
    X(110, MouseY,              "",                  0, input,    entry) \
    X(111, MouseKey,            "",                  0, input,    entry) \
    X(112, WaitMouse,           "",                  0, input,    entry) \
    X(113, GetMaxArg,           "",                  0, strings,  entry) \
    X(114, GetArg,              "0",                 1, strings,  entry) \
    X(115, Bjoin,               "00",                9, banks,    entry) \
    X(116, EraseSprite,         "",                  9, sprites,  entry) \
    X(117, LoadSprite,          "1+0",               9, sprites,  entry) \
    X(118, SaveSprite,          "1",                 9, sprites,  entry) \
    X(119, InsSprite,           "0",                 9, sprites,  entry) \
    X(120, DelSprite,           "0",                 9, sprites,  entry) \
    X(121, CopyFrontToBack,     "",                  9, screens,  entry) \
    X(122, GetSpriteMaxX,       "0",                 0, sprites,  entry) \
    X(123, GetSpriteMaxY,       "0",                 0, sprites,  entry) \
    X(124, GetMaxSprite,        "",                  0, sprites,  entry) \
    X(125, GetSpriteBase,       "0",                 0, sprites,  entry) \
    X(126, DetectVGA,           "",                  0, sprites,  entry) \
    X(127, GetSprite,           "000-00",            9, sprites,  entry) \
    X(128, PasteIcon,           "000",               9, sprites,  entry) \
    X(129, PasteSprite,         "000",               9, sprites,  entry) \
    X(130, DoubleBuffer,        "+0",                9, screens,  entry) \
    X(131, Update,              "",                  9, screens,  entry) \
    X(132, ScreenCopy,          "00000-000",         9, screens,  entry) \
    X(133, Shift,               "0",                 9, screens,  entry) \
    X(134, ShiftDown,           "000",               9, screens,  entry) \
    X(135, GetScreen,           "",                  0, screens,  entry) \
    X(136, ScreenSwap,          "",                  9, screens,  entry) \
    X(137, CopyBackToFront,     "",                  9, screens,  entry) \
    X(138, PSet,                "00+0",              9, drawing,  entry) \
    X(139, PGet,                "00",                0, drawing,  entry) \
    X(140, Box,                 "00-00",             9, drawing,  entry) \
    X(141, Bar,                 "00-00",             9, drawing,  entry) \
    X(142, GetPixel,            "00",                0, drawing,  entry) \
    X(143, Pixel,               "00+0",              9, drawing,  entry) \
    X(144, Fill,                "00",                9, drawing,  entry) \
    X(145, WaitVbl,             "",                  9, screens,  entry) \
    X(146, Line,                "00-00",             9, drawing,  entry) \
    X(147, LoadFont,            "10",                9, palette,  entry) \
    X(148, SetFont,             "0",                 9, palette,  entry) \
    X(149, FadeOut,             "",                  9, palette,  entry) \
    X(150, FadeIn,              "",                  9, palette,  entry) \
    X(151, ShiftUp,             "000",               9, screens,  entry) \
    X(152, SetColour,           "00",                9, palette,  entry) \
    X(153, GetColour,           "0",                 0, palette,  entry) \
    X(154, SetPalette,          "0",                 9, palette,  entry) \
    X(155, Rgb,                 "000",               0, palette,  entry) \
    X(156, PaletteBlack,        "",                  9, palette,  entry) \
    X(157, FindClosest,         "0",                 0, palette,  entry) \
    X(158, ReserveAsScreen,     "000",               9, screens,  entry) \
    X(159, ScreenMCopy,         "00000-000",         9, screens,  entry) \
    X(160, MouseMoved,          "",                  0, input,    entry) \
    X(161, MouseVisible,        "",                  0, input,    entry) \
    X(162, JoyX,                "0",                 0, input,    entry) \
    X(163, JoyDetect,           "",                  0, input,    entry) \
    X(164, FastKey,             "0",                 9, input,    entry) \
    X(165, ScanKey,             "",                  0, input,    entry) \
    X(166, SetDefaultFreq,      "0",                 9, sound,    entry) \
    X(167, SamStop,             "",                  9, sound,    entry) \
    X(168, SetDMA,              "0",                 9, sound,    entry) \
    X(169, GetDefaultFreq,      "",                  0, sound,    entry) \
    X(170, SamDel,              "0",                 9, sound,    entry) \
    X(171, SetFreq,             "00",                9, sound,    entry) \
    X(172, SamQueue,            "0",                 9, sound,    entry) \
    X(173, SamPlay,             "0",                 9, sound,    entry) \
    X(174, LoadSam,             "10",                9, sound,    entry) \
    X(175, SamPlaying,          "",                  0, sound,    entry) \
    X(176, SamVol,              "000",               9, sound,    entry) \
    X(177, LoadMod,             "10",                9, sound,    entry) \
    X(178, ModPlay,             "0",                 9, sound,    entry) \
    X(179, ModStop,             "",                  9, sound,    entry) \
    X(180, ModResume,           "",                  9, sound,    entry) \
    X(181, ModActive,           "",                  0, sound,    entry) \
    X(182, ModDel,              "0",                 9, sound,    entry) \
    X(183, ModVol,              "0",                 9, sound,    entry) \
    X(184, Screen,              "0",                 9, screens,  entry) \
    X(185, SetMask,             "0",                 9, screens,  entry) \
    X(186, ScreenDCopy,         "00000-000",         9, screens,  entry) \
    X(187, DimTop,              "10",                0, strings,  inline_form) \
    X(188, ClearKey,            "",                  9, input,    entry) \
    X(189, Max,                 "00",                0, strings,  entry) \
    X(190, Min,                 "00",                0, strings,  entry) \
    X(191, JLeft,               "0",                 0, input,    entry) \
    X(192, JRight,              "0",                 0, input,    entry) \
    X(193, JUp,                 "0",                 0, input,    entry) \
    X(194, JDown,               "0",                 0, input,    entry) \
    X(195, Center,              "1",                 9, text,     entry) \
    X(196, Cmove,               "00",                9, text,     entry) \
    X(197, DefaultPalette,      "",                  9, palette,  entry) \
    X(198, ReserveZone,         "0",                 9, ui,       entry) \
    X(199, SetZone,             "000-00",            9, ui,       entry) \
    X(200, MouseZone,           "",                  0, ui,       entry) \
    X(201, Zone,                "00",                0, ui,       entry) \
    X(202, GetSpritePalette,    "",                  9, sprites,  entry) \
    X(203, DCls,                "+0+00-00",          9, text,     entry) \
    X(204, AutoUpdate,          "0",                 9, screens,  entry) \
    X(205, LoadScreen,          "1+0",               9, palette,  entry) \
    X(206, SaveScreen,          "1+0",               9, palette,  entry) \
    X(207, GetPalette,          "0+0",               9, palette,  entry) \
    X(208, SpriteOn,            "0",                 9, sprites,  entry) \
    X(209, SpriteOff,           "+0",                9, sprites,  entry) \
    X(210, Sprite,              "0000",              9, sprites,  entry) \
    X(211, SpriteCol,           "0",                 0, sprites,  entry) \
    X(212, SpriteInCol,         "00",                0, sprites,  entry) \
    X(213, Priority,            "0",                 9, sprites,  entry) \
    X(214, Hrev,                "0",                 0, sprites,  entry) \
    X(215, Vrev,                "0",                 0, sprites,  entry) \
    X(216, Rev,                 "0",                 0, sprites,  entry) \
    X(217, LoadBmp,             "1+0",               9, palette,  entry) \
    X(218, SaveBmp,             "1+0",               9, palette,  entry) \
    X(219, ScreenToFront,       "0",                 9, screens,  entry) \
    X(220, GetScreenInFront,    "",                  0, screens,  entry) \
    X(221, LimitMouse,          "00-00",             9, input,    entry) \
    X(222, JoyY,                "0",                 0, input,    entry) \
    X(223, JoyFire,             "0",                 0, input,    entry) \
    X(224, UpDateEvery,         "0",                 9, screens,  entry) \
    X(225, ScreenOffset,        "00",                9, screens,  entry) \
    X(226, Sqrt,                "2",                 2, strings,  entry) \
    X(227, Cos,                 "2",                 2, strings,  entry) \
    X(228, Tan,                 "2",                 2, strings,  entry) \
    X(229, Sin,                 "2",                 2, strings,  entry) \
    X(230, Log,                 "2",                 2, strings,  entry) \
    X(231, SetPercission,       "0",                 9, strings,  entry) \
    X(232, Sort,                "1",                 9, strings,  inline_form) \
    X(233, FileExist,           "1",                 0, dos,      entry) \
    X(234, SetTypeRate,         "00",                9, input,    entry) \
    X(235, KeyState,            "",                  0, input,    entry) \
    X(236, GetBit,              "00",                0, strings,  entry) \
    X(237, Rotate,              "00",                0, sprites,  entry) \
    X(238, Circle,              "000",               9, drawing,  entry) \
    X(239, Ellipse,             "0000",              9, drawing,  entry) \
    X(240, KeyPressed,          "0",                 0, input,    entry) \
    X(241, Cup,                 "",                  0, text,     entry) \
    X(242, Cdown,               "",                  0, text,     entry) \
    X(243, Cleft,               "",                  0, text,     entry) \
    X(244, Cright,              "",                  0, text,     entry) \
    X(245, MapBank,             "0",                 9, ui,       entry) \
    X(246, MapDraw,             "00",                9, ui,       entry) \
    X(247, MapMove,             "00",                9, ui,       entry) \
    X(248, GetMapX,             "",                  0, ui,       entry) \
    X(249, GetMapY,             "",                  0, ui,       entry) \
    X(250, OpenIn,              "01",                9, dos,      entry) \
    X(251, OpenOut,             "01",                9, dos,      entry) \
    X(252, Win,                 "0001",              0, ui,       entry) \
    X(253, Fsel,                "0011",              1, ui,       entry) \
    X(254, GetSpriteX,          "0",                 0, sprites,  entry) \
    X(255, GetSpriteY,          "0",                 0, sprites,  entry) \
    X(256, BCopy,               "00",                9, banks,    entry) \
    X(257, Shadow,              "0",                 9, text,     entry) \
    X(258, ShadowColour,        "0",                 9, text,     entry) \
    X(259, Bold,                "0",                 9, text,     entry) \
    X(260, Underline,           "0",                 9, text,     entry) \
    X(261, GetFileName,         "1",                 1, dos,      entry) \
    X(262, Italic,              "0",                 9, text,     entry) \
    X(263, SetPrinter,          "0",                 9, ui,       entry) \
    X(264, GetPrinterStatus,    "",                  0, ui,       entry) \
    X(265, Text,                "001",               9, text,     entry) \
    X(266, Zoom,                "0000-0-000+00",     9, drawing,  entry) \
    X(267, ZoomIn,              "000",               0, sprites,  entry) \
    X(268, ScreenHrev,          "0",                 9, screens,  entry) \
    X(269, ScreenVrev,          "0",                 9, screens,  entry) \
    X(270, ScreenRev,           "0",                 9, screens,  entry) \
    X(271, ScreenRemap,         "00",                9, screens,  entry) \
    X(272, SpriteEdge,          "0",                 9, sprites,  entry) \
    X(273, SpriteTrim,          "0",                 9, sprites,  entry) \
    X(274, SetMouseSpeed,       "000",               9, input,    entry) \
    X(275, SpriteRemap,         "0",                 9, sprites,  entry) \
    X(276, LoadPcx,             "1+0",               9, palette,  entry) \
    X(277, GetKeyPressed,       "",                  0, input,    entry) \
    X(278, ScanCodeToKeyPressed, "0",                 0, input,    entry) \
    X(279, Plot,                "00",                9, drawing,  entry) \
    X(280, Draw,                "00",                9, drawing,  entry) \
    X(281, ScreenDualCopy,      "000000-000",        9, screens,  entry) \
    X(282, OutPortByte,         "00",                9, dos,      interp) \
    X(283, OutPortWord,         "00",                9, dos,      interp) \
    X(284, OutPortLong,         "00",                9, dos,      interp) \
    X(285, InPortByte,          "0",                 0, dos,      interp) \
    X(286, InPortWord,          "0",                 0, dos,      interp) \
    X(287, InPortLong,          "0",                 0, dos,      interp) \
    X(288, TdMove,              "00",                9, td,       entry) \
    X(289, TdTurn,              "00",                9, td,       entry) \
    X(290, TdSideStep,          "00",                9, td,       entry) \
    X(291, TdMoveUp,            "00",                9, td,       entry) \
    X(292, TdSetFall,           "00",                9, td,       entry) \
    X(293, TdSetHeight,         "00",                9, td,       entry) \
    X(294, TdGetHeight,         "0",                 0, td,       entry) \
    X(295, TdSetGravity,        "0",                 9, td,       entry) \
    X(296, TdGetFloorHeight,    "0",                 0, td,       entry) \
    X(297, TdGetCeilHeight,     "0",                 0, td,       entry) \
    X(298, TdGetAreaType,       "0",                 0, td,       entry) \
    X(299, TdRemoveObjectAuto,  "0",                 9, td,       entry) \
    X(300, TdHasObjectAuto,     "0",                 0, td,       entry) \
    X(301, TdGetObjectX,        "0",                 0, td,       entry) \
    X(302, TdObject,            "0000001+222",       9, td,       entry) \
    X(303, TdSetObject,         "0001",              9, td,       entry) \
    X(304, TdSetViewDir,        "00",                9, td,       entry) \
    X(305, TdGetViewDirX,       "",                  0, td,       entry) \
    X(306, TdSetScreenSize,     "00-00",             9, td,       entry) \
    X(307, TdObjectVisible,     "0+000",             0, td,       entry) \
    X(308, TdLoadMap,           "1",                 9, td,       entry) \
    X(309, TdSetShade,          "0",                 9, td,       entry) \
    X(310, TdGetLight,          "",                  0, td,       entry) \
    X(311, TdSetLight,          "0",                 9, td,       entry) \
    X(312, TdClearCol,          "0",                 9, td,       entry) \
    X(313, TdTestObjectCol,     "0",                 0, td,       entry) \
    X(314, TdGetObjectCol,      "0",                 0, td,       entry) \
    X(315, TdLoadTexture,       "11",                9, td,       entry) \
    X(316, TdEraseTexture,      "",                  9, td,       entry) \
    X(317, TdSetTopTexture,     "01",                9, td,       entry) \
    X(318, TdSetWall,           "000-00+00",         9, td,       entry) \
    X(319, TdGetWallX,          "0",                 0, td,       entry) \
    X(320, TdGetTopTexture,     "0",                 1, td,       entry) \
    X(321, TdGetDistance,       "00",                0, td,       entry) \
    X(322, TdSetMinWallHeight,  "0",                 9, td,       entry) \
    X(323, TdRemoveWallAuto,    "0",                 9, td,       entry) \
    X(324, TdSetAuto,           "0000-0000",         9, td,       entry) \
    X(325, TdSetAnim,           "00",                9, td,       entry) \
    X(326, TdAnim,              "01+0",              9, td,       entry) \
    X(327, TdSetPalette,        "0",                 9, td,       entry) \
    X(328, TdMakePalette,       "000",               9, td,       entry) \
    X(329, TdMakeTable,         "00000",             9, td,       entry) \
    X(330, TdRender,            "",                  9, td,       entry) \
    X(331, TdObjectOff,         "0",                 9, td,       entry) \
    X(332, TdGetMaxShade,       "",                  0, td,       entry) \
    X(333, TdSetFloorHeight,    "000",               9, td,       entry) \
    X(334, TdSetCeilHeight,     "000",               9, td,       entry) \
    X(335, TdSetBackFade,       "00",                9, td,       entry) \
    X(336, TdGetArea,           "0",                 0, td,       entry) \
    X(337, TdHasWallAuto,       "0",                 0, td,       entry) \
    X(338, TdGetPointX,         "0",                 0, td,       entry) \
    X(339, TdGetPointY,         "0",                 0, td,       entry) \
    X(340, TdGetObjectY,        "0",                 0, td,       entry) \
    X(341, TdGetObjectZ,        "0",                 0, td,       entry) \
    X(342, TdGetObjectAngle,    "0",                 0, td,       entry) \
    X(343, TdGetViewDirY,       "",                  0, td,       entry) \
    X(344, TdClearWallCol,      "0",                 9, td,       entry) \
    X(345, TdClearObjectCol,    "0",                 9, td,       entry) \
    X(346, TdTestWallCol,       "0",                 0, td,       entry) \
    X(347, TdGetWallCol,        "0",                 0, td,       entry) \
    X(348, TdSetMidTexture,     "01",                9, td,       entry) \
    X(349, TdSetBotTexture,     "01",                9, td,       entry) \
    X(350, TdSetFloorTexture,   "01",                9, td,       entry) \
    X(351, TdSetCeilTexture,    "01",                9, td,       entry) \
    X(352, TdGetWallX2,         "0",                 0, td,       entry) \
    X(353, TdGetWallY,          "0",                 0, td,       entry) \
    X(354, TdGetWallY2,         "0",                 0, td,       entry) \
    X(355, TdGetMidTexture,     "0",                 1, td,       entry) \
    X(356, TdGetBotTexture,     "0",                 1, td,       entry) \
    X(357, TdGetFloorTexture,   "0",                 1, td,       entry) \
    X(358, TdGetCeilTexture,    "0",                 1, td,       entry) \
    X(359, Triangle,            "000000-0+000000",   9, drawing,  entry) \
    X(360, MTriangle,           "000000-0+000000",   9, drawing,  entry) \
    X(361, Load3dObject,        "11",                9, drawing,  entry) \
    X(362, Draw3dObject,        "0002221",           9, drawing,  entry) \
    X(363, Set3dObjectPoint,    "10000",             9, drawing,  entry) \
    X(364, Erase3dObject,       "+1",                9, drawing,  entry) \
    X(365, Set3dObject,         "0222",              9, drawing,  entry) \
    X(366, GetSamLength,        "0",                 0, sound,    entry) \
    X(367, GetSamBase,          "0",                 0, sound,    entry) \
    X(368, SetSamStart,         "00",                9, sound,    entry) \
    X(369, SetSamLength,        "00",                9, sound,    entry) \
    X(370, ReadHiLoWord,        "0",                 0, banks,    entry) \
    X(371, WriteHiLoWord,       "00",                9, banks,    entry) \
    X(372, LoByte,              "0",                 0, banks,    entry) \
    X(373, HiByte,              "0",                 0, banks,    entry) \
    X(374, Rectangle,           "00-00-00-000",      9, drawing,  entry) \
    X(375, MRectangle,          "00-00-00-000",      9, drawing,  entry) \
    X(376, InLine,              "0000-00",           0, drawing,  entry) \
    X(377, LLGetTotal,          "0",                 0, lists,    entry) \
    X(378, LLGetNext,           "0",                 9, lists,    entry) \
    X(379, LLGetPrev,           "0",                 9, lists,    entry) \
    X(380, LLGetStart,          "0",                 9, lists,    entry) \
    X(381, LLGetEnd,            "0",                 9, lists,    entry) \
    X(382, LLInsert,            "00",                9, lists,    entry) \
    X(383, LLDelete,            "0",                 9, lists,    entry) \
    X(384, LLClear,             "0+0",               9, lists,    entry) \
    X(385, LLDeleteAll,         "0",                 9, lists,    entry) \
    X(386, LLSwapPrev,          "0",                 9, lists,    entry) \
    X(387, LLSwapNext,          "0",                 9, lists,    entry) \
    X(388, LLSetB,              "000",               9, lists,    entry) \
    X(389, LLSetW,              "000",               9, lists,    entry) \
    X(390, LLSetD,              "000",               9, lists,    entry) \
    X(391, LLGetB,              "00",                0, lists,    entry) \
    X(392, LLGetW,              "00",                0, lists,    entry) \
    X(393, LLGetD,              "00",                0, lists,    entry) \
    X(394, LLGetDataLength,     "0",                 0, lists,    entry) \
    X(395, LLIsNext,            "0",                 0, lists,    entry) \
    X(396, LLIsPrev,            "0",                 0, lists,    entry) \
    X(397, ConvertFreq,         "000",               9, sound,    entry) \
    X(398, ModGetNote,          "00",                0, modcells, entry) \
    X(399, ModGetEffect,        "00",                0, modcells, entry) \
    X(400, ModGetEffectParam,   "00",                0, modcells, entry) \
    X(401, ModSetNote,          "00000000",          9, modcells, entry) \
    X(402, ModGetOctave,        "00",                0, modcells, entry) \
    X(403, ModGetSample,        "00",                0, modcells, entry) \
    X(404, ModTranspose,        "00",                9, modcells, entry) \
    X(405, PokeHiLoWord,        "00",                9, banks,    entry) \
    X(406, BankLoadMod,         "00",                9, sound,    entry) \
    X(407, ModGetPlayPattern,   "",                  0, sound,    entry) \
    X(408, ModGetPlayRow,       "",                  0, sound,    entry) \
    X(409, ModGetPlayIndex,     "",                  0, sound,    entry) \
    X(410, Pack,                "0-0",               9, pack,     interp) \
    X(411, UnPack,              "0-0",               9, pack,     interp) \
    X(412, SerialOpen,          "00",                9, serial,   interp) \
    X(413, SerialClose,         "",                  9, serial,   interp) \
    X(414, SerialSend,          "0",                 9, serial,   interp) \
    X(415, SerialReceive,       "",                  0, serial,   interp) \
    X(416, GetCharLen,          "1",                 0, text,     interp) \
    X(417, MenuSet,             "1+1+1+1+1+1+1+1",   9, ui,       interp) \
    X(418, MenuAdd,             "01",                9, ui,       interp) \
    X(419, MenuDraw,            "",                  9, ui,       interp) \
    X(420, MenuActivate,        "0",                 0, ui,       interp) \
    X(421, MenuGetOption,       "",                  0, ui,       interp) \
    X(422, MenuGetSelection,    "",                  0, ui,       interp) \
    X(423, MenuSelectPaper,     "0",                 9, ui,       interp) \
    X(424, GetDriveInfo,        "1",                 0, dos,      interp) \
    X(425, TextClip,            "0",                 9, text,     interp) \
    X(426, SetIdle,             "0",                 9, sound,    interp) \
    X(427, TdGetRelative,       "0",                 0, td,       interp) \
    X(428, SamStatus,           "0",                 0, sound,    interp)

// Command numbers: kCmdOpen is 0, kCmdClose 1, ...
enum CommandNumber : int32_t {
// The number comes from the row's first column, not from the row's place in the list, so kCmdBload
// is 72 because its row says 72. The name is pasted onto the prefix with ##, which keeps the
// preprocessor from expanding it first, so a macro that happens to share a command's name can't
// change the enumerator. The prefix is needed because this enum is unscoped: without it, words
// such as Open, Close, Sleep or Text would land directly in the enclosing scope and could clash
// with library declarations.
#define QEL_COMMAND_NUMBER(n, name, sig, kind, group, reach) kCmd##name = n,
    // Expands to one enumerator per row; the comma after the last one is allowed in an enum. Two
    // rows with the same name stop the build here, but two rows with the same number don't, since
    // enumerators may share a value, so a new row's number has to be checked by eye. The macro
    // passed in is undefined straight afterwards, as it serves this expansion only; the group and
    // reach arrays below run the same list through macros of their own. The fixed int32_t base
    // lets a CommandNumber hold any 32-bit value, including ones no row defines.
    QEL_COMMANDS(QEL_COMMAND_NUMBER)
#undef QEL_COMMAND_NUMBER
};

// One more than the last row's number: the rows run from 0 to 428, so 429 entries. It is written
// by hand and sizes both arrays below, so it must change together with the list. If a row is added
// and this stays 429, the arrays get 430 initialisers and the build fails. The opposite slip is
// silent: with a count larger than the number of rows, the spare entries are zero-filled and read
// as CmdGroup::strings and CmdReach::entry, the enumerators with value 0. A valid table index n
// satisfies 0 <= n < kSysprocCount.
inline constexpr int kSysprocCount = 429;
// The numbers the Polygon and Polyline statements call the dispatcher with.
inline constexpr int32_t kCmdPolygonFill = 9999;
// Like 9999 above, this number lies far beyond the last row (428), so it can't collide with a
// listed command as long as the list stays shorter than that. Neither number has an entry in
// kCommandGroup or kCommandReach: code that is handed a command number has to pick out these two,
// or compare with kSysprocCount, before it indexes either array, since 10000 would read well past
// the 429 entries. Both are plain int32_t constants and not CommandNumber enumerators, so
// expansions of the command list never produce them.
inline constexpr int32_t kCmdPolygonOutline = 10000;

// The groups of commands, one interp/cmd_GROUP.cpp each.
enum class CmdGroup : uint8_t {
    // These spellings must match the group column of the command list letter for letter, because
    // kCommandGroup is built by putting CmdGroup:: in front of that column; a row naming a group
    // that is not here fails to compile. The values follow the order written, strings being 0 and
    // palette 15, and have no relation to the order of the rows. Inserting a name in the middle
    // renumbers the ones behind it, which matters to anything indexed by group value. A new group
    // also needs kCmdGroupCount raised by one.
    strings, dos, banks, lists, text, input, sprites, screens, drawing, ui, sound, modcells, td, pack, serial, palette,
};
// Kept by hand next to the enum: the last enumerator, palette, has the value 15, so the count is
// 15 + 1 = 16. Nothing here ties the two together, so adding a group without raising this number
// still compiles, and an array sized by it would then be one entry short for the new group. A
// group value converted to an integer is a valid index into such an array when it is from 0 to
// kCmdGroupCount - 1.
inline constexpr int kCmdGroupCount = 16;

// How a translated program reaches a command.
enum class CmdReach : uint8_t { entry, interp, inline_form };

// The group and the reach of every command, by number.
inline constexpr CmdGroup kCommandGroup[kSysprocCount] = {
#define QEL_COMMAND_GROUP(n, name, sig, kind, group, reach) CmdGroup::group,
    QEL_COMMANDS(QEL_COMMAND_GROUP)
#undef QEL_COMMAND_GROUP
};
// Filled by position, as is kCommandGroup: the row's number is passed to the macro but not used,
// so entry n describes command n only while the rows stand in ascending order with no gaps. For
// example, Varptr is the 58th row and numbered 57, so kCommandReach[57] is inline_form, and
// kCommandReach[282], for OutPortByte, is interp. Swapping two rows without renumbering them would
// leave the enumerators right but exchange their entries here. The index must be checked against 0
// to 428 first, and being inline constexpr, the table can be read at compile time from any file
// that includes it.
inline constexpr CmdReach kCommandReach[kSysprocCount] = {
#define QEL_COMMAND_REACH(n, name, sig, kind, group, reach) CmdReach::reach,
    QEL_COMMANDS(QEL_COMMAND_REACH)
#undef QEL_COMMAND_REACH
};
