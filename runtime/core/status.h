// Run-time status numbers that more than one command group or service
// returns. A status n other than 0 is reported with message n of
// `error_text`; numbers only one file returns are named in that file.
#pragma once

inline constexpr int kOk = 0;
inline constexpr int kOutOfMemory = 3;     // "Out of Memory"
inline constexpr int kOutOfRange = 12;     // "Out of Range"
inline constexpr int kFileNotOpen = 13;    // "File not Open"
inline constexpr int kFileIoError = 14;    // "File IO Error"
inline constexpr int kFileNotFound = 21;   // "File Not Found"
inline constexpr int kFileError = 23;      // "File Error"
inline constexpr int kNotReserved = 25;    // "MemoryBank not Reserved"
inline constexpr int kNotScreenFile = 57;  // "File is Not a Screen"
inline constexpr int kPrinterOutOfPaper = 71;  // "Printer Out of Paper"
inline constexpr int kPrinterError = 72;  // "Printer Error"
inline constexpr int kNotPacked = 83;      // "Bank Not Packed"
inline constexpr int kSameBanks = 84;      // "Banks Cannot be the same"
