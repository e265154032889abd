/*
 * Field access to the scan engine's registers. Every access is one 32-bit read or write of the
 * register, in the order the callers give.
 */
#include <linux/kernel.h>
#include <linux/io.h>
#include <linux/irqflags.h>
#include <linux/preempt.h>
#include <linux/spinlock.h>
#include <mach/kez_platform.h>

#include "asic_reg_ctrl.h"

void __iomem *IMAGE_PIPELINE_BASE;
void __iomem *SCAN_FLOW_CONTROL_BASE;
void __iomem *DELAY_CHAIN_BASE;
void __iomem *SHADING_ENGINE_REGISTER_BASE;
void __iomem *TOP_SHADING_TABLE_BASE;
void __iomem *BOTTOM_SHADING_TABLE_BASE;
void __iomem *SCU_REG_BASE;
void __iomem *OTG210_REG_BASE;

/* The sensor interrupt programs motor registers that the tasklet, the timer and the ioctl path
 * rewrite field by field: every read-modify-write of a register, and every clear of the event
 * words outside the tasklet, is made under this one lock with interrupts off. */
DEFINE_SPINLOCK(kez_reg_lock);

/* ==========================================================================================
 * Field primitives
 * ========================================================================================== */

/* Position of the mask's lowest set bit; 32 for an empty mask. */
u32 asic_reg_shift(u32 mask)
{
	u32 shift = 0;

	while (shift < 32 && !(mask & (1u << shift)))
		shift++;
	return shift;
}

/* The field under mask, moved down to bit 0. */
u32 asic_reg_r(void __iomem *reg, u32 mask)
{
	u32 shift = asic_reg_shift(mask);
	u32 v = readl(reg);

	if (!mask)
		return 0;
	return (v & mask) >> shift;
}

/* Replaces the field under mask with value (cut to the field); an empty mask rewrites the
 * register unchanged. */
void asic_reg_w(void __iomem *reg, u32 mask, u32 value)
{
	u32 shift = asic_reg_shift(mask);
	unsigned long flags;
	u32 v;

	spin_lock_irqsave(&kez_reg_lock, flags);
	v = readl(reg);
	if (mask)
		v = (v & ~mask) | ((value << shift) & mask);
	writel(v, reg);
	spin_unlock_irqrestore(&kez_reg_lock, flags);
}

/* A field read that an interrupt cannot split: interrupts and preemption are off around two
 * reads in a row, of which the second counts. */
u32 asic_spinLock_r(void __iomem *reg, u32 mask)
{
	unsigned long flags;
	u32 v;

	local_irq_save(flags);
	preempt_disable();
	v = readl(reg);
	v = readl(reg);
	local_irq_restore(flags);
	preempt_enable();
	if (!mask)
		return 0;
	return (v & mask) >> asic_reg_shift(mask);
}

u32 asic_reg_read32(void __iomem *reg)
{
	return readl(reg);
}

void asic_reg_write32(void __iomem *reg, u32 value)
{
	writel(value, reg);
}

/* ==========================================================================================
 * Interrupt classes of the scan-flow block
 * ========================================================================================== */

/* Sets (on == 1) or clears the bits of an enable register. */
static void asic_intr_enable(u32 off, u32 bits, u32 on)
{
	unsigned long flags;
	u32 v;

	spin_lock_irqsave(&kez_reg_lock, flags);
	v = readl(SF_REG(off));
	if (on == 1)
		v |= bits;
	else
		v &= ~bits;
	writel(v, SF_REG(off));
	spin_unlock_irqrestore(&kez_reg_lock, flags);
}

void asic_reg_SENSOR_INTR_ENB(u32 bits, u32 on)
{
	asic_intr_enable(SF_SENSOR_INTR_ENB, bits, on);
}

void asic_reg_SENSOR_INTR_CLR(u32 bits)
{
	writel(bits, SF_REG(SF_SENSOR_INTR_CLR));
}

void asic_reg_MOTOR_INTR_ENB(u32 bits, u32 on)
{
	asic_intr_enable(SF_MOTOR_INTR_ENB, bits, on);
}

/* The two top bits of the motor clear register are settings, not sources: keep them. */
void asic_reg_MOTOR_INTR_CLR(u32 bits)
{
	unsigned long flags;
	u32 keep;

	spin_lock_irqsave(&kez_reg_lock, flags);
	keep = readl(SF_REG(SF_MOTOR_INTR_CLR)) & 0xC0000000u;
	writel((bits & 0x3FFFFFFFu) | keep, SF_REG(SF_MOTOR_INTR_CLR));
	spin_unlock_irqrestore(&kez_reg_lock, flags);
}

void asic_reg_IMAGE_INTR_ENB(u32 bits, u32 on)
{
	asic_intr_enable(SF_IMAGE_INTR_ENB, bits, on);
}

void asic_reg_IMAGE_INTR_CLR(u32 bits)
{
	writel(bits, SF_REG(SF_IMAGE_INTR_CLR));
}

/* ==========================================================================================
 * Stepper-motor controllers
 * ========================================================================================== */

#define MT_CTRL(m)       SF_REG(0x50u + 4u * ((m) - 1u))
#define MT_STATE(m)      SF_REG(0x64u + 4u * ((m) - 1u))
#define MT_STEPS(m)      SF_REG(0x78u + 4u * ((m) - 1u))
#define MT_RAMP(m)       SF_REG(0x8Cu + 4u * ((m) - 1u))
#define MT_SPEED(m)      SF_REG(0xA0u + 4u * ((m) - 1u))
#define MT_CONST_STEP(m) SF_REG(0xB4u + 4u * ((m) - 1u))
#define MT_SYNC          SF_REG(0x800u)

void MT_ENABLE(u32 value, u32 motor)
{
	asic_reg_w(MT_CTRL(motor), 0x10, value);
}

void MT_SLEEP(u32 value, u32 motor)
{
	asic_reg_w(MT_CTRL(motor), 0x20, value);
}

/* Step type of a motor: written when write is non-zero (4 means eighth step, field value 3),
 * else read. */
u32 MT_MS(u32 value, u32 motor, u32 write)
{
	if (!write)
		return asic_reg_r(MT_CTRL(motor), 0x300);
	if (value == 4)
		value = 3;
	asic_reg_w(MT_CTRL(motor), 0x300, value);
	return value;
}

void MT_NEXT_STATE(u32 value, u32 motor)
{
	asic_reg_w(MT_STATE(motor), 0x0F, value);
}

u32 MT_CURRENT_STATE(u32 motor)
{
	return asic_reg_r(MT_STATE(motor), 0xF0);
}

void MT_NEXT_FORCE_STATE(u32 value, u32 motor)
{
	asic_reg_w(MT_STATE(motor), 0xF00, value);
}

void MT_STEP_NUMBER(u32 steps, u32 motor, u32 flag)
{
	asic_reg_w(MT_STEPS(motor), 0x3FFFF, steps);
	asic_reg_w(MT_STEPS(motor), 0x40000, flag);
}

void MT_RAMP_BEGIN_END(u32 begin, u32 end, u32 motor)
{
	asic_reg_w(MT_RAMP(motor), 0xFFF, begin);
	asic_reg_w(MT_RAMP(motor), 0xFFF0000, end);
}

/* A constant speed as engine ticks: a * b / 1000 in 32-bit unsigned arithmetic. */
u32 MT_CONSTANT_SPEED(u32 a, u32 b, u32 motor)
{
	u32 v = a * b / 1000u;

	asic_reg_w(MT_SPEED(motor), 0x3FFFFFF, v);
	return v;
}

void MT_SCAN_SPEED(u32 value, u32 motor)
{
	asic_reg_w(MT_SPEED(motor), 0x3FFFFFF, value - 1u);
}

void MT_CONSTANT_STEP(u32 value, u32 motor)
{
	asic_reg_w(MT_CONST_STEP(motor), 0x3FFFF, value);
}

void MT_LINE_SYNC_SEL(u32 value, u32 motor)
{
	asic_reg_w(MT_SYNC, 0x2u << (motor - 1u), value);
}

void MT_LINE_STEP_SYNC_EN(u32 value, u32 motor)
{
	asic_reg_w(MT_SYNC, 0x40u << (motor - 1u), value);
}

/* ==========================================================================================
 * DC-motor channels
 * ========================================================================================== */

#define DCM_CTRL(ch) SF_REG(0x600u + 0x50u * ((ch) - 1u))

u32 GET_DCM_ERROR(u32 channel)
{
	return asic_reg_r(DCM_CTRL(channel), 0x80) ? 1 : 0;
}

void DCM_GEN_LE(u32 value, u32 channel)
{
	asic_reg_w(DCM_CTRL(channel), 0x100, value);
}
