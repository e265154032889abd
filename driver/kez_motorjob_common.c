/*
 * Motor and feed flow: the feed state machine run by the scan tasklet, the timer's pick checks
 * and the service moves (the motor parameters and their tuning are in kez_motorjob_dunmere.c).
 * Filled in part by part; until then each routine records its call. The commands that do
 * nothing on this machine are complete as they stand.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

u8 gbMovingFactoryShading;
u8 DiagnosticTQSLTestFlag;

KEZ_STAGE_PENDING(kez_motorjob_MotorFlow_SF)
KEZ_STAGE_PENDING(kez_motorjob_SF_Shading_Scan_MotorFlow)
KEZ_STAGE_PENDING(kez_motorjob_Check_NoPick)
KEZ_STAGE_PENDING(kez_motorjob_Check_FB_GoBack)
KEZ_STAGE_PENDING(kez_motorjob_Check_PICK_GoBack)

KEZ_CMD_PENDING(kez_motorjob_pickup_park_home)
KEZ_CMD_PENDING(kez_motorjob_PickUpMotorDown)
KEZ_CMD_PENDING(kez_motorjob_get_page_count)
KEZ_CMD_PENDING(kez_motorjob_PickupMotorGohome)
KEZ_CMD_PENDING(kez_motorjob_motor_free_run)
KEZ_CMD_PENDING(kez_motorjob_ThreeSideCalibrationIn)
KEZ_CMD_PENDING(kez_motorjob_ThreeSideCalibrationOut)
KEZ_CMD_PENDING(kez_motorjob_DiagADFRunInTestStart)
KEZ_CMD_PENDING(kez_motorjob_DiagADFRunInTestEnd)
KEZ_CMD_PENDING(kez_motorjob_DiagTQSLTestStartSLL)
KEZ_CMD_PENDING(kez_motorjob_DiagTQSLTestEndSLL)
KEZ_CMD_PENDING(kez_motorjob_DiagFeedingCancel)
KEZ_CMD_PENDING(kez_motorjob_DiagPageCountRead)

/* Flatbed and diagnostic moves that this feeder-only engine does not make. */
void kez_motorjob_fb_park_home(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_fb_leave_home(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FeedMotorEjectPaper(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_RunIn(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_MT_FW_MOVE(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_MT_BW_MOVE(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_DiagFbRunInIVTestStart(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_DiagFbRunInIVTestEnd(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
