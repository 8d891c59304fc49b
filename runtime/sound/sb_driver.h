// The lowest layer of the sound library: it finds a Sound Blaster from the
// BLASTER environment variable or by probing, reads its DSP version, takes
// a 96-byte DMA buffer in DOS memory, hooks the card's interrupt, programs
// the DSP and the DMA controller for continuous 8-bit output, and at every
// end-of-block interrupt has the MOD player and the sample mixer produce
// the next 24 frames, clamps them and puts them into the block that has
// just finished playing. Output is unsigned 8-bit: mono below DSP 3.00,
// interleaved left and right from 3.00 on.
#pragma once

#include <cstdint>

#include "platform/dpmi.h"

// The card found.
struct sb_info_t {
    uint16_t reset;   // base + 6
    uint16_t read;    // base + 0Ah
    uint16_t write;   // base + 0Ch (commands and data; bit 7 read = busy)
    uint16_t status;  // base + 0Eh (bit 7 = data available; reading it acknowledges the interrupt)
    int irq;          // 2, 3, 5, 7 or 10
    int dma;          // 8-bit channel 0, 1 or 3
    int version;      // major * 256 + minor
};
extern sb_info_t sb_info;

// The DMA buffer: two 48-byte blocks (stereo) or two 24-byte mini blocks
// (mono), as linear addresses below 1 MiB.
extern uint32_t sb_dmaBufferLinearAddress[2];
extern uint32_t sb_miniDMABufferAddress[2];
extern int sb_currentBlock;       // the block the handler fills next
extern int sb_sample_frequency;   // the output rate after clamping
extern char sb_driver_error[80];  // the last installation failure
extern uint16_t dmaBufferSelector;
extern int endOfDMAInterruptVector;
extern uint8_t pic1Default, pic2Default, mixerDefault;
extern PmVector oldHandler, newHandler, wrapper;
extern int dontSetDMA;            // 1 after sb_change_dma_channel: probing keeps the channel
extern uint8_t dmaCommand;        // the last DMA mode byte: 58h or 48h
extern volatile int testCount;    // the IRQ a probe handler saw; 0 while none

// Installation codes.
enum : int {
    kSbInstalled = 0,
    kSbNoCard = 1,          // no card found, or a resource failed
    kSbIncomplete = 2,      // BLASTER lacks its A, I or D field
    kSbBadAddress = 3,
    kSbBadIrq = 4,
    kSbBadDma = 5,
};

// Install at a rate: 0, or an installation code with its text in sb_driver_error.
int sb_install_driver(int rate);
// Stop the output and give back the vector, the masks, the buffers.
void sb_uninstall_driver();
// Detection only (fills sb_info): an installation code 0 to 5.
int sb_is_present();
// Use this DMA channel from now on, also when probing.
void sb_change_dma_channel(int channel);
// Probe the standard ports: 0 found, 1 not found.
int findSoundBlaster();
// The IRQ (2, 3, 5, 7, 10) the DSP raises, or 0 (none within the probe's
// time limit, or its memory could not be locked).
int findInterrupt();
// The probe handlers.
void testInt2();
void testInt3();
void testInt5();
void testInt7();
void testInt10();
// The end-of-block handler.
void sb_interrupt_handler();
// DOS memory of `size` bytes inside one 64 KiB page: 1 done, 0 failed.
int allocateDosMem(int size, uint16_t* segment, uint16_t* selector);
// Program the DMA channel for an auto-initialise or single-cycle read
// transfer of count + 1 bytes from a linear address.
void sb_dma8bitReadAI(uint32_t address, int count);
void sb_dma8bitReadSC(uint32_t address, int count);
// The DSP's ports: write a byte when it is ready, read one when there is one
// (both waits bounded).
void sb_dspWrite(uint8_t value);
uint8_t sb_dspRead();
// Reset the DSP: 1 when one answered (its version stored), else 0.
int sb_dspReset();
void sb_dspSetTimeConstant(int rate);
void sb_dspSetHighSpeedTimeConstant(int rate);
// Start output of count + 1 bytes: single cycle (14h), auto-initialise
// (48h block size, 1Ch) or high-speed auto-initialise (48h, 90h).
void sb_dspStartDMATransferSC(int count);
void sb_dspStartDMATransferAI(int count);
void sb_dspStartHighSpeedDMATransferAI(int count);
// Open timer channel 2's gate for sb_microWait, and wait n timer ticks.
void sb_waitInit();
void sb_microWait(int ticks);
// The highest output rate of a DSP version.
int sb_highest_rate(int version);
