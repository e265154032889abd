/*
 * Register windows of the scan engine's ASIC and the field primitives every driver part uses.
 *
 * A register is named by its address in the kernel's mapping of its window (an __iomem
 * pointer); a field by its mask, whose lowest set bit is the field's shift.
 */
#ifndef KEZ_ASIC_REG_CTRL_H
#define KEZ_ASIC_REG_CTRL_H

#include <linux/types.h>
#include <linux/compiler.h>
#include <linux/version.h>
#include <linux/spinlock.h>
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 5, 0)
#include "kez_compat.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------------------------
 * Windows: physical base, size, and the name under which each is claimed
 * ------------------------------------------------------------------------------------------ */
#define IMAGE_PIPELINE_PHYS            0x99400000u
#define IMAGE_PIPELINE_SIZE            0x2000u
#define SCAN_FLOW_CONTROL_PHYS         0x99402000u
#define SCAN_FLOW_CONTROL_SIZE         0x1000u
#define DELAY_CHAIN_PHYS               0x99403000u
#define DELAY_CHAIN_SIZE               0x1000u
#define SHADING_ENGINE_REGISTER_PHYS   0x99460000u
#define SHADING_ENGINE_REGISTER_SIZE   0x200u
#define TOP_SHADING_TABLE_PHYS         0x99440000u
#define TOP_SHADING_TABLE_SIZE         0x20000u
#define BOTTOM_SHADING_TABLE_PHYS      0x994C0000u
#define BOTTOM_SHADING_TABLE_SIZE      0x20000u
#define SCU_REG_PHYS                   0x98200000u
#define SCU_REG_SIZE                   0x1000u
#define OTG210_REG_PHYS                0x90600000u
#define OTG210_REG_SIZE                0x200u

/* Held (interrupts off) around every read-modify-write of a register and every clear of the
 * motor and sensor event words outside the tasklet; never held across another register routine. */
extern spinlock_t kez_reg_lock;

/* Kernel mappings of the windows, set by probe. */
extern void __iomem *IMAGE_PIPELINE_BASE;
extern void __iomem *SCAN_FLOW_CONTROL_BASE;
extern void __iomem *DELAY_CHAIN_BASE;
extern void __iomem *SHADING_ENGINE_REGISTER_BASE;
extern void __iomem *TOP_SHADING_TABLE_BASE;
extern void __iomem *BOTTOM_SHADING_TABLE_BASE;
extern void __iomem *SCU_REG_BASE;
extern void __iomem *OTG210_REG_BASE;

#define IP_REG(off)  (IMAGE_PIPELINE_BASE + (off))
#define SF_REG(off)  (SCAN_FLOW_CONTROL_BASE + (off))
#define SH_REG(off)  (SHADING_ENGINE_REGISTER_BASE + (off))
#define SCU_REG(off) (SCU_REG_BASE + (off))
/* The platform maps the controller at the fixed kernel address INTR_ADDR (mach/kez_platform.h). */
#define INTC_REG(off) ((void __force __iomem *)(INTR_ADDR) + (off))

/* SoC interrupt controller (at INTR_ADDR, mapped by the platform) and the driver's lines. */
#define INTC_ENABLE        0x04u
#define INTC_CLEAR         0x08u
#define INTC_TRIGGER_MODE  0x0Cu
#define INTC_TRIGGER_LEVEL 0x10u
#define KEZ_IRQ_SENSOR     13
#define KEZ_IRQ_MOTOR      30
#define KEZ_IRQ_IMAGE      31
#define KEZ_IRQ_BIT_SENSOR 0x00002000u
#define KEZ_IRQ_BIT_MOTOR  0x40000000u
#define KEZ_IRQ_BIT_IMAGE  0x80000000u
#define KEZ_IRQ_BITS_ALL   0xC0002000u

/* Interrupt classes of the scan-flow block: enable, clear and vector registers. */
#define SF_SENSOR_INTR_ENB 0x1Cu
#define SF_SENSOR_INTR_CLR 0x20u
#define SF_SENSOR_INTR_VEC 0x24u
#define SF_MOTOR_INTR_ENB  0x28u
#define SF_MOTOR_INTR_CLR  0x2Cu
#define SF_MOTOR_INTR_VEC  0x30u
#define SF_IMAGE_INTR_ENB  0x34u
#define SF_IMAGE_INTR_CLR  0x38u
#define SF_IMAGE_INTR_VEC  0x3Cu

/* Identification registers of the scan-flow block. */
#define SF_KEZ_MARK        0xFF0u
#define SF_KEZ_VERSION     0xFF4u
#define KEZ_EXPECTED_VERSION 0x0E030B01u

/* ------------------------------------------------------------------------------------------
 * Field primitives
 * ------------------------------------------------------------------------------------------ */
u32 asic_reg_shift(u32 mask);
u32 asic_reg_r(void __iomem *reg, u32 mask);
void asic_reg_w(void __iomem *reg, u32 mask, u32 value);
u32 asic_spinLock_r(void __iomem *reg, u32 mask);
/* Whole-register access: one read, or one write of all 32 bits. */
u32 asic_reg_read32(void __iomem *reg);
void asic_reg_write32(void __iomem *reg, u32 value);

/* Interrupt classes: ENB(bits, on) sets the bits for on == 1 and clears them otherwise. */
void asic_reg_SENSOR_INTR_ENB(u32 bits, u32 on);
void asic_reg_SENSOR_INTR_CLR(u32 bits);
void asic_reg_MOTOR_INTR_ENB(u32 bits, u32 on);
void asic_reg_MOTOR_INTR_CLR(u32 bits);
void asic_reg_IMAGE_INTR_ENB(u32 bits, u32 on);
void asic_reg_IMAGE_INTR_CLR(u32 bits);

/* Stepper-motor controllers, motor 1 to 5 (1 to 3 where the register exists only for those). */
void MT_ENABLE(u32 value, u32 motor);
void MT_SLEEP(u32 value, u32 motor);
u32 MT_MS(u32 value, u32 motor, u32 write);
void MT_NEXT_STATE(u32 value, u32 motor);
u32 MT_CURRENT_STATE(u32 motor);
void MT_NEXT_FORCE_STATE(u32 value, u32 motor);
void MT_STEP_NUMBER(u32 steps, u32 motor, u32 flag);
void MT_RAMP_BEGIN_END(u32 begin, u32 end, u32 motor);
u32 MT_CONSTANT_SPEED(u32 a, u32 b, u32 motor);
void MT_SCAN_SPEED(u32 value, u32 motor);
void MT_CONSTANT_STEP(u32 value, u32 motor);
void MT_LINE_SYNC_SEL(u32 value, u32 motor);
void MT_LINE_STEP_SYNC_EN(u32 value, u32 motor);

/* DC-motor channels 1 to 4. */
u32 GET_DCM_ERROR(u32 channel);
void DCM_GEN_LE(u32 value, u32 channel);

#ifdef __cplusplus
}
#endif

#endif
