/* Test-side view of the scan engine's steppers and paper path (scan-flow window).
 *
 * Steppers 1 to 5 move on the simulated clock (nanoseconds, carried with the ticks). A command
 * written to a stepper's state register (+0x64 + 4 (m - 1)) is taken by the model, which then
 * shows 0xF in both command fields and the running command in bits 4-7:
 *   - next state c (bits 0-3): an idle stepper starts c at once; a running one takes c when its
 *     segment ends, and a ramp that has reached its last index takes it at its next step;
 *   - forced state c (bits 8-11): c starts at once (0 stops at once, raising nothing);
 *   - 1 and 9 run the ramp from its begin to its end index of the ramp memory (+0x000 port), one
 *     step per entry at the entry's period, raise "segment done" at the last entry and go on at
 *     that period; 2, 3, 10 and 11 run the constant steps (+0xB4) at the constant speed (+0xA0,
 *     read at every step), raise "segment done" at the last one, and then take a next state
 *     written meanwhile (0: stop, raising "stopped" too) or rest until the next command (a
 *     stop then raises "stopped");
 *   - a step mark (+0x78, steps in bits 0-17, armed by bit 18) fires after that many steps.
 * Stepper m's events are motor bits 5 (m - 1) + 1 (segment done), + 3 (stopped), + 4 (mark);
 * only enabled ones (+0x28) are raised, each on the motor line, in step order.
 *
 * Paper moves with stepper 1's forward steps (1, 2, 3). A tray holds sheets one behind the other;
 * a sheet's leading edge reaching the scan-position sensor raises sensor 0x200 and takes it out
 * of the tray (the last one raises 0x1000, tray empty), its trailing edge leaving raises 0x400.
 * Sensor events are raised at the first step, or the first write of the enable register
 * (+0x1C), at which they are enabled while their condition holds. +0x18 bit 11 reads 1 while the tray holds a sheet, bit 10 while a sheet lies
 * at the sensor. Nothing moves until kemu_motion_enable. */
#ifndef KEMU_KEMU_MOTION_H
#define KEMU_KEMU_MOTION_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

#define KEMU_STEPPERS 5

/* Installs the model on a fresh kemu (after kemu_reset): steppers idle, tray empty. */
void kemu_motion_enable(void);

/* Runs the engine for ns nanoseconds, the clock's ticks (timers, tasklets) included as they
 * fall due. A blocked caller's callback that polls the engine uses it in small steps. */
void kemu_motion_run(unsigned long ns);
/* A block callback (kemu_set_block_callback) that runs the engine for 50 us per call. */
void kemu_motion_block_step(void *ctx);

/* Loads count sheets of length steps, gap steps apart, the first leading edge distance forward
 * steps of stepper 1 away from the sensor (0: a sheet already waits there). Replaces the tray. */
void kemu_tray_load(u32 count, u32 distance, u32 length, u32 gap);
/* The same with a length per sheet. */
void kemu_tray_load_sheets(u32 count, u32 distance, const u32 *lengths, u32 gap);
/* Forward steps that moved the paper so far, and sheet k's edges in the same steps (0: no
 * sheet k); a sheet lies at the sensor from its leading edge to its trailing edge. */
unsigned long long kemu_paper_position(void);
int kemu_tray_sheet_edges(u32 k, unsigned long long *lead, unsigned long long *trail);
int kemu_tray_sheet_is_stuck(u32 k);
/* Sheet k (0 first) never leaves the sensor. */
void kemu_tray_sheet_stuck(u32 k);
/* The next n picks (forward ramps of stepper 1) slip: the paper does not move until the next. */
void kemu_tray_slips(u32 n);
u32 kemu_tray_sheets_left(void);      /* sheets still in the tray */
u32 kemu_tray_sheets_out(void);       /* sheets whose trailing edge left the sensor */

/* What a stepper does: the command it runs (0 idle), its steps so far, and those of its last
 * constant run and last ramp (entries), and the period of its last step in ns. */
u32 kemu_stepper_command(int m);
unsigned long kemu_stepper_steps(int m);
unsigned long kemu_stepper_forward_steps(int m);
unsigned long kemu_stepper_last_constant_steps(int m);
unsigned long kemu_stepper_last_ramp_steps(int m);
unsigned long kemu_stepper_last_period(int m);
/* Simulated engine time in ns. */
unsigned long long kemu_motion_now(void);

KEMU_END_DECLS

#endif
