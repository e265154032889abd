/*
 * Feed motor parameters, ramp tables and the motion profile of a feed job: the speed table and
 * its defaults (command 7), the ramp-table registry and the load of the engine's ramp memory,
 * the tuning commands (24, 144 to 150), the conversions between lines, step types and ramp
 * indices, the micro-step lines, the motor current, the motor reset and the job start.
 */
#include <linux/kernel.h>
#include <linux/errno.h>
#include <linux/math64.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>
#include <linux/uaccess.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* ==========================================================================================
 * State
 * ========================================================================================== */

struct kez_motor_para Mt_Para[KEZ_MOTORS][KEZ_RES_SLOTS][KEZ_SPEED_TYPE_SLOTS];
struct kez_mt_table_info MtTable_Info[KEZ_RES_SLOTS][KEZ_SPEED_TYPE_SLOTS][KEZ_RAMP_TABLES];
struct kez_mt_tb_info mt_tb_info[KEZ_RAMP_TABLES];
struct kez_motor_tuning Motor_Tuning_Param;
struct kez_motor_table_head Motor_Table_Info_Param;
struct kez_motor_adjust mMotorAdjstInfo;

s32 YscalingAdj;
u32 uPaperJamStep;
u32 uSection5ScalingRatio = 100;
u8 DiagnosticADFRunInTestFlag;
u8 iFeedStateMachine;
u8 bSection5SpeedChanged;
u8 bPICK_GoBackFlag;
u32 iFunImageIntr;
u8 iMotor1StateMechine;
u8 iMotor2StateMechine;
u8 iMotor3StateMechine;

/*
 * The ramp tables as the engine leaves the factory, in pps: a measured start, then 62 pps per
 * entry (the step at entry 116 is the end of the first straight run).
 */
#define KEZ_RAMP_LINE(i) (62 * (i) - ((i) <= 115 ? 1026 : 964))
#define KEZ_RAMP_5(i) KEZ_RAMP_LINE(i), KEZ_RAMP_LINE((i) + 1), KEZ_RAMP_LINE((i) + 2), \
	KEZ_RAMP_LINE((i) + 3), KEZ_RAMP_LINE((i) + 4)
#define KEZ_RAMP_10(i) KEZ_RAMP_5(i), KEZ_RAMP_5((i) + 5)
#define KEZ_RAMP_50(i) KEZ_RAMP_10(i), KEZ_RAMP_10((i) + 10), KEZ_RAMP_10((i) + 20), \
	KEZ_RAMP_10((i) + 30), KEZ_RAMP_10((i) + 40)
#define KEZ_RAMP_100(i) KEZ_RAMP_50(i), KEZ_RAMP_50((i) + 50)
#define KEZ_RAMP_DEFAULT { \
	75, 163, 200, 264, 341, 405, 461, 510, 555, 596, 634, 670, 704, 736, 767, 796, 824, \
	851, 877, 902, 927, 950, 973, 995, 1016, 1037, 1058, 1078, 1097, 1116, 1135, 1153, \
	1171, 1188, 1205, 1222, 1238, 1268, 1340, 1408, 1472, 1534, 1592, 1648, 1702, \
	KEZ_RAMP_5(45), KEZ_RAMP_50(50), KEZ_RAMP_100(100), KEZ_RAMP_100(200), \
	KEZ_RAMP_100(300), KEZ_RAMP_100(400) }

u32 MotorTable_FEED_ACC_300C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_FEED_DCC_300C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_PICK_ACC_300C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_PICK_DCC_300C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_FEED_ACC_600C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_FEED_DCC_600C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_PICK_ACC_600C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;
u32 MotorTable_PICK_DCC_600C[KEZ_RAMP_ENTRIES] = KEZ_RAMP_DEFAULT;

/* Default speed entries of command 7, the same for both motors and speed types 3 and 2. */
static const struct {
	u16 resolution, speed, step_type, level, gap_ratio, leave_distance;
	u32 *table[KEZ_RAMP_TABLES];  /* by table number */
} kez_motor_defaults[] = {
	{ 300, 4887, 1, 2, 100, 740,
	  { MotorTable_PICK_ACC_300C, MotorTable_PICK_DCC_300C, MotorTable_FEED_ACC_300C,
	    MotorTable_FEED_DCC_300C } },
	{ 600, 4886, 3, 1, 100, 540,
	  { MotorTable_PICK_ACC_600C, MotorTable_PICK_DCC_600C, MotorTable_FEED_ACC_600C,
	    MotorTable_FEED_DCC_600C } },
};

/* Registration order of the tables at each resolution and speed type. */
static const u16 kez_register_order[KEZ_RAMP_TABLES] = {
	KEZ_TB_FEED_ACC, KEZ_TB_FEED_DCC, KEZ_TB_PICK_ACC, KEZ_TB_PICK_DCC
};

/* ==========================================================================================
 * Slots
 * ========================================================================================== */

/* Resolution slot (1200 / dpi - 1) of the four resolutions the tables hold; -1 for others,
 * which would fall outside the tables (or divide by zero). */
static int kez_res_slot(u32 resolution)
{
	switch (resolution) {
	case 1200:
	case 600:
	case 400:
	case 300:
		return 1200 / resolution - 1;
	default:
		return -1;
	}
}

static int kez_speed_type_slot(u32 speed_type)
{
	return speed_type == 3 ? 0 : speed_type == 2 ? 1 : 2;
}

static int kez_motor_slot(u32 motor)
{
	return motor == 1 ? 0 : 1;
}

/* Speed type a tuning code names when reading: 0, 1, 2 for 1, 2, 3; above 2 speed type 3. */
static u32 kez_code_speed_type(u32 code)
{
	return code > 2 ? 3 : code + 1;
}

/* The speed entry of a motor, or NULL for a resolution the table does not hold. */
static struct kez_motor_para *kez_motor_entry(u32 motor, u32 resolution, u32 speed_type)
{
	int r = kez_res_slot(resolution);

	if (r < 0)
		return NULL;
	return &Mt_Para[kez_motor_slot(motor)][r][kez_speed_type_slot(speed_type)];
}

/* The registry entry of a table, or NULL outside resolutions 300 to 1200 and tables 0 to 3. */
static struct kez_mt_table_info *kez_registry_entry(u32 resolution, u32 speed_type, u32 tb_num)
{
	int r = kez_res_slot(resolution);

	if (r < 0 || tb_num >= KEZ_RAMP_TABLES)
		return NULL;
	return &MtTable_Info[r][kez_speed_type_slot(speed_type)][tb_num];
}

/* ==========================================================================================
 * Conversions
 * ========================================================================================== */

/* value in step type unit_type as steps of job_type: value x 2^(job - unit). */
u32 kez_motorjob_ConvertSteps(u32 value, u32 unit_type, u32 job_type)
{
	if (unit_type > 3 || job_type > 3)
		return 0;
	if (job_type > unit_type)
		return value << (job_type - unit_type);
	return value >> (unit_type - job_type);
}

/*
 * Image lines as half steps: 0.70603 half steps a line at 600 dpi, 1.41234 at any other
 * resolution, corrected by YscalingAdj (parts per 100000). Both products can pass 32 bits.
 * Command 24 keeps YscalingAdj above -100000, so the correction factor is positive.
 */
u32 kez_motorjob_Lines2FeedSteps(u32 lines, u32 resolution)
{
	u32 c = resolution == 600 ? 70603 : 141234;
	u32 h = (u32)div_u64((u64)lines * c, 100000);
	u64 factor = (u64)((s64)100000 + YscalingAdj);

	return (u32)div_u64((u64)h * factor, 100000);
}

/* Ramp-memory index of the first entry of a loaded table at or above target_pps; the last
 * entry when none reaches it; the table's first index when it holds nothing. */
u32 kez_motortable_find_pps_index(const struct kez_mt_tb_info *tb, u32 tb_num, u32 target_pps)
{
	u32 i;

	if (tb->pTable)
		for (i = 0; i < tb->dwCount; i++)
			if (tb->pTable[i] >= target_pps)
				return tb->dwBegin + i;
	printk(KERN_INFO "f:error-Can't find input target_pps(%u) value in mt_tb_num(%d)\n",
	       target_pps, (int)tb_num);
	if (!tb->pTable || tb->dwCount == 0) {
		printk(KERN_INFO "f:error-mt_tb_num(%d) holds no speeds\n", (int)tb_num);
		return tb->dwBegin;
	}
	printk(KERN_INFO "f:error-Only return max pps(%u) value in mt_tb_num(%d)\n",
	       tb->pTable[tb->dwCount - 1], (int)tb_num);
	return tb->dwBegin + tb->dwCount - 1;
}

/* ==========================================================================================
 * Registry and ramp memory
 * ========================================================================================== */

void kez_motortable_register_table(u16 resolution, u16 speed_type, u16 tb_num, u32 *table)
{
	struct kez_mt_table_info *e = kez_registry_entry(resolution, speed_type, tb_num);

	if (!e)
		return;
	e->wResolution = resolution;
	e->wSpeedType = speed_type;
	e->wTableNum = tb_num;
	e->wCount = KEZ_RAMP_ENTRIES;
	e->pTable = table;
}

/*
 * Loads the speed-type-3 tables of a resolution into the ramp memory, table 0 first, each one
 * after the other, through the data port at scan-flow 0x000; the first word carries the start
 * mark. A resolution without ramp tables loads nothing.
 */
void kez_motortable_load_ramp_memory(u16 resolution, u8 clock_mhz)
{
	u32 begin = 0;
	u32 first = 0x80000000u;
	u32 t, i;

	for (t = 0; t < KEZ_RAMP_TABLES; t++)
		mt_tb_info[t].dwCount = 0;
	if (resolution != 300 && resolution != 600)
		return;
	for (t = 0; t < KEZ_RAMP_TABLES; t++) {
		const struct kez_mt_table_info *e = kez_registry_entry(resolution, 3, t);

		mt_tb_info[t].dwCount = e->pTable ? e->wCount : 0;
		mt_tb_info[t].pTable = e->pTable;
		mt_tb_info[t].dwBegin = begin;
		begin += mt_tb_info[t].dwCount;
	}
	for (t = 0; t < KEZ_RAMP_TABLES; t++) {
		for (i = 0; i < mt_tb_info[t].dwCount; i++) {
			u32 pps = mt_tb_info[t].pTable[i];
			u32 ticks = pps ? 1000000u * clock_mhz / pps : 0;

			asic_reg_write32(SF_REG(0x000), ticks | first);
			first = 0;
		}
	}
}

/* ==========================================================================================
 * Speed entries and the tuning commands 144 to 146
 * ========================================================================================== */

void kez_motorjob_set_motor_para(u16 motor, u16 resolution, u16 speed_type, u16 speed,
				 u16 step_type, u16 level, u16 gap_ratio, u16 leave_distance)
{
	struct kez_motor_para *e = kez_motor_entry(motor, resolution, speed_type);

	if (!e)
		return;
	e->wResolution = resolution;
	e->wSpeedType = speed_type;
	e->wSpeed = speed;
	e->wStepType = step_type;
	e->wCurrent = level;
	e->wGapRatio = gap_ratio;
	e->wLeaveDistance = leave_distance;
	e->wMotor = motor;
	e->dwExtra = 0;
}

/* Fills the record from the entry its head names; a resolution the table does not hold reads
 * as an empty entry. */
void kez_motorjob_get_motor_setting(struct kez_motor_tuning *rec)
{
	static const struct kez_motor_para none;
	const struct kez_motor_para *e = kez_motor_entry(rec->wMotor, rec->wResolution,
							 kez_code_speed_type(rec->wSpeedTypeCode));

	if (!e)
		e = &none;
	rec->wSpeed = e->wSpeed;
	rec->wStepType = e->wStepType;
	rec->wCurrent = e->wCurrent > 3 ? 0 : e->wCurrent;
	rec->wGapRatio = e->wGapRatio;
	rec->wLeaveDistance = e->wLeaveDistance;
	rec->wMotor = e->wMotor;
	rec->dwExtra = e->dwExtra;
}

/* Writes the entry the record names; 1 when written, 0 when refused. The record's extra word
 * is kept in the motor's 300 dpi entry of the third speed-type slot. */
int kez_motorjob_update_motor_setting(const struct kez_motor_tuning *rec)
{
	if (rec->wMotor != 1 && rec->wMotor != 2)
		return 0;
	if (kez_res_slot(rec->wResolution) < 0)
		return 0;
	kez_motorjob_set_motor_para(rec->wMotor, rec->wResolution, rec->wSpeedTypeCode + 1,
				    rec->wSpeed, rec->wStepType,
				    rec->wCurrent > 3 ? 0 : rec->wCurrent, rec->wGapRatio,
				    rec->wLeaveDistance);
	Mt_Para[kez_motor_slot(rec->wMotor)][kez_res_slot(300)][2].dwExtra = rec->dwExtra;
	return 1;
}

/* Copies size bytes from the caller into dst; dst is cleared when they cannot be read. */
static int kez_motor_copy_in(void *dst, unsigned long arg, size_t size)
{
	if (copy_from_user(dst, (const void __user *)arg, size)) {
		memset(dst, 0, size);
		printk(KERN_INFO "f:error-motor record of %u bytes could not be read\n",
		       (unsigned int)size);
		return -EFAULT;
	}
	return 0;
}

void kez_motorjob_MotorJob_Set(unsigned long arg, u32 mode)
{
	struct kez_motor_tuning *rec = &Motor_Tuning_Param;

	switch (mode) {
	case 0:
		kez_motor_copy_in(rec, arg, sizeof(*rec));
		break;
	case 1:
		kez_motorjob_get_motor_setting(rec);
		kez_give_record(arg, rec, sizeof(*rec));
		break;
	case 2:
		if (kez_motor_copy_in(rec, arg, sizeof(*rec)))
			break;
		if (!kez_motorjob_update_motor_setting(rec))
			printk(KERN_INFO "f:error-motor setting refused: motor %u, %u dpi\n",
			       rec->wMotor, rec->wResolution);
		break;
	}
}

/* ==========================================================================================
 * Ramp-table commands 147 to 150
 * ========================================================================================== */

/* The registered table the head names, or NULL when no array is registered for it. */
const struct kez_mt_table_info *
kez_motorjob_get_motor_table(const struct kez_motor_table_head *head)
{
	const struct kez_mt_table_info *e =
		kez_registry_entry(head->wResolution, kez_code_speed_type(head->wSpeedTypeCode),
				   head->wTableNum);

	return e && e->pTable ? e : NULL;
}

/* Replaces the 500 speeds of the registered table the head names; 0 when none is. Both speed
 * types of a resolution share their arrays. */
int kez_motorjob_update_motor_table(const struct kez_motor_table_head *head, const u32 *speeds)
{
	struct kez_mt_table_info *e =
		kez_registry_entry(head->wResolution, kez_code_speed_type(head->wSpeedTypeCode),
				   head->wTableNum);

	if (!e || !e->pTable)
		return 0;
	memcpy(e->pTable, speeds, KEZ_RAMP_TABLE_BYTES);
	e->wCount = KEZ_RAMP_ENTRIES;
	return 1;
}

/* Command 148: the entry count of the table, then 16 zero bits. */
static void kez_motor_table_count(unsigned long arg)
{
	const struct kez_mt_table_info *e = kez_motorjob_get_motor_table(&Motor_Table_Info_Param);
	u16 out[2] = { e ? e->wCount : 0, 0 };

	kez_give_record(arg, out, sizeof(out));
}

/* Command 149: the table's speeds, at most the 500 an array holds. */
static void kez_motor_table_speeds(unsigned long arg)
{
	const struct kez_mt_table_info *e = kez_motorjob_get_motor_table(&Motor_Table_Info_Param);
	u32 count;

	if (!e)
		return;
	count = e->wCount < KEZ_RAMP_ENTRIES ? e->wCount : KEZ_RAMP_ENTRIES;
	kez_give_record(arg, e->pTable, count * sizeof(u32));
}

/* Command 150: the head, and 500 speeds at byte 8. */
static void kez_motor_table_replace(unsigned long arg)
{
	u32 *speeds;

	if (kez_motor_copy_in(&Motor_Table_Info_Param, arg, sizeof(Motor_Table_Info_Param)))
		return;
	speeds = kmalloc(KEZ_RAMP_TABLE_BYTES, GFP_KERNEL);
	if (!speeds)
		return;
	if (copy_from_user(speeds, (const void __user *)(arg + sizeof(Motor_Table_Info_Param)),
			   KEZ_RAMP_TABLE_BYTES))
		printk(KERN_INFO "f:error-ramp table could not be read\n");
	else if (!kez_motorjob_update_motor_table(&Motor_Table_Info_Param, speeds))
		printk(KERN_INFO "f:error-ramp table refused: %u dpi, code %u, table %u\n",
		       Motor_Table_Info_Param.wResolution, Motor_Table_Info_Param.wSpeedTypeCode,
		       Motor_Table_Info_Param.wTableNum);
	kfree(speeds);
}

void kez_motorjob_MotorJob_Table(unsigned long arg, u32 mode)
{
	switch (mode) {
	case 0:
		/* The head is 8 bytes; the caller's buffer may hold no more. */
		kez_motor_copy_in(&Motor_Table_Info_Param, arg, sizeof(Motor_Table_Info_Param));
		break;
	case 1:
		kez_motor_table_count(arg);
		break;
	case 2:
		kez_motor_table_speeds(arg);
		break;
	case 3:
		kez_motor_table_replace(arg);
		break;
	}
}

/* The command wrappers of 144 to 150: one mode each. */

KEZ_CMD_VARIANT(kezbsp_get_motor_setting_param_from_AP, kez_motorjob_MotorJob_Set, 0)
KEZ_CMD_VARIANT(kezbsp_get_motor_setting_param, kez_motorjob_MotorJob_Set, 1)
KEZ_CMD_VARIANT(kezbsp_set_motor_setting_param, kez_motorjob_MotorJob_Set, 2)
KEZ_CMD_VARIANT(kezbsp_get_motor_param0_from_AP, kez_motorjob_MotorJob_Table, 0)
KEZ_CMD_VARIANT(kezbsp_get_motor_param1_from_AP, kez_motorjob_MotorJob_Table, 1)
KEZ_CMD_VARIANT(kezbsp_get_motor_table, kez_motorjob_MotorJob_Table, 2)
KEZ_CMD_VARIANT(kezbsp_set_motor_table, kez_motorjob_MotorJob_Table, 3)

/* ==========================================================================================
 * Command 24: speed correction
 * ========================================================================================== */

/* Mean of the front and back corrections, truncated toward zero (their sum can pass 32 bits). */
static s32 kez_motor_mean_correction(const struct kez_motor_adjust *a)
{
	return (s32)div_s64((s64)a->YDrivungAccCorrectF + a->YDrivungAccCorrectB, 2);
}

/* A mean correction of -100000 or less would make the feed speed 0 or negative: such a record
 * is refused and the stored one stays. */
void kez_motorjob_SET_MOTOR_ADJUST(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	struct kez_motor_adjust rec;
	const struct kez_motor_adjust *a = &mMotorAdjstInfo;

	if (kez_motor_copy_in(&rec, arg, sizeof(rec)) == 0 &&
	    kez_motor_mean_correction(&rec) <= -100000) {
		printk(KERN_INFO "f:error-motor adjustment refused: mean correction %d stops the feed\n",
		       kez_motor_mean_correction(&rec));
		return;
	}
	mMotorAdjstInfo = rec;
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrect1[%d] ==\n", a->YDrivungAccCorrect1);
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrect2[%d] ==\n", a->YDrivungAccCorrect2);
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrect3[%d] ==\n", a->YDrivungAccCorrect3);
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrect4[%d] ==\n", a->YDrivungAccCorrect4);
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrectF[%d] ==\n", a->YDrivungAccCorrectF);
	printk(KERN_INFO "== mMotorAdjstInfo.YDrivungAccCorrectB[%d] ==\n", a->YDrivungAccCorrectB);
}

/* ==========================================================================================
 * Command 7, motor reset, micro-step lines and current
 * ========================================================================================== */

void kez_motorjob_motor_status_init(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	static const u16 types[] = { 3, 2 };
	size_t d, t, k;
	u16 m;

	kez_motorjob_motor_init();
	for (d = 0; d < ARRAY_SIZE(kez_motor_defaults); d++)
		for (m = 1; m <= 2; m++)
			for (t = 0; t < ARRAY_SIZE(types); t++)
				kez_motorjob_set_motor_para(m, kez_motor_defaults[d].resolution,
							    types[t], kez_motor_defaults[d].speed,
							    kez_motor_defaults[d].step_type,
							    kez_motor_defaults[d].level,
							    kez_motor_defaults[d].gap_ratio,
							    kez_motor_defaults[d].leave_distance);
	for (d = 0; d < ARRAY_SIZE(kez_motor_defaults); d++)
		for (t = 0; t < ARRAY_SIZE(types); t++)
			for (k = 0; k < ARRAY_SIZE(kez_register_order); k++)
				kez_motortable_register_table(
					kez_motor_defaults[d].resolution, types[t],
					kez_register_order[k],
					kez_motor_defaults[d].table[kez_register_order[k]]);
}

/* Stops and releases every motor and clears every motor and sensor event; with image set the
 * image events too, except that they stay enabled for the hardware shading jobs, which run
 * without the motor. */
void kez_motorjob_motor_reset(int image)
{
	unsigned long flags;
	u32 m;

	for (m = 1; m <= 5; m++)
		MT_NEXT_STATE(0, m);
	for (m = 1; m <= 5; m++)
		MT_NEXT_FORCE_STATE(0, m);
	for (m = 1; m <= 3; m++)
		MT_SLEEP(1, m);
	for (m = 1; m <= 3; m++)
		MT_ENABLE(1, m);
	spin_lock_irqsave(&kez_reg_lock, flags);
	iMotorIntrFlag = 0;
	iFunSensorIntr = 0;
	iFunMotorIntr = 0;
	if (image)
		iFunImageIntr = 0;
	spin_unlock_irqrestore(&kez_reg_lock, flags);
	iMotor1StateMechine = 0;
	iMotor2StateMechine = 0;
	iMotor3StateMechine = 0;
	asic_reg_SENSOR_INTR_ENB(0xFFFFFFFFu, 0);
	asic_reg_MOTOR_INTR_ENB(0xFFFFFFFFu, 0);
	if (image && !JOB_IS(210, 211, 212, 223))
		asic_reg_IMAGE_INTR_ENB(0xFFFFFFFFu, 0);
	asic_reg_SENSOR_INTR_CLR(0xFFFFFFFFu);
	asic_reg_MOTOR_INTR_CLR(0xFFFFFFFFu);
	if (image)
		asic_reg_IMAGE_INTR_CLR(0xFFFFFFFFu);
	if (gUntraSonicEnable == 1)
		asic_reg_SENSOR_INTR_ENB(0x200000, 1);
}

void kez_motorjob_motor_init(void)
{
	kez_motorjob_motor_reset(1);
}

/* Drives (write non-zero) or reads the stepper driver's micro-step select lines. */
u32 kez_motorjob_motor_step_type_2bit(u32 step_type, u32 write)
{
	int ms1 = step_type > 3 ? 0 : step_type & 1;
	int ms2 = step_type > 3 ? 0 : (step_type >> 1) & 1;

	printk(KERN_INFO "  In motor tunning,MS_write bit2 bit1 = %d%d  \n", ms2, ms1);
	if (write) {
		vantor_pull_mt_ms1(ms1);
		vantor_pull_mt_ms2(ms2);
		return 0;
	}
	return 2 * (vantor_get_mt_ms2(0) != 0) + (vantor_get_mt_ms1(0) != 0);
}

/* The current level is two system-control bits, both set for the lowest level. */
void kez_motorjob_motor_current_gpio(u32 level, u32 motor)
{
	static const u8 bits[4][2] = { { 1, 1 }, { 0, 1 }, { 1, 0 }, { 0, 0 } };

	if (level > 3)
		return;
	asic_reg_w(SCU_REG(0x328), 0x200, bits[level][0]);
	asic_reg_w(SCU_REG(0x320), 0x20000000, bits[level][1]);
}

/* ==========================================================================================
 * Motion profile and job start
 * ========================================================================================== */

int kez_motorjob_speed_entry_ready(u16 resolution, u8 speed_type)
{
	const struct kez_motor_para *f = kez_motor_entry(1, resolution, speed_type);

	if (resolution != 300 && resolution != 600)
		return 0;
	return f && f->wSpeed != 0;
}

/* Steps 6 to 9 of the profile: distances and ramp indices at feed speed v, step type s. */
static void kez_motor_profile_distances(struct ScanGoPara *g, const struct kez_motor_para *f,
					const struct kez_motor_para *p, u32 v)
{
	const struct kez_mt_tb_info *acc = &mt_tb_info[KEZ_TB_FEED_ACC];
	const struct kez_mt_tb_info *dcc = &mt_tb_info[KEZ_TB_FEED_DCC];
	const struct kez_mt_tb_info *pick = &mt_tb_info[KEZ_TB_PICK_ACC];
	u32 s = g->byMicroStep;
	u32 j = 0;
	u32 le, lg, lp;

	if (m_ScanInfo->dwPipelineTestBits & 0x4000000u)
		j = kez_motorjob_Lines2FeedSteps(ScanYResolution * 100 / 300, ScanYResolution);
	g->dwLeaveToPauseSteps = kez_motorjob_ConvertSteps(j + 630, 1, s);
	g->dwLeaveToStopSteps300 = kez_motorjob_ConvertSteps(j + 886, 1, s);
	g->dwLeaveToStopSteps600 = kez_motorjob_ConvertSteps(j + f->wLeaveDistance, 1, s);

	g->dwFeedRampBegin = acc->dwBegin;
	g->dwFeedRampEnd = kez_motortable_find_pps_index(acc, KEZ_TB_FEED_ACC, v);
	g->dwFeedDccRampBegin = kez_motortable_find_pps_index(dcc, KEZ_TB_FEED_DCC, v);
	g->dwFeedDccRampEnd = dcc->dwBegin;
	g->dwEjectRampBegin = kez_motortable_find_pps_index(acc, KEZ_TB_FEED_ACC, v);
	g->dwEjectRampEnd = kez_motortable_find_pps_index(acc, KEZ_TB_FEED_ACC, KEZ_EJECT_PPS);
	le = g->dwEjectRampEnd - g->dwEjectRampBegin + 1;
	g->dwEjectStepsWithPaper = kez_motorjob_ConvertSteps(200, 1, s) - le;
	g->dwEjectStepsNoPaper = kez_motorjob_ConvertSteps(346, 1, s) - le;

	g->dwGoBackRampBegin = acc->dwBegin;
	g->dwGoBackRampEnd = kez_motortable_find_pps_index(acc, KEZ_TB_FEED_ACC, KEZ_GOBACK_PPS);
	lg = g->dwGoBackRampEnd - g->dwGoBackRampBegin + 1;
	g->dwGoBackReverseSteps = 2 * (700 - lg);
	g->dwGoBackForwardSteps = 2 * (1000 - lg);

	lp = kez_motortable_find_pps_index(pick, KEZ_TB_PICK_ACC, p->wSpeed) - pick->dwBegin + 1;
	g->dwFirstPickSteps = kez_motorjob_ConvertSteps(6435 - lp, 0, s);
	g->dwNextPickSteps = kez_motorjob_ConvertSteps(4435 - lp, 0, s);
}

/*
 * Fills ScanGoPara for a job at this resolution and speed type, loads the ramp memory and sets
 * the step type and current. A job without a motor-1 speed entry starts nothing: its feed
 * period would be 10^9 / 0.
 */
int kez_motorjob_set_motor_scan_para_sf(u16 resolution, u8 speed_type)
{
	struct ScanGoPara *g = pScanGoPara;
	const struct kez_motor_para *f = kez_motor_entry(1, resolution, speed_type);
	const struct kez_motor_para *p = kez_motor_entry(2, resolution, speed_type);
	u32 v;

	if (!f || f->wSpeed == 0) {
		printk(KERN_INFO "f:error-no feed speed for %u dpi, speed type %u: motor not started\n",
		       resolution, speed_type);
		return -EINVAL;
	}
	MT_ENABLE(0, 1);
	kez_motortable_load_ramp_memory(resolution, HSysclk);
	asic_reg_MOTOR_INTR_ENB(0x2 | 0x8, 1);
	asic_reg_SENSOR_INTR_ENB(0x1000, 1);
	asic_reg_SENSOR_INTR_ENB(0x80, 1);

	YscalingAdj = kez_motor_mean_correction(&mMotorAdjstInfo);
	/* Command 24 keeps the corrected speed positive; its product can pass 32 bits. */
	v = (u32)((s64)f->wSpeed + div_s64((s64)f->wSpeed * YscalingAdj, 100000));
	g->dwFeedPeriod = 1000000000u / v;
	g->dwGoBackPeriod = KEZ_GOBACK_PERIOD;
	g->dwEjectPeriod = KEZ_EJECT_PERIOD;
	g->byMicroStep = (u8)f->wStepType;
	uSection5ScalingRatio = f->wGapRatio;

	kez_motor_profile_distances(g, f, p, v);

	MT_MS(g->byMicroStep, 1, 1);
	kez_motorjob_motor_step_type_2bit(g->byMicroStep, 1);
	if (DiagnosticADFRunInTestFlag != 2)
		kez_motorjob_motor_current_gpio(f->wCurrent, 1);
	uPaperJamStep = kez_motorjob_ConvertSteps(
		kez_motorjob_Lines2FeedSteps(iMotorJamLineVal, ScanYResolution), 1, g->byMicroStep);
	bSection5SpeedChanged = 0;
	bPICK_GoBackFlag = 0;
	return 0;
}

/* Half steps of a line count as the job's steps, the count kept to 16 bits first. */
static u32 kez_motor_lines_as_steps(u16 lines, u16 resolution)
{
	return kez_motorjob_ConvertSteps((u16)kez_motorjob_Lines2FeedSteps(lines, resolution), 1,
					 pScanGoPara->byMicroStep);
}

/* Head position of one side: its Y offset less what the engine already skips (and the overscan
 * lines), or 0 when the engine skips at least as much. */
static u16 kez_motor_head_offset(u16 y_offset, u16 skipped, u16 overscan)
{
	return y_offset > skipped ? (u16)(y_offset - skipped - overscan) : 0;
}

/* The tail base K: 350 lines at 300 dpi and 700 at 600, 100 (200) more for each of bit 26 of
 * the test bits, an engine of another generation and the crop case; image mode keeps the base. */
static u32 kez_motor_tail_base(int overscan, int *plus_overscan)
{
	u32 bit26 = (m_ScanInfo->dwPipelineTestBits & 0x4000000u) ? 1 : 0;
	u32 other_gen = (iHW_CHECK == 1 || iHW_CHECK == 16) ? 0 : 1;
	u32 crop = !overscan && ImagePipeline_AUTO_CROPPING &&
		   (!(m_ScanInfo->dwPipelineTestBits & 0x4u) ||
		    (!ImagePipeline_LONG_PAGE_MODE_EN && !ImagePipeline_AUTO_EDGE_ERASE));
	u32 k = 350;

	*plus_overscan = 0;
	if (!ImagePipeline_IMAGEMODE_EN) {
		k += 100 * (bit26 + other_gen + crop);
		*plus_overscan = overscan;
	}
	return ScanXResolution == 600 ? 2 * k : k;
}

/* Head and tail positions of both sides (scan-flow 0x0C8, 0x0CC, 0x0D0 and 0x918). */
static void kez_motor_head_tail(u16 resolution)
{
	int overscan = (m_ScanInfo->byMiscOptions & 0x8) ? 1 : 0;
	u16 o = overscan ? m_ScanInfo->byOverScanLines : 0;
	u16 skipped = (u16)(asic_reg_r(SF_REG(0x908), 0xFFFF) +
			    asic_reg_r(SF_REG(0x908), 0x3FF0000));
	u16 top = kez_motor_head_offset(iTop_YOffset, skipped, o);
	u16 bottom = kez_motor_head_offset(iBtm_YOffset, skipped, o);
	int plus;
	u32 k = kez_motor_tail_base(overscan, &plus);
	u16 extra = plus ? (u16)(2 * o) : 0;

	asic_reg_w(SF_REG(0x0C8), 0xFFFF, kez_motor_lines_as_steps(top, resolution));
	asic_reg_w(SF_REG(0x0CC), 0xFFFF, kez_motor_lines_as_steps(bottom, resolution));
	asic_reg_w(SF_REG(0x0D0), 0xFFFF,
		   kez_motor_lines_as_steps(top > bottom ? top - bottom : bottom - top,
					    resolution));
	asic_reg_w(SF_REG(0x918), 0xFFFF, (u16)(k - iTop_TailOffset - iTop_YOffset + extra));
	asic_reg_w(SF_REG(0x918), 0xFFFF0000u, (u16)(k - iBtm_TailOffset - iBtm_YOffset + extra));
}

/* Job start: a fresh feed record, the motion profile, head and tail positions, then the first
 * pick along the feed acceleration ramp. -EINVAL when the job has no feed speed. */
int kez_motorjob_MotorGo(u16 resolution, u8 speed_type)
{
	int ret;

	memset(pMotorDDInfo, 0, sizeof(*pMotorDDInfo));
	pScanGoPara->byScanJob = ScannerProcessImage != 255 ? 1 : 0;
	ret = kez_motorjob_set_motor_scan_para_sf(resolution, speed_type);
	if (ret)
		return ret;
	kez_motor_head_tail(resolution);
	iFeedStateMachine = KEZ_FEED_READY_TO_START;
	MT_RAMP_BEGIN_END(pScanGoPara->dwFeedRampBegin, pScanGoPara->dwFeedRampEnd, 1);
	MT_NEXT_STATE(1, 1);
	return 0;
}
