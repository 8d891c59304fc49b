// The command table, run-time message tables and name lookup. Each row of
// `sysprocs` names, beside it, the file whose dispatcher body runs it.
#include "runtime/core/tables.h"

#include <strings.h>

const SysProc sysprocs[kSysprocCount + 1] = {
    /*   0 */ {"Open", "001", 9},                             // cmd_dos.cpp
    /*   1 */ {"Close", "0", 9},                              // cmd_dos.cpp
    /*   2 */ {"Randomize", "0", 9},                          // cmd_strings.cpp
    /*   3 */ {"Getc", "10", 0},                              // cmd_strings.cpp
    /*   4 */ {"Chr", "0", 1},                                // cmd_strings.cpp
    /*   5 */ {"Len", "1", 0},                                // cmd_strings.cpp
    /*   6 */ {"Hex", "0", 1},                                // cmd_strings.cpp
    /*   7 */ {"Oct", "0", 1},                                // cmd_strings.cpp
    /*   8 */ {"Str", "0", 1},                                // cmd_strings.cpp
    /*   9 */ {"Val", "1", 0},                                // cmd_strings.cpp
    /*  10 */ {"Abs", "0", 0},                                // cmd_strings.cpp
    /*  11 */ {"Sgn", "0", 0},                                // cmd_strings.cpp
    /*  12 */ {"Asc", "1", 0},                                // cmd_strings.cpp
    /*  13 */ {"Rnd", "0", 0},                                // cmd_strings.cpp
    /*  14 */ {"String", "01", 1},                            // cmd_strings.cpp
    /*  15 */ {"ToLower", "1", 1},                            // cmd_strings.cpp
    /*  16 */ {"ToUpper", "1", 1},                            // cmd_strings.cpp
    /*  17 */ {"Instr", "011", 0},                            // cmd_strings.cpp
    /*  18 */ {"Right", "10", 1},                             // cmd_strings.cpp
    /*  19 */ {"Left", "10", 1},                              // cmd_strings.cpp
    /*  20 */ {"Mid", "100", 1},                              // cmd_strings.cpp
    /*  21 */ {"SetReg", "00", 9},                            // cmd_dos.cpp
    /*  22 */ {"ReadReg", "0", 0},                            // cmd_dos.cpp
    /*  23 */ {"Int86", "0", 9},                              // cmd_dos.cpp
    /*  24 */ {"Lof", "0", 0},                                // cmd_dos.cpp
    /*  25 */ {"Loc", "0", 0},                                // cmd_dos.cpp
    /*  26 */ {"FreeFile", "", 0},                            // cmd_dos.cpp
    /*  27 */ {"Exec", "1", 0},                               // cmd_dos.cpp
    /*  28 */ {"GetDir", "", 1},                              // cmd_dos.cpp
    /*  29 */ {"SetDir", "1", 9},                             // cmd_dos.cpp
    /*  30 */ {"MkDir", "1", 9},                              // cmd_dos.cpp
    /*  31 */ {"Get", "0", 0},                                // cmd_dos.cpp
    /*  32 */ {"Put", "00", 9},                               // cmd_dos.cpp
    /*  33 */ {"Eof", "0", 0},                                // cmd_dos.cpp
    /*  34 */ {"SetLoc", "00", 9},                            // cmd_dos.cpp
    /*  35 */ {"Free", "", 0},                                // cmd_dos.cpp
    /*  36 */ {"Dfree", "", 0},                               // cmd_dos.cpp
    /*  37 */ {"Rename", "1-1", 9},                           // cmd_dos.cpp
    /*  38 */ {"GetAttrib", "1", 0},                          // cmd_dos.cpp
    /*  39 */ {"SetAttrib", "10", 9},                         // cmd_dos.cpp
    /*  40 */ {"GetTime", "0", 0},                            // cmd_dos.cpp
    /*  41 */ {"GetDate", "0", 0},                            // cmd_dos.cpp
    /*  42 */ {"SetTime", "00", 9},                           // cmd_dos.cpp
    /*  43 */ {"SetDate", "00", 9},                           // cmd_dos.cpp
    /*  44 */ {"Date", "", 1},                                // cmd_dos.cpp
    /*  45 */ {"Time", "", 1},                                // cmd_dos.cpp
    /*  46 */ {"Beep", "00", 9},                              // cmd_dos.cpp
    /*  47 */ {"Wait", "0", 9},                               // cmd_dos.cpp
    /*  48 */ {"Kill", "1", 9},                               // cmd_dos.cpp
    /*  49 */ {"GetDrive", "", 1},                            // cmd_dos.cpp
    /*  50 */ {"SetDrive", "1", 0},                           // cmd_dos.cpp
    /*  51 */ {"FindFirst", "10", 1},                         // cmd_dos.cpp
    /*  52 */ {"FindNext", "", 1},                            // cmd_dos.cpp
    /*  53 */ {"Inkey", "", 1},                               // cmd_input.cpp
    /*  54 */ {"ScanCode", "", 0},                            // cmd_input.cpp
    /*  55 */ {"WaitKey", "", 0},                             // cmd_input.cpp
    /*  56 */ {"Sleep", "0", 9},                              // cmd_dos.cpp
    /*  57 */ {"Varptr", "1", 0},                             // cmd_strings.cpp
    /*  58 */ {"Peek", "0", 0},                               // cmd_banks.cpp
    /*  59 */ {"Deek", "0", 0},                               // cmd_banks.cpp
    /*  60 */ {"Leek", "0", 0},                               // cmd_banks.cpp
    /*  61 */ {"Poke", "00", 9},                              // cmd_banks.cpp
    /*  62 */ {"Doke", "00", 9},                              // cmd_banks.cpp
    /*  63 */ {"Loke", "00", 9},                              // cmd_banks.cpp
    /*  64 */ {"Break", "0", 9},                              // cmd_input.cpp
    /*  65 */ {"KillDir", "1", 9},                            // cmd_dos.cpp
    /*  66 */ {"Bin", "0", 1},                                // cmd_strings.cpp
    /*  67 */ {"Erase", "0", 9},                              // cmd_banks.cpp
    /*  68 */ {"EraseAll", "", 9},                            // cmd_banks.cpp
    /*  69 */ {"Bswap", "00", 9},                             // cmd_banks.cpp
    /*  70 */ {"Reserve", "00", 9},                           // cmd_banks.cpp
    /*  71 */ {"Bclear", "0", 9},                             // cmd_banks.cpp
    /*  72 */ {"Bload", "10", 9},                             // cmd_banks.cpp
    /*  73 */ {"Bsave", "10", 9},                             // cmd_banks.cpp
    /*  74 */ {"Start", "0", 0},                              // cmd_banks.cpp
    /*  75 */ {"Length", "0", 0},                             // cmd_banks.cpp
    /*  76 */ {"Bresize", "00", 9},                           // cmd_banks.cpp
    /*  77 */ {"Bank", "0", 1},                               // cmd_banks.cpp
    /*  78 */ {"Brename", "0-1", 9},                          // cmd_banks.cpp
    /*  79 */ {"Timer", "", 0},                               // cmd_dos.cpp
    /*  80 */ {"Mode", "0", 9},                               // cmd_text.cpp
    /*  81 */ {"Cls", "+0+00-00", 9},                         // cmd_text.cpp
    /*  82 */ {"Cline", "", 9},                               // cmd_text.cpp
    /*  83 */ {"DelLine", "", 9},                             // cmd_text.cpp
    /*  84 */ {"GetText", "000-00", 9},                       // cmd_text.cpp
    /*  85 */ {"Locate", "00", 9},                            // cmd_text.cpp
    /*  86 */ {"InsLine", "", 9},                             // cmd_text.cpp
    /*  87 */ {"CopyText", "0000-00", 9},                     // cmd_text.cpp
    /*  88 */ {"PutText", "000", 9},                          // cmd_text.cpp
    /*  89 */ {"Cursor", "0", 9},                             // cmd_text.cpp
    /*  90 */ {"GetPaper", "", 0},                            // cmd_text.cpp
    /*  91 */ {"GetInk", "", 0},                              // cmd_text.cpp
    /*  92 */ {"Paper", "0", 9},                              // cmd_text.cpp
    /*  93 */ {"Ink", "0+0", 9},                              // cmd_text.cpp
    /*  94 */ {"CursX", "", 0},                               // cmd_text.cpp
    /*  95 */ {"CursY", "", 0},                               // cmd_text.cpp
    /*  96 */ {"Window", "00-00", 9},                         // cmd_text.cpp
    /*  97 */ {"GetChar", "00", 1},                           // cmd_text.cpp
    /*  98 */ {"GetWinRight", "", 0},                         // cmd_text.cpp
    /*  99 */ {"GetWinBottom", "", 0},                        // cmd_text.cpp
    /* 100 */ {"GetWinLeft", "", 0},                          // cmd_text.cpp
    /* 101 */ {"GetWinTop", "", 0},                           // cmd_text.cpp
    /* 102 */ {"GetScrX", "", 0},                             // cmd_text.cpp
    /* 103 */ {"GetScrY", "", 0},                             // cmd_text.cpp
    /* 104 */ {"MouseAvail", "", 0},                          // cmd_input.cpp
    /* 105 */ {"MouseIn", "00-00", 0},                        // cmd_input.cpp
    /* 106 */ {"MouseShow", "", 9},                           // cmd_input.cpp
    /* 107 */ {"MouseHide", "", 9},                           // cmd_input.cpp
    /* 108 */ {"MouseLocate", "00", 9},                       // cmd_input.cpp
    /* 109 */ {"MouseX", "", 0},                              // cmd_input.cpp
    /* 110 */ {"MouseY", "", 0},                              // cmd_input.cpp
    /* 111 */ {"MouseKey", "", 0},                            // cmd_input.cpp
    /* 112 */ {"WaitMouse", "", 0},                           // cmd_input.cpp
    /* 113 */ {"GetMaxArg", "", 0},                           // cmd_strings.cpp
    /* 114 */ {"GetArg", "0", 1},                             // cmd_strings.cpp
    /* 115 */ {"Bjoin", "00", 9},                             // cmd_banks.cpp
    /* 116 */ {"EraseSprite", "", 9},                         // cmd_sprites.cpp
    /* 117 */ {"LoadSprite", "1+0", 9},                       // cmd_sprites.cpp
    /* 118 */ {"SaveSprite", "1", 9},                         // cmd_sprites.cpp
    /* 119 */ {"InsSprite", "0", 9},                          // cmd_sprites.cpp
    /* 120 */ {"DelSprite", "0", 9},                          // cmd_sprites.cpp
    /* 121 */ {"CopyFrontToBack", "", 9},                     // cmd_sprites.cpp
    /* 122 */ {"GetSpriteMaxX", "0", 0},                      // cmd_sprites.cpp
    /* 123 */ {"GetSpriteMaxY", "0", 0},                      // cmd_sprites.cpp
    /* 124 */ {"GetMaxSprite", "", 0},                        // cmd_sprites.cpp
    /* 125 */ {"GetSpriteBase", "0", 0},                      // cmd_sprites.cpp
    /* 126 */ {"DetectVGA", "", 0},                           // cmd_sprites.cpp
    /* 127 */ {"GetSprite", "000-00", 9},                     // cmd_sprites.cpp
    /* 128 */ {"PasteIcon", "000", 9},                        // cmd_sprites.cpp
    /* 129 */ {"PasteSprite", "000", 9},                      // cmd_sprites.cpp
    /* 130 */ {"DoubleBuffer", "+0", 9},                      // cmd_screens.cpp
    /* 131 */ {"Update", "", 9},                              // cmd_screens.cpp
    /* 132 */ {"ScreenCopy", "00000-000", 9},                 // cmd_screens.cpp
    /* 133 */ {"Shift", "0", 9},                              // cmd_screens.cpp
    /* 134 */ {"ShiftDown", "000", 9},                        // cmd_screens.cpp
    /* 135 */ {"GetScreen", "", 0},                           // cmd_screens.cpp
    /* 136 */ {"ScreenSwap", "", 9},                          // cmd_screens.cpp
    /* 137 */ {"CopyBackToFront", "", 9},                     // cmd_screens.cpp
    /* 138 */ {"PSet", "00+0", 9},                            // cmd_drawing.cpp
    /* 139 */ {"PGet", "00", 0},                              // cmd_drawing.cpp
    /* 140 */ {"Box", "00-00", 9},                            // cmd_drawing.cpp
    /* 141 */ {"Bar", "00-00", 9},                            // cmd_drawing.cpp
    /* 142 */ {"GetPixel", "00", 0},                          // cmd_drawing.cpp
    /* 143 */ {"Pixel", "00+0", 9},                           // cmd_drawing.cpp
    /* 144 */ {"Fill", "00", 9},                              // cmd_drawing.cpp
    /* 145 */ {"WaitVbl", "", 9},                             // cmd_screens.cpp
    /* 146 */ {"Line", "00-00", 9},                           // cmd_drawing.cpp
    /* 147 */ {"LoadFont", "10", 9},                          // cmd_palette.cpp
    /* 148 */ {"SetFont", "0", 9},                            // cmd_palette.cpp
    /* 149 */ {"FadeOut", "", 9},                             // cmd_palette.cpp
    /* 150 */ {"FadeIn", "", 9},                              // cmd_palette.cpp
    /* 151 */ {"ShiftUp", "000", 9},                          // cmd_screens.cpp
    /* 152 */ {"SetColour", "00", 9},                         // cmd_palette.cpp
    /* 153 */ {"GetColour", "0", 0},                          // cmd_palette.cpp
    /* 154 */ {"SetPalette", "0", 9},                         // cmd_palette.cpp
    /* 155 */ {"Rgb", "000", 0},                              // cmd_palette.cpp
    /* 156 */ {"PaletteBlack", "", 9},                        // cmd_palette.cpp
    /* 157 */ {"FindClosest", "0", 0},                        // cmd_palette.cpp
    /* 158 */ {"ReserveAsScreen", "000", 9},                  // cmd_screens.cpp
    /* 159 */ {"ScreenMCopy", "00000-000", 9},                // cmd_screens.cpp
    /* 160 */ {"MouseMoved", "", 0},                          // cmd_input.cpp
    /* 161 */ {"MouseVisible", "", 0},                        // cmd_input.cpp
    /* 162 */ {"JoyX", "0", 0},                               // cmd_input.cpp
    /* 163 */ {"JoyDetect", "", 0},                           // cmd_input.cpp
    /* 164 */ {"FastKey", "0", 9},                            // cmd_input.cpp
    /* 165 */ {"ScanKey", "", 0},                             // cmd_input.cpp
    /* 166 */ {"SetDefaultFreq", "0", 9},                     // cmd_sound.cpp
    /* 167 */ {"SamStop", "", 9},                             // cmd_sound.cpp
    /* 168 */ {"SetDMA", "0", 9},                             // cmd_sound.cpp
    /* 169 */ {"GetDefaultFreq", "", 0},                      // cmd_sound.cpp
    /* 170 */ {"SamDel", "0", 9},                             // cmd_sound.cpp
    /* 171 */ {"SetFreq", "00", 9},                           // cmd_sound.cpp
    /* 172 */ {"SamQueue", "0", 9},                           // cmd_sound.cpp
    /* 173 */ {"SamPlay", "0", 9},                            // cmd_sound.cpp
    /* 174 */ {"LoadSam", "10", 9},                           // cmd_sound.cpp
    /* 175 */ {"SamPlaying", "", 0},                          // cmd_sound.cpp
    /* 176 */ {"SamVol", "000", 9},                           // cmd_sound.cpp
    /* 177 */ {"LoadMod", "10", 9},                           // cmd_sound.cpp
    /* 178 */ {"ModPlay", "0", 9},                            // cmd_sound.cpp
    /* 179 */ {"ModStop", "", 9},                             // cmd_sound.cpp
    /* 180 */ {"ModResume", "", 9},                           // cmd_sound.cpp
    /* 181 */ {"ModActive", "", 0},                           // cmd_sound.cpp
    /* 182 */ {"ModDel", "0", 9},                             // cmd_sound.cpp
    /* 183 */ {"ModVol", "0", 9},                             // cmd_sound.cpp
    /* 184 */ {"Screen", "0", 9},                             // cmd_screens.cpp
    /* 185 */ {"SetMask", "0", 9},                            // cmd_screens.cpp
    /* 186 */ {"ScreenDCopy", "00000-000", 9},                // cmd_screens.cpp
    /* 187 */ {"DimTop", "10", 0},                            // cmd_strings.cpp
    /* 188 */ {"ClearKey", "", 9},                            // cmd_input.cpp
    /* 189 */ {"Max", "00", 0},                               // cmd_strings.cpp
    /* 190 */ {"Min", "00", 0},                               // cmd_strings.cpp
    /* 191 */ {"JLeft", "0", 0},                              // cmd_input.cpp
    /* 192 */ {"JRight", "0", 0},                             // cmd_input.cpp
    /* 193 */ {"JUp", "0", 0},                                // cmd_input.cpp
    /* 194 */ {"JDown", "0", 0},                              // cmd_input.cpp
    /* 195 */ {"Center", "1", 9},                             // cmd_text.cpp
    /* 196 */ {"Cmove", "00", 9},                             // cmd_text.cpp
    /* 197 */ {"DefaultPalette", "", 9},                      // cmd_palette.cpp
    /* 198 */ {"ReserveZone", "0", 9},                        // cmd_ui.cpp
    /* 199 */ {"SetZone", "000-00", 9},                       // cmd_ui.cpp
    /* 200 */ {"MouseZone", "", 0},                           // cmd_ui.cpp
    /* 201 */ {"Zone", "00", 0},                              // cmd_ui.cpp
    /* 202 */ {"GetSpritePalette", "", 9},                    // cmd_sprites.cpp
    /* 203 */ {"DCls", "+0+00-00", 9},                        // cmd_text.cpp
    /* 204 */ {"AutoUpdate", "0", 9},                         // cmd_screens.cpp
    /* 205 */ {"LoadScreen", "1+0", 9},                       // cmd_palette.cpp
    /* 206 */ {"SaveScreen", "1+0", 9},                       // cmd_palette.cpp
    /* 207 */ {"GetPalette", "0+0", 9},                       // cmd_palette.cpp
    /* 208 */ {"SpriteOn", "0", 9},                           // cmd_sprites.cpp
    /* 209 */ {"SpriteOff", "+0", 9},                         // cmd_sprites.cpp
    /* 210 */ {"Sprite", "0000", 9},                          // cmd_sprites.cpp
    /* 211 */ {"SpriteCol", "0", 0},                          // cmd_sprites.cpp
    /* 212 */ {"SpriteInCol", "00", 0},                       // cmd_sprites.cpp
    /* 213 */ {"Priority", "0", 9},                           // cmd_sprites.cpp
    /* 214 */ {"Hrev", "0", 0},                               // cmd_sprites.cpp
    /* 215 */ {"Vrev", "0", 0},                               // cmd_sprites.cpp
    /* 216 */ {"Rev", "0", 0},                                // cmd_sprites.cpp
    /* 217 */ {"LoadBmp", "1+0", 9},                          // cmd_palette.cpp
    /* 218 */ {"SaveBmp", "1+0", 9},                          // cmd_palette.cpp
    /* 219 */ {"ScreenToFront", "0", 9},                      // cmd_screens.cpp
    /* 220 */ {"GetScreenInFront", "", 0},                    // cmd_screens.cpp
    /* 221 */ {"LimitMouse", "00-00", 9},                     // cmd_input.cpp
    /* 222 */ {"JoyY", "0", 0},                               // cmd_input.cpp
    /* 223 */ {"JoyFire", "0", 0},                            // cmd_input.cpp
    /* 224 */ {"UpDateEvery", "0", 9},                        // cmd_screens.cpp
    /* 225 */ {"ScreenOffset", "00", 9},                      // cmd_screens.cpp
    /* 226 */ {"Sqrt", "2", 2},                               // cmd_strings.cpp
    /* 227 */ {"Cos", "2", 2},                                // cmd_strings.cpp
    /* 228 */ {"Tan", "2", 2},                                // cmd_strings.cpp
    /* 229 */ {"Sin", "2", 2},                                // cmd_strings.cpp
    /* 230 */ {"Log", "2", 2},                                // cmd_strings.cpp
    /* 231 */ {"SetPercission", "0", 9},                      // cmd_strings.cpp
    /* 232 */ {"Sort", "1", 9},                               // cmd_strings.cpp
    /* 233 */ {"FileExist", "1", 0},                          // cmd_dos.cpp
    /* 234 */ {"SetTypeRate", "00", 9},                       // cmd_input.cpp
    /* 235 */ {"KeyState", "", 0},                            // cmd_input.cpp
    /* 236 */ {"GetBit", "00", 0},                            // cmd_strings.cpp
    /* 237 */ {"Rotate", "00", 0},                            // cmd_sprites.cpp
    /* 238 */ {"Circle", "000", 9},                           // cmd_drawing.cpp
    /* 239 */ {"Ellipse", "0000", 9},                         // cmd_drawing.cpp
    /* 240 */ {"KeyPressed", "0", 0},                         // cmd_input.cpp
    /* 241 */ {"Cup", "", 0},                                 // cmd_text.cpp
    /* 242 */ {"Cdown", "", 0},                               // cmd_text.cpp
    /* 243 */ {"Cleft", "", 0},                               // cmd_text.cpp
    /* 244 */ {"Cright", "", 0},                              // cmd_text.cpp
    /* 245 */ {"MapBank", "0", 9},                            // cmd_ui.cpp
    /* 246 */ {"MapDraw", "00", 9},                           // cmd_ui.cpp
    /* 247 */ {"MapMove", "00", 9},                           // cmd_ui.cpp
    /* 248 */ {"GetMapX", "", 0},                             // cmd_ui.cpp
    /* 249 */ {"GetMapY", "", 0},                             // cmd_ui.cpp
    /* 250 */ {"OpenIn", "01", 9},                            // cmd_dos.cpp
    /* 251 */ {"OpenOut", "01", 9},                           // cmd_dos.cpp
    /* 252 */ {"Win", "0001", 0},                             // cmd_ui.cpp
    /* 253 */ {"Fsel", "0011", 1},                            // cmd_ui.cpp
    /* 254 */ {"GetSpriteX", "0", 0},                         // cmd_sprites.cpp
    /* 255 */ {"GetSpriteY", "0", 0},                         // cmd_sprites.cpp
    /* 256 */ {"BCopy", "00", 9},                             // cmd_banks.cpp
    /* 257 */ {"Shadow", "0", 9},                             // cmd_text.cpp
    /* 258 */ {"ShadowColour", "0", 9},                       // cmd_text.cpp
    /* 259 */ {"Bold", "0", 9},                               // cmd_text.cpp
    /* 260 */ {"Underline", "0", 9},                          // cmd_text.cpp
    /* 261 */ {"GetFileName", "1", 1},                        // cmd_dos.cpp
    /* 262 */ {"Italic", "0", 9},                             // cmd_text.cpp
    /* 263 */ {"SetPrinter", "0", 9},                         // cmd_ui.cpp
    /* 264 */ {"GetPrinterStatus", "", 0},                    // cmd_ui.cpp
    /* 265 */ {"Text", "001", 9},                             // cmd_text.cpp
    /* 266 */ {"Zoom", "0000-0-000+00", 9},                   // cmd_drawing.cpp
    /* 267 */ {"ZoomIn", "000", 0},                           // cmd_sprites.cpp
    /* 268 */ {"ScreenHrev", "0", 9},                         // cmd_screens.cpp
    /* 269 */ {"ScreenVrev", "0", 9},                         // cmd_screens.cpp
    /* 270 */ {"ScreenRev", "0", 9},                          // cmd_screens.cpp
    /* 271 */ {"ScreenRemap", "00", 9},                       // cmd_screens.cpp
    /* 272 */ {"SpriteEdge", "0", 9},                         // cmd_sprites.cpp
    /* 273 */ {"SpriteTrim", "0", 9},                         // cmd_sprites.cpp
    /* 274 */ {"SetMouseSpeed", "000", 9},                    // cmd_input.cpp
    /* 275 */ {"SpriteRemap", "0", 9},                        // cmd_sprites.cpp
    /* 276 */ {"LoadPcx", "1+0", 9},                          // cmd_palette.cpp
    /* 277 */ {"GetKeyPressed", "", 0},                       // cmd_input.cpp
    /* 278 */ {"ScanCodeToKeyPressed", "0", 0},               // cmd_input.cpp
    /* 279 */ {"Plot", "00", 9},                              // cmd_drawing.cpp
    /* 280 */ {"Draw", "00", 9},                              // cmd_drawing.cpp
    /* 281 */ {"ScreenDualCopy", "000000-000", 9},            // cmd_screens.cpp
    /* 282 */ {"OutPortByte", "00", 9},                       // cmd_dos.cpp
    /* 283 */ {"OutPortWord", "00", 9},                       // cmd_dos.cpp
    /* 284 */ {"OutPortLong", "00", 9},                       // cmd_dos.cpp
    /* 285 */ {"InPortByte", "0", 0},                         // cmd_dos.cpp
    /* 286 */ {"InPortWord", "0", 0},                         // cmd_dos.cpp
    /* 287 */ {"InPortLong", "0", 0},                         // cmd_dos.cpp
    /* 288 */ {"TdMove", "00", 9},                            // cmd_td.cpp
    /* 289 */ {"TdTurn", "00", 9},                            // cmd_td.cpp
    /* 290 */ {"TdSideStep", "00", 9},                        // cmd_td.cpp
    /* 291 */ {"TdMoveUp", "00", 9},                          // cmd_td.cpp
    /* 292 */ {"TdSetFall", "00", 9},                         // cmd_td.cpp
    /* 293 */ {"TdSetHeight", "00", 9},                       // cmd_td.cpp
    /* 294 */ {"TdGetHeight", "0", 0},                        // cmd_td.cpp
    /* 295 */ {"TdSetGravity", "0", 9},                       // cmd_td.cpp
    /* 296 */ {"TdGetFloorHeight", "0", 0},                   // cmd_td.cpp
    /* 297 */ {"TdGetCeilHeight", "0", 0},                    // cmd_td.cpp
    /* 298 */ {"TdGetAreaType", "0", 0},                      // cmd_td.cpp
    /* 299 */ {"TdRemoveObjectAuto", "0", 9},                 // cmd_td.cpp
    /* 300 */ {"TdHasObjectAuto", "0", 0},                    // cmd_td.cpp
    /* 301 */ {"TdGetObjectX", "0", 0},                       // cmd_td.cpp
    /* 302 */ {"TdObject", "0000001+222", 9},                 // cmd_td.cpp
    /* 303 */ {"TdSetObject", "0001", 9},                     // cmd_td.cpp
    /* 304 */ {"TdSetViewDir", "00", 9},                      // cmd_td.cpp
    /* 305 */ {"TdGetViewDirX", "", 0},                       // cmd_td.cpp
    /* 306 */ {"TdSetScreenSize", "00-00", 9},                // cmd_td.cpp
    /* 307 */ {"TdObjectVisible", "0+000", 0},                // cmd_td.cpp
    /* 308 */ {"TdLoadMap", "1", 9},                          // cmd_td.cpp
    /* 309 */ {"TdSetShade", "0", 9},                         // cmd_td.cpp
    /* 310 */ {"TdGetLight", "", 0},                          // cmd_td.cpp
    /* 311 */ {"TdSetLight", "0", 9},                         // cmd_td.cpp
    /* 312 */ {"TdClearCol", "0", 9},                         // cmd_td.cpp
    /* 313 */ {"TdTestObjectCol", "0", 0},                    // cmd_td.cpp
    /* 314 */ {"TdGetObjectCol", "0", 0},                     // cmd_td.cpp
    /* 315 */ {"TdLoadTexture", "11", 9},                     // cmd_td.cpp
    /* 316 */ {"TdEraseTexture", "", 9},                      // cmd_td.cpp
    /* 317 */ {"TdSetTopTexture", "01", 9},                   // cmd_td.cpp
    /* 318 */ {"TdSetWall", "000-00+00", 9},                  // cmd_td.cpp
    /* 319 */ {"TdGetWallX", "0", 0},                         // cmd_td.cpp
    /* 320 */ {"TdGetTopTexture", "0", 1},                    // cmd_td.cpp
    /* 321 */ {"TdGetDistance", "00", 0},                     // cmd_td.cpp
    /* 322 */ {"TdSetMinWallHeight", "0", 9},                 // cmd_td.cpp
    /* 323 */ {"TdRemoveWallAuto", "0", 9},                   // cmd_td.cpp
    /* 324 */ {"TdSetAuto", "0000-0000", 9},                  // cmd_td.cpp
    /* 325 */ {"TdSetAnim", "00", 9},                         // cmd_td.cpp
    /* 326 */ {"TdAnim", "01+0", 9},                          // cmd_td.cpp
    /* 327 */ {"TdSetPalette", "0", 9},                       // cmd_td.cpp
    /* 328 */ {"TdMakePalette", "000", 9},                    // cmd_td.cpp
    /* 329 */ {"TdMakeTable", "00000", 9},                    // cmd_td.cpp
    /* 330 */ {"TdRender", "", 9},                            // cmd_td.cpp
    /* 331 */ {"TdObjectOff", "0", 9},                        // cmd_td.cpp
    /* 332 */ {"TdGetMaxShade", "", 0},                       // cmd_td.cpp
    /* 333 */ {"TdSetFloorHeight", "000", 9},                 // cmd_td.cpp
    /* 334 */ {"TdSetCeilHeight", "000", 9},                  // cmd_td.cpp
    /* 335 */ {"TdSetBackFade", "00", 9},                     // cmd_td.cpp
    /* 336 */ {"TdGetArea", "0", 0},                          // cmd_td.cpp
    /* 337 */ {"TdHasWallAuto", "0", 0},                      // cmd_td.cpp
    /* 338 */ {"TdGetPointX", "0", 0},                        // cmd_td.cpp
    /* 339 */ {"TdGetPointY", "0", 0},                        // cmd_td.cpp
    /* 340 */ {"TdGetObjectY", "0", 0},                       // cmd_td.cpp
    /* 341 */ {"TdGetObjectZ", "0", 0},                       // cmd_td.cpp
    /* 342 */ {"TdGetObjectAngle", "0", 0},                   // cmd_td.cpp
    /* 343 */ {"TdGetViewDirY", "", 0},                       // cmd_td.cpp
    /* 344 */ {"TdClearWallCol", "0", 9},                     // cmd_td.cpp
    /* 345 */ {"TdClearObjectCol", "0", 9},                   // cmd_td.cpp
    /* 346 */ {"TdTestWallCol", "0", 0},                      // cmd_td.cpp
    /* 347 */ {"TdGetWallCol", "0", 0},                       // cmd_td.cpp
    /* 348 */ {"TdSetMidTexture", "01", 9},                   // cmd_td.cpp
    /* 349 */ {"TdSetBotTexture", "01", 9},                   // cmd_td.cpp
    /* 350 */ {"TdSetFloorTexture", "01", 9},                 // cmd_td.cpp
    /* 351 */ {"TdSetCeilTexture", "01", 9},                  // cmd_td.cpp
    /* 352 */ {"TdGetWallX2", "0", 0},                        // cmd_td.cpp
    /* 353 */ {"TdGetWallY", "0", 0},                         // cmd_td.cpp
    /* 354 */ {"TdGetWallY2", "0", 0},                        // cmd_td.cpp
    /* 355 */ {"TdGetMidTexture", "0", 1},                    // cmd_td.cpp
    /* 356 */ {"TdGetBotTexture", "0", 1},                    // cmd_td.cpp
    /* 357 */ {"TdGetFloorTexture", "0", 1},                  // cmd_td.cpp
    /* 358 */ {"TdGetCeilTexture", "0", 1},                   // cmd_td.cpp
    /* 359 */ {"Triangle", "000000-0+000000", 9},             // cmd_drawing.cpp
    /* 360 */ {"MTriangle", "000000-0+000000", 9},            // cmd_drawing.cpp
    /* 361 */ {"Load3dObject", "11", 9},                      // cmd_drawing.cpp
    /* 362 */ {"Draw3dObject", "0002221", 9},                 // cmd_drawing.cpp
    /* 363 */ {"Set3dObjectPoint", "10000", 9},               // cmd_drawing.cpp
    /* 364 */ {"Erase3dObject", "+1", 9},                     // cmd_drawing.cpp
    /* 365 */ {"Set3dObject", "0222", 9},                     // cmd_drawing.cpp
    /* 366 */ {"GetSamLength", "0", 0},                       // cmd_sound.cpp
    /* 367 */ {"GetSamBase", "0", 0},                         // cmd_sound.cpp
    /* 368 */ {"SetSamStart", "00", 9},                       // cmd_sound.cpp
    /* 369 */ {"SetSamLength", "00", 9},                      // cmd_sound.cpp
    /* 370 */ {"ReadHiLoWord", "0", 0},                       // cmd_banks.cpp
    /* 371 */ {"WriteHiLoWord", "00", 9},                     // cmd_banks.cpp
    /* 372 */ {"LoByte", "0", 0},                             // cmd_banks.cpp
    /* 373 */ {"HiByte", "0", 0},                             // cmd_banks.cpp
    /* 374 */ {"Rectangle", "00-00-00-000", 9},               // cmd_drawing.cpp
    /* 375 */ {"MRectangle", "00-00-00-000", 9},              // cmd_drawing.cpp
    /* 376 */ {"InLine", "0000-00", 0},                       // cmd_drawing.cpp
    /* 377 */ {"LLGetTotal", "0", 0},                         // cmd_lists.cpp
    /* 378 */ {"LLGetNext", "0", 9},                          // cmd_lists.cpp
    /* 379 */ {"LLGetPrev", "0", 9},                          // cmd_lists.cpp
    /* 380 */ {"LLGetStart", "0", 9},                         // cmd_lists.cpp
    /* 381 */ {"LLGetEnd", "0", 9},                           // cmd_lists.cpp
    /* 382 */ {"LLInsert", "00", 9},                          // cmd_lists.cpp
    /* 383 */ {"LLDelete", "0", 9},                           // cmd_lists.cpp
    /* 384 */ {"LLClear", "0+0", 9},                          // cmd_lists.cpp
    /* 385 */ {"LLDeleteAll", "0", 9},                        // cmd_lists.cpp
    /* 386 */ {"LLSwapPrev", "0", 9},                         // cmd_lists.cpp
    /* 387 */ {"LLSwapNext", "0", 9},                         // cmd_lists.cpp
    /* 388 */ {"LLSetB", "000", 9},                           // cmd_lists.cpp
    /* 389 */ {"LLSetW", "000", 9},                           // cmd_lists.cpp
    /* 390 */ {"LLSetD", "000", 9},                           // cmd_lists.cpp
    /* 391 */ {"LLGetB", "00", 0},                            // cmd_lists.cpp
    /* 392 */ {"LLGetW", "00", 0},                            // cmd_lists.cpp
    /* 393 */ {"LLGetD", "00", 0},                            // cmd_lists.cpp
    /* 394 */ {"LLGetDataLength", "0", 0},                    // cmd_lists.cpp
    /* 395 */ {"LLIsNext", "0", 0},                           // cmd_lists.cpp
    /* 396 */ {"LLIsPrev", "0", 0},                           // cmd_lists.cpp
    /* 397 */ {"ConvertFreq", "000", 9},                      // cmd_sound.cpp
    /* 398 */ {"ModGetNote", "00", 0},                        // cmd_modcells.cpp
    /* 399 */ {"ModGetEffect", "00", 0},                      // cmd_modcells.cpp
    /* 400 */ {"ModGetEffectParam", "00", 0},                 // cmd_modcells.cpp
    /* 401 */ {"ModSetNote", "00000000", 9},                  // cmd_modcells.cpp
    /* 402 */ {"ModGetOctave", "00", 0},                      // cmd_modcells.cpp
    /* 403 */ {"ModGetSample", "00", 0},                      // cmd_modcells.cpp
    /* 404 */ {"ModTranspose", "00", 9},                      // cmd_modcells.cpp
    /* 405 */ {"PokeHiLoWord", "00", 9},                      // cmd_banks.cpp
    /* 406 */ {"BankLoadMod", "00", 9},                       // cmd_sound.cpp
    /* 407 */ {"ModGetPlayPattern", "", 0},                   // cmd_sound.cpp
    /* 408 */ {"ModGetPlayRow", "", 0},                       // cmd_sound.cpp
    /* 409 */ {"ModGetPlayIndex", "", 0},                     // cmd_sound.cpp
    /* 410 */ {"Pack", "0-0", 9},                             // cmd_pack.cpp
    /* 411 */ {"UnPack", "0-0", 9},                           // cmd_pack.cpp
    /* 412 */ {"SerialOpen", "00", 9},                        // cmd_serial.cpp
    /* 413 */ {"SerialClose", "", 9},                         // cmd_serial.cpp
    /* 414 */ {"SerialSend", "0", 9},                         // cmd_serial.cpp
    /* 415 */ {"SerialReceive", "", 0},                       // cmd_serial.cpp
    /* 416 */ {"GetCharLen", "1", 0},                         // cmd_text.cpp
    /* 417 */ {"MenuSet", "1+1+1+1+1+1+1+1", 9},              // cmd_ui.cpp
    /* 418 */ {"MenuAdd", "01", 9},                           // cmd_ui.cpp
    /* 419 */ {"MenuDraw", "", 9},                            // cmd_ui.cpp
    /* 420 */ {"MenuActivate", "0", 0},                       // cmd_ui.cpp
    /* 421 */ {"MenuGetOption", "", 0},                       // cmd_ui.cpp
    /* 422 */ {"MenuGetSelection", "", 0},                    // cmd_ui.cpp
    /* 423 */ {"MenuSelectPaper", "0", 9},                    // cmd_ui.cpp
    /* 424 */ {"GetDriveInfo", "1", 0},                       // cmd_dos.cpp
    /* 425 */ {"TextClip", "0", 9},                           // cmd_text.cpp
    /* 426 */ {"SetIdle", "0", 9},                            // cmd_sound.cpp
    /* 427 */ {"TdGetRelative", "0", 0},                      // cmd_td.cpp
    /* 428 */ {"SamStatus", "0", 0},                          // cmd_sound.cpp
    {nullptr, nullptr, 0},
};

const char* const error_text[kErrorTextCount + 1] = {
    /*  1 */ "Unknown Cause:BUG!? reportme",
    /*  2 */ "End Of Program",
    /*  3 */ "Out of Memory",
    /*  4 */ "Return WithOut Gosub",
    /*  5 */ "Pop Without Gosub",
    /*  6 */ "For..Next Error:SYSTEM BUG?! reportme",
    /*  7 */ "User BREAK: Ctrl+Break Pressed",
    /*  8 */ "Until Without Repeat",
    /*  9 */ "Division By Zero",
    /* 10 */ "File Already Open",
    /* 11 */ "Cannot Open File",
    /* 12 */ "Out of Range",
    /* 13 */ "File not Open",
    /* 14 */ "File IO Error",
    /* 15 */ "Out Of Data",
    /* 16 */ "Int Data expected",
    /* 17 */ "String Data expected",
    /* 18 */ "Missing SysProc:BUG!? reportme",
    /* 19 */ "Directory error",
    /* 20 */ "File SetLoc failed",
    /* 21 */ "File Not Found",
    /* 22 */ "Filename already exists",
    /* 23 */ "File Error",
    /* 24 */ "FindFirst not called",
    /* 25 */ "MemoryBank not Reserved",
    /* 26 */ "Only Allowed in Text Modes",
    /* 27 */ "Mouse Not Initilised",
    /* 28 */ "Memory Bank Doesnt Contain Sprites",
    /* 29 */ "File is Not a Sprite File",
    /* 30 */ "No Sprites",
    /* 31 */ "No Tile Bank",
    /* 32 */ "Sprite Buffer Full",
    /* 33 */ "Tile Bank Full",
    /* 34 */ "Failed to set new video mode",
    /* 35 */ "Not in GFX mode",
    /* 36 */ "File is Not a Font file",
    /* 37 */ "Bank Does not Contain a Font",
    /* 38 */ "Failed to Init SoundBlaster",
    /* 39 */ "No Sample loaded",
    /* 40 */ "Error Loading Sample",
    /* 41 */ "SoundBlaster not initised",
    /* 42 */ "Error Loading Mod",
    /* 43 */ "Mod Not Loaded",
    /* 44 */ "Banks Not Compatiable",
    /* 45 */ "Address Cannot be < 0",
    /* 46 */ "None Dimished Array",
    /* 47 */ "Bad Sprite File",
    /* 48 */ "User Proc Not Found",
    /* 49 */ "Not in User Proc",
    /* 50 */ "Not a Supported Sample Format",
    /* 51 */ "Zone Not Reserved",
    /* 52 */ "Illegal Window Parameter",
    /* 53 */ "Illegal Screen Parameter",
    /* 54 */ "Cant reDim MultiDimension Array",
    /* 55 */ "Bank Does Not Contain Text",
    /* 56 */ "Bank Is Not a Screen",
    /* 57 */ "File is Not a Screen",
    /* 58 */ "Screen is Different Size",
    /* 59 */ "No Mouse Found",
    /* 60 */ "BMP is Compressed",
    /* 61 */ "BMP is in True Colour",
    /* 62 */ "Element Must Be > 0",
    /* 63 */ "FastKey Not On",
    /* 64 */ "No JoyStick detected",
    /* 65 */ "Single Dimension Array Only",
    /* 66 */ "FastKey is On",
    /* 67 */ "Cannot use Rotate with Rev's",
    /* 68 */ "Bank Does Not Contain a Map",
    /* 69 */ "No Map Bank",
    /* 70 */ "Sprite Not Defined",
    /* 71 */ "Printer Out of Paper",
    /* 72 */ "Printer Error",
    /* 73 */ "Cannot Rotate and Zoom",
    /* 74 */ "Cannot use Zoom with Rev's",
    /* 75 */ "Source Cannot be Destination",
    /* 76 */ "Td:Anim Not Defined",
    /* 77 */ "Td:Bank Not Td Pallete",
    /* 78 */ "Td:Mem:No Td Palette",
    /* 79 */ "Sprite not 64x64",
    /* 80 */ "Cannot be done in SVGA",
    /* 81 */ "3d Object not found",
    /* 82 */ "Id Name str Too Long",
    /* 83 */ "Bank Not Packed",
    /* 84 */ "Banks Cannot be the same",
    /* 85 */ "Serial Port Already Open",
    /* 86 */ "Cannot Open Serial Port",
    /* 87 */ "Serial Port Not Open",
    /* 88 */ "Serial Port Error",
    /* 89 */ "Menu Not Defined",
    /* 90 */ "Menu Option Full",
    /* 91 */ "Command Not Supported in DOS",
    nullptr,
};

const char* const compiled_error_text[kCompiledErrorTextCount + 1] = {
    /*  1 */ "Unknown Cause:BUG!? reportme",
    /*  2 */ "End Of Program",
    /*  3 */ "Out of Memory",
    /*  4 */ "Return WithOut Gosub",
    /*  5 */ "Pop Without Gosub",
    /*  6 */ "For..Next Error:SYSTEM BUG?! reportme",
    /*  7 */ "User BREAK: Ctrl+Break Pressed",
    /*  8 */ "Until Without Repeat",
    /*  9 */ "Division By Zero",
    /* 10 */ "File Already Open",
    /* 11 */ "Cannot Open File",
    /* 12 */ "Out of Range",
    /* 13 */ "File not Open",
    /* 14 */ "File IO Error",
    /* 15 */ "Out Of Data",
    /* 16 */ "Int Data expected",
    /* 17 */ "String Data expected",
    /* 18 */ "Missing SysProc:BUG!? reportme",
    /* 19 */ "Directory error",
    /* 20 */ "File SetLoc failed",
    /* 21 */ "File Not Found",
    /* 22 */ "Filename already exists",
    /* 23 */ "File Error",
    /* 24 */ "FindFirst not called",
    /* 25 */ "MemoryBank not Reserved",
    /* 26 */ "Only Allowed in Text Modes",
    /* 27 */ "Mouse Not Initilised",
    /* 28 */ "Memory Bank Doesnt Contain Sprites",
    /* 29 */ "File is Not a Sprite File",
    /* 30 */ "No Sprites",
    /* 31 */ "No Tile Bank",
    /* 32 */ "Sprite Buffer Full",
    /* 33 */ "Tile Bank Full",
    /* 34 */ "Failed to set new video mode",
    /* 35 */ "Not in GFX mode",
    /* 36 */ "File is Not a Font file",
    /* 37 */ "Bank Does not Contain a Font",
    /* 38 */ "Failed to Init SoundBlaster",
    /* 39 */ "No Sample loaded",
    /* 40 */ "Error Loading Sample",
    /* 41 */ "SoundBlaster not initised",
    /* 42 */ "Error Loading Mod",
    /* 43 */ "Mod Not Loaded",
    /* 44 */ "Banks Not Compatiable",
    /* 45 */ "Address Cannot be < 0",
    /* 46 */ "None Dimished Array",
    /* 47 */ "Bad Sprite File",
    /* 48 */ "User Proc Not Found",
    /* 49 */ "Not in User Proc",
    /* 50 */ "Not a Supported Sample Format",
    /* 51 */ "Zone Not Reserved",
    /* 52 */ "Illegal Window Parameter",
    /* 53 */ "Illegal Screen Parameter",
    /* 54 */ "Cant reDim MultiDimension Array",
    /* 55 */ "Bank Does Not Contain Text",
    /* 56 */ "Bank Is Not a Screen",
    /* 57 */ "File is Not a Screen",
    /* 58 */ "Screen is Different Size",
    /* 59 */ "No Mouse Found",
    /* 60 */ "BMP is Compressed",
    /* 61 */ "BMP is in True Colour",
    /* 62 */ "Element Must be > 0",
    /* 63 */ "FastKey Not On",
    /* 64 */ "No JoyStick detected",
    /* 65 */ "Single Dimension Array Only",
    /* 66 */ "FastKey is On",
    /* 67 */ "Cannot use Rotate with Rev's",
    /* 68 */ "Bank Does Not Contain a Map",
    /* 69 */ "No Map Bank",
    /* 70 */ "Sprite Not Defined",
    /* 71 */ "Printer Out of Paper",
    /* 72 */ "Printer Error",
    /* 73 */ "Cannot Rotate and Zoom",
    /* 74 */ "Cannot use Zoom with Rev's",
    /* 75 */ "Source Cannot be Destination",
    /* 76 */ "Td:Anim Not Defined",
    /* 77 */ "Td:Bank Not Td Pallete",
    /* 78 */ "Td:Mem:No Td Palette",
    /* 79 */ "Sprite not 64x64",
    /* 80 */ "Cannot be done in SVGA",
    /* 81 */ "3d Object not found",
    /* 82 */ "Id Name str Too Long",
    nullptr,
};

int find_sysproc(const char* name, int kind) {
    for (int i = 0; i < kSysprocCount; ++i) {
        const SysProc& p = sysprocs[i];
        if ((p.kind == kind || p.kind == kResultNone) && strcasecmp(p.name, name) == 0) return i;
    }
    return -1;
}
