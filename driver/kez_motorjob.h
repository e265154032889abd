/*
 * Feed motor parameters, ramp tables and the motion profile of a feed job
 * (kez_motorjob_dunmere.c).
 *
 * Units: a speed is in steps per second (pps), a period in ns per step; the engine's ramp
 * memory holds periods in engine clock ticks (1,000,000 x clock MHz / pps). Step types: 0 full,
 * 1 half, 2 quarter, 3 eighth step. Everything here runs in the ioctl path without a lock; the
 * scan start only starts a job while no feed runs.
 */
#ifndef KEZ_KEZ_MOTORJOB_H
#define KEZ_KEZ_MOTORJOB_H

#include <linux/types.h>

#include "common/kez_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KEZ_MOTORS           2   /* motor 1 and "any other" */
#define KEZ_RES_SLOTS        4   /* 1200, 600, 400, 300 dpi */
#define KEZ_SPEED_TYPE_SLOTS 3   /* speed type 3, 2, any other */
#define KEZ_RAMP_TABLES      4
#define KEZ_RAMP_ENTRIES     500
#define KEZ_RAMP_WORDS       (KEZ_RAMP_TABLES * KEZ_RAMP_ENTRIES)
#define KEZ_RAMP_TABLE_BYTES (KEZ_RAMP_ENTRIES * 4)

/* Ramp table numbers. */
#define KEZ_TB_PICK_ACC 0
#define KEZ_TB_PICK_DCC 1
#define KEZ_TB_FEED_ACC 2
#define KEZ_TB_FEED_DCC 3

/* Speeds of the eject and of the pick go-back, and their periods in ns. */
#define KEZ_EJECT_PPS       9554
#define KEZ_EJECT_PERIOD    104668
#define KEZ_GOBACK_PPS      3962
#define KEZ_GOBACK_PERIOD   252397

/* One motor speed entry. */
struct kez_motor_para {
	u16 wResolution;
	u16 wSpeedType;
	u16 wSpeed;          /* pps; 0: nothing registered */
	u16 wStepType;
	u16 wCurrent;        /* level 0 to 3 */
	u16 wGapRatio;       /* percent of the feed period once the sheet leaves the gap sensor */
	u16 wLeaveDistance;  /* departure to the eject acceleration, half steps */
	u16 wMotor;
	u32 dwExtra;         /* kept for the tuning commands only */
};
extern struct kez_motor_para Mt_Para[KEZ_MOTORS][KEZ_RES_SLOTS][KEZ_SPEED_TYPE_SLOTS];

/* The ramp-table registry: which array serves a resolution, speed type and table number. */
struct kez_mt_table_info {
	u16 wResolution;
	u16 wSpeedType;
	u16 wTableNum;
	u16 wCount;
	u32 *pTable;
};
extern struct kez_mt_table_info MtTable_Info[KEZ_RES_SLOTS][KEZ_SPEED_TYPE_SLOTS][KEZ_RAMP_TABLES];

/* What the last load put into the ramp memory, per table number. */
struct kez_mt_tb_info {
	u32 dwCount;
	u32 dwBegin;     /* ramp-memory index of entry 0 */
	u32 *pTable;
};
extern struct kez_mt_tb_info mt_tb_info[KEZ_RAMP_TABLES];

extern u32 MotorTable_FEED_ACC_300C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_FEED_DCC_300C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_PICK_ACC_300C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_PICK_DCC_300C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_FEED_ACC_600C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_FEED_DCC_600C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_PICK_ACC_600C[KEZ_RAMP_ENTRIES];
extern u32 MotorTable_PICK_DCC_600C[KEZ_RAMP_ENTRIES];

/* Motor tuning record of commands 144 to 146 (little-endian). */
struct kez_motor_tuning {
	u16 wResolution;     /* +0 */
	u16 wSpeedTypeCode;  /* +2: 0, 1, 2 for speed types 1, 2, 3 */
	u16 wSpeed;          /* +4 */
	u16 wStepType;       /* +6 */
	u16 wCurrent;        /* +8 */
	u16 wGapRatio;       /* +10 */
	u16 wLeaveDistance;  /* +12 */
	u16 wMotor;          /* +14 */
	u32 dwExtra;         /* +16 */
};
KEZ_STATIC_ASSERT(sizeof(struct kez_motor_tuning) == 20, motor_tuning_size);
extern struct kez_motor_tuning Motor_Tuning_Param;

/* Ramp-table head of commands 147 to 150; command 150's speeds follow it at byte 8. */
struct kez_motor_table_head {
	u16 wResolution;
	u16 wSpeedTypeCode;
	u16 wTableNum;
	u16 wCount;
};
KEZ_STATIC_ASSERT(sizeof(struct kez_motor_table_head) == 8, motor_table_head_size);
extern struct kez_motor_table_head Motor_Table_Info_Param;

/* Speed correction of command 24, parts per 100000. */
struct kez_motor_adjust {
	s32 YDrivungAccCorrectF;
	s32 YDrivungAccCorrectB;
	s16 YDrivungAccCorrect1;
	s16 YDrivungAccCorrect2;
	s16 YDrivungAccCorrect3;
	s16 YDrivungAccCorrect4;
};
KEZ_STATIC_ASSERT(sizeof(struct kez_motor_adjust) == 16, motor_adjust_size);
extern struct kez_motor_adjust mMotorAdjstInfo;

extern s32 YscalingAdj;
extern u32 uPaperJamStep;
extern u32 uSection5ScalingRatio;
extern u8 DiagnosticADFRunInTestFlag;
/* Feed state machine: its state and the flags the job start clears. */
extern u8 iFeedStateMachine;
extern u8 bSection5SpeedChanged;
extern u8 bPICK_GoBackFlag;
extern u32 iFunImageIntr;
extern u8 iMotor1StateMechine;
extern u8 iMotor2StateMechine;
extern u8 iMotor3StateMechine;

#define KEZ_FEED_READY_TO_START 60

/* ---- feed and pick state machine (kez_motorjob_common.c) */

/* States of iFeedStateMachine. */
#define FEED_FW_ACC_TO_CONSTANT           61
#define FEED_WAIT_SCAN_REACH              63
#define FEED_WAIT_SCAN_LEAVE              66
#define FEED_PAPER_EJECTING               67
#define FEED_PAUSED                       69
#define FEED_FINISHED                     70
#define FEED_STOPPED                      75
#define FEED_WAIT_TOP_LEAVE               76
#define FEED_ACC_TO_EJECT_SPEED           77
#define FEED_EJECT_CONSTANT_SPEED         78
#define FEED_REVERSE_START                101
#define FEED_REVERSE_CONSTANT             102
#define FEED_REVERSE_IDLE                 104
#define FEED_EJECT_BEFORE_REVERSE_ACC     105
#define FEED_EJECT_BEFORE_REVERSE_CONST   106
#define FEED_EJECT_BEFORE_REVERSE_FINISH  107

/* Motion results of iScanMTMoveStatus. */
#define KEZ_MOVE_DONE       0x63
#define KEZ_MOVE_NO_PICK    0x5D
#define KEZ_MOVE_JAM        0x5C
#define KEZ_MOVE_MULTI_FEED 0x56

/* Stepper events (iFunMotorIntr) and sensor events (iFunSensorIntr) of the feed. */
#define MT1_SEGMENT_DONE  0x2u
#define MT1_STOPPED       0x8u
#define MT1_STEP_MARK     0x10u
#define MT4_STEP_MARK     0x80000u
#define SEN_PAPER_ARRIVAL 0x200u
#define SEN_PAPER_LEAVE   0x400u
#define SEN_SENSOR_800    0x800u
#define SEN_TRAY_EMPTY    0x1000u
#define SEN_ULTRASONIC    0x200000u

/* The service moves of commands 10, 112, 117, 128 and 129 poll at most this long. */
#define KEZ_MOVE_BOUND_SECONDS 10

extern u32 uIgnoreLength;
extern u32 iMotorCheckPoint;
extern u8 Motor_Test_Flag;

void kez_motorjob_Proc_SF_StateMachine_Finish(void);
void kez_motorjob_LetFeedReStart(void);
void kez_motorjob_check_scancancel(void);
void kez_motorjob_Check_MultiPick(void);
void kez_motorjob_set_MPDA_ignore(void);
void kez_motorjob_SF_Paper_Leave_Gap_Sensor(void);
void kez_motorjob_ChangeFeedSpeed(u32 period);
u8 kez_motortable_IsLastPaperOut(void);
void kez_motorjob_Stop_Checking_Speed_StepNum(void);
void kez_motorjob_SF_Shading_Scan_Start(void);
void kez_motorjob_SF_Shading_Scan_Finish(void);
u32 kez_motorjob_MotorFlow_PickUpMotorDown(void);
u32 kez_motorjob_motorflow_pickup_park_home(void);
u32 kez_motorjob_free_run_move(u32 speed);

u32 kez_motorjob_ConvertSteps(u32 value, u32 unit_type, u32 job_type);
u32 kez_motorjob_Lines2FeedSteps(u32 lines, u32 resolution);
u32 kez_motortable_find_pps_index(const struct kez_mt_tb_info *tb, u32 tb_num, u32 target_pps);
void kez_motortable_register_table(u16 resolution, u16 speed_type, u16 tb_num, u32 *table);
void kez_motortable_load_ramp_memory(u16 resolution, u8 clock_mhz);
void kez_motorjob_set_motor_para(u16 motor, u16 resolution, u16 speed_type, u16 speed,
				 u16 step_type, u16 level, u16 gap_ratio, u16 leave_distance);
void kez_motorjob_get_motor_setting(struct kez_motor_tuning *rec);
int kez_motorjob_update_motor_setting(const struct kez_motor_tuning *rec);
const struct kez_mt_table_info *
kez_motorjob_get_motor_table(const struct kez_motor_table_head *head);
int kez_motorjob_update_motor_table(const struct kez_motor_table_head *head, const u32 *speeds);
void kez_motorjob_MotorJob_Set(unsigned long arg, u32 mode);
void kez_motorjob_MotorJob_Table(unsigned long arg, u32 mode);
void kez_motorjob_motor_init(void);
/* The motor reset without (image 0) or with the image events. */
void kez_motorjob_motor_reset(int image);
u32 kez_motorjob_motor_step_type_2bit(u32 step_type, u32 write);
void kez_motorjob_motor_current_gpio(u32 level, u32 motor);
/* Whether a job at this resolution and speed type has a feed speed and ramp tables. */
int kez_motorjob_speed_entry_ready(u16 resolution, u8 speed_type);
/* 0 when the profile is set, -EINVAL (nothing started) when the job has no feed speed. */
int kez_motorjob_set_motor_scan_para_sf(u16 resolution, u8 speed_type);
int kez_motorjob_MotorGo(u16 resolution, u8 speed_type);

#ifdef __cplusplus
}
#endif

#endif
