/*
 * kezbspOK, the scan-engine driver: everything its parts share.
 *
 * There is no lock in the driver. The ioctl callers, the three interrupt top halves, the scan
 * tasklet and the 50 ms timer share the plain data below; only the top halves, the timer's
 * tasklet scheduling and asic_spinLock_r briefly disable interrupts. Flags that a sleeper waits
 * on are set by the waker before the wake-up and cleared by the sleeper, and are read and
 * written with READ_ONCE / WRITE_ONCE where another context changes them.
 */
#ifndef KEZ_KEZBSP_H
#define KEZ_KEZBSP_H

#include <linux/types.h>
#include <linux/spinlock.h>
#include <linux/wait.h>
#include <linux/timer.h>
#include <linux/interrupt.h>
#include <linux/platform_device.h>

#include "common/kez_records.h"
/*
 * In the driver these names are the per-scan flag bytes; the record's bit constants of the same
 * names are withdrawn here and the bits are taken by number (kezbsp_dunmere_param.c).
 */
#undef ImagePipeline_SH_CORRECT_EN
#undef ImagePipeline_CM_EN
#undef ImagePipeline_CDL_CDLEN
#undef ImagePipeline_FILTER_ONE_EN
#undef ImagePipeline_WAVE_GAMMA_EN
#undef ImagePipeline_CM_BEFORE_GAMMA_EN
#undef ImagePipeline_CR_EN
#undef ImagePipeline_SUBLINETM_TB_EN
#undef ImagePipeline_LONG_PAGE_MODE_EN
#undef ImagePipeline_GAMMA_EN
#undef ImagePipeline_MULTI_PAGE_SHADING_MODE
#undef ImagePipeline_IMAGEMODE_EN
#undef ImagePipeline_AUTO_COLOR_DETECTION
#undef ImagePipeline_AUTO_CROPPING
#undef ImagePipeline_AUTO_BLANK_PAGE
#undef ImagePipeline_AUTO_BYPASS_SEPARATE_POINT
#undef ImagePipeline_AUTO_THRESHOLD
#undef ImagePipeline_AUTO_DESKEW
#undef ImagePipeline_AUTO_ORIENTATION
#undef ImagePipeline_AUTO_EDGE_ERASE
#undef ImagePipelineTest_STARTSTOP_WITH_LINE_MODE
#undef ImagePipelineTest_REMOVE_DUMMY_IMG_EN
#undef ImagePipelineTest_DUAL_BOTTOM_FIRST_EN
#undef ImagePipelineTest_NEW_FAKE_EDGE_EN
#undef ImagePipelineTest_NEW_FIX_STREAKLINE_EN
#undef ImagePipelineTest_DETECT_STREAKLINE_EP_EN
#undef ImagePipelineTest_SHADING_DRAM_MODE
#undef ImagePipelineTest_PIXEL_LUMP_EN
#undef ImagePipelineTest_PIXEL_SKIP_EN
#undef ImagePipelineTest_OVERLAY_DRAM_MANUALCROP
#undef ImagePipelineTest_CARRIER_SHEET_SCAN
#undef ImagePipelineTest_SEC5_SCALE_COMP_DISABLE
#undef ImagePipelineTest_TONE_CURVE_REVERSE_LOAD
#undef ImagePipelineTest_KEEP_FILL_COLOR
#undef ImagePipelineTest_MULTIPICK_CONTINUE
#undef ImagePipelineTest_MULTIPICK_STOP
#undef ImagePipelineTest_SET_BW_BLACK_IS_ZERO
#undef ImagePipelineTest_CONTINUOUS_PERFORATED
#undef ImagePipelineTest_DUMMY_IMAGE_RULE
#include "asic_reg_ctrl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==========================================================================================
 * Device, command table, file operations (kezbsp_dunmere_dev.c, kezbsp_dunmere_proc.c)
 * ========================================================================================== */
#define KEZ_SCAN_ENGINE_MAJOR 83
#define KEZ_SCAN_ENGINE_NAME  "kez_scan_engine"
#define KEZ_CMD_SLOTS 256
#define KEZ_MAX_IOREGS 5

/* A command handler: (ioctl argument, command number, ioctl argument again). */
typedef void (*kez_cmd_func)(unsigned long arg, unsigned int cmd, unsigned long arg2);

struct kez_ioreg {
	u32 start;              /* physical, inclusive */
	u32 end;                /* physical, inclusive */
	void __iomem *mapping;  /* kernel mapping */
};

extern kez_cmd_func *pCmdFunc;
extern struct kez_ioreg gioregs[KEZ_MAX_IOREGS];
extern u8 gIORegCnt;
extern const struct file_operations kez_scan_engine_fops;
extern u32 iHW_CHECK;
extern u32 iHW_SHADING_SRAM_SIZE;
extern u16 iRefMarkPosX;

int KezCmdFuncInit(void);
/* Hands a 32-bit result to the caller's buffer at arg; to an address that fails the access
 * check nothing is written and nothing is reported (the caller only sees its buffer). */
void kez_put_result(unsigned long arg, u32 value);
/* Copies a record to the caller's buffer at arg, with the same rule. */
void kez_give_record(unsigned long arg, const void *record, size_t size);
#define KEZ_CMD_COUNT 100
int kez_scan_engine_proc_create(void);
void kez_scan_engine_proc_remove(int count);
#define KEZ_PROC_FILES 20

/* ==========================================================================================
 * Bring-up, clocks and power (kezbsp_dunmere.c)
 * ========================================================================================== */
extern struct platform_device kezbsp_device;
extern struct platform_driver kezbsp_device_driver;
extern u32 iPhysAddr;
extern u8 HSysclk;
extern u8 SLEEP_FLAG;
extern u8 CommandSource;
extern u32 iPageInfoWordAddr;

/* Word address of a byte offset in the image buffer, as the engine's DMA registers take it. */
#define KEZ_DRAM_WORD(off) ((iPhysAddr + (u32)(off)) >> 2)

void kezbsp_reset_JPEG_ip(void);
void kezbsp_set_pll23_init(void);
void kezbsp_IMAGE_PIPELINE_BASE_INIT(void);
void kezbsp_soc_intc_setup(void);
void kezbsp_device_suspend_set(void);
void kezbsp_wakeup_set(void);

void kezbsp_SetPll2(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_AutoOffAndSleep(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_CmdSourceSetting(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_FwSoftReset(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_UserSpaceInitDone(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_GetKezMark(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_GetKezFpgaVersion(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetBeforeSleep(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetAfterWakeup(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetBeforeStandby(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetBeforeWakeup(unsigned long arg, unsigned int cmd, unsigned long arg2);

/* Records allocated by probe and kept for the life of the module. */
struct kez_scale_info {
	u32 dwTargetLinePixel;  /* +0 */
	u32 dwXScale;           /* +4 */
	u32 dwYScale;           /* +8 */
	u8 byUnused12[12];      /* +12 */
	u8 byDoubleWidth;       /* +24 */
	u8 byScaleOption;       /* +25 */
} __attribute__((packed));
KEZ_STATIC_ASSERT(sizeof(struct kez_scale_info) == 26, scale_info_size);

#define KEZ_BGSEGMENT_SIZE 1296
#define KEZ_SHEDGE_SIZE 8
#define KEZ_MULTIPICK_SIZE 9
#define KEZ_AUTOMODE_ENTRY_SIZE 16
#define KEZ_PAGEINFO_COPY_SIZE 128

/* Motion profile of the current feed job, filled at every job start (kez_motorjob_dunmere.c).
 * Steps are in the job's step type; indices are ramp-memory indices. */
struct ScanGoPara {
	u8 byScanJob;               /* 1 for every job but the feed-only job 255 */
	u32 dwGoBackReverseSteps;   /* backward constant steps of the pick go-back */
	u32 dwEjectStepsWithPaper;  /* eject after its acceleration, paper left in the tray */
	u32 dwLeaveToStopSteps300;  /* departure to stop at 300 dpi */
	u32 dwLeaveToStopSteps600;  /* departure to the eject acceleration (or stop) */
	u32 dwLeaveToPauseSteps;    /* departure to a pause or page-by-page stop */
	u32 dwEjectStepsNoPaper;    /* eject after its acceleration, tray empty */
	u32 dwFeedRampBegin;        /* feed acceleration: first index */
	u32 dwFeedDccRampBegin;     /* feed deceleration: index of the feed speed */
	u32 dwFeedRampEnd;          /* feed acceleration: index of the feed speed */
	u32 dwFeedDccRampEnd;       /* feed deceleration: first index */
	u32 dwEjectRampBegin;       /* feed acceleration: index of the feed speed */
	u32 dwEjectRampEnd;         /* feed acceleration: index of the eject speed */
	u32 dwGoBackRampBegin;      /* feed acceleration: first index */
	u32 dwGoBackRampEnd;        /* feed acceleration: index of the go-back speed */
	u32 dwFeedPeriod;           /* feed period, ns per step */
	u32 dwEjectPeriod;
	u32 dwGoBackPeriod;
	u32 dwFirstPickSteps;       /* pick distance of the first sheet */
	u32 dwNextPickSteps;        /* pick distance of every later sheet */
	u32 dwGoBackForwardSteps;   /* forward constant steps of the pick go-back */
	u8 byMicroStep;             /* the job's step type */
};

/* Feed record of the current job, cleared at every job start. */
struct MotorDDInfo {
	u16 wSheetsOut;             /* sheets whose trailing edge left the scan-position sensor */
	u8 byNoPickCount;           /* failed picks of the current sheet */
	u8 byFirstPickDone;         /* the first sheet reached the scan-position sensor */
	u8 byMultiFeedCount;        /* multi-feed detections of a feed-only job */
	u8 byMultiFeedList[256];    /* 0: copy of the count; k: sheet of the k-th detection */
};

extern ScanParam *m_ScanInfo;
extern struct kez_scale_info *m_ScaleInfo;
extern u8 *m_BGSegmentInfo;
extern u8 *m_SHEdgeInfo;
extern u8 *pMultiPickDetectInfo;
extern u32 *m_Shading_addr;
extern BlockImageStatus *m_KVCBlockImageStatusTop;
extern u8 *m_AutoModeImageInfoTop;
extern u8 *m_AutoModeImageInfoBottom;
extern u8 *m_PageInfoTop_V2;
extern u8 *m_PageInfoTop_V3;
extern struct ScanGoPara *pScanGoPara;
extern struct MotorDDInfo *pMotorDDInfo;

/* ==========================================================================================
 * Interrupts, scan tasklet, 50 ms timer, wait queues (kezbsp_dunmere_intr.c)
 * ========================================================================================== */
extern struct tasklet_struct ScanTasklet;
extern struct timer_list imagepipeline_timer;
extern u8 imagepipeline_do_timer_en;
extern unsigned long TimerCheckTemp;

extern wait_queue_head_t SCAN_queue;
extern wait_queue_head_t Dx_queue;
extern wait_queue_head_t TIMEOUT_queue;
extern wait_queue_head_t SHADING_queue;
extern u8 SCAN_queue_wakeup_flag;
extern u8 Dx_queue_wakeup_flag;
extern u8 TIMEOUT_queue_wakeup_flag;
extern u8 SHADING_queue_wakeup_flag;

extern u32 iFunSensorIntr;
extern u32 iFunMotorIntr;
extern u8 iMotorIntrFlag;
extern u8 AtTaskletFlag;
extern u8 Paper_In;
extern u8 Paper_Out;
extern u8 ScanTimerCheck;
extern u32 uADCValue;

/* Longest run of re-reads of a vector whose invalid-read bits stay set. */
#define KEZ_VEC_REREAD_LIMIT 1000

irqreturn_t kezbsp_SENSOR_Intr_handler(int irq, void *dev_id);
irqreturn_t kezbsp_MOTOR_Intr_handler(int irq, void *dev_id);
irqreturn_t kezbsp_IMAGE_Intr_handler(int irq, void *dev_id);
void Scan_tasklet(unsigned long data);
void kezbsp_schedule_scan_tasklet(void);
void kezbsp_DoMotorIntrCheck(void);
void kezbsp_imagepipeline_do_timer(unsigned long data);
void kezbsp_RedoScanTasklet_check(void);
void kezbsp_WaitTimeRoutine(u32 ticks);
void kezbsp_WaitTimeRoutineForPick(u32 ticks);
void kezbsp_wake(wait_queue_head_t *q, u8 *flag);
void kezbsp_EnableInt(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_DisableInt(unsigned long arg, unsigned int cmd, unsigned long arg2);

/* ==========================================================================================
 * Scan parameter intake and pipeline programming order (kezbsp_dunmere_param.c)
 * ========================================================================================== */

/* Fields taken from the ScanParam record. */
extern u8 ScanMode;
extern u8 ScanType;
extern u16 ScanXResolution;
extern u16 ScanYResolution;
extern u16 ScanXOffsetPixelNumber;
extern u16 ScanYOffsetLineNumber;
extern u32 ScanImagePipeLinePixel;
extern u32 ScanLineNumber_Target;
extern u32 ScanLineNumber;
extern u16 ImagePipeline_XS_RATIO;
extern u8 ImagePipeline_X_SCALE_A_RATIO;
extern u8 ImagePipeline_Y_SCALE_A_RATIO;
extern u16 ScannerProcessImage;
extern u8 ImagePipeline_GRAY_FROM_BUF1;
extern u8 ImagePipeline_HALFTONE_THRESHOLD;
extern u8 ImagePipeline_RANDOM_GEN_NUMBER;
extern u8 ImagePipeline_HALFTONE_DITHER_MODE;
extern u8 ImagePipeline_SELECT_MODE;
extern u8 ImagePipeline_FILTER_SHARP_SMOOTH;
extern u8 ImagePipeline_CT_MODE;
extern u8 ImagePipeline_CB_MODE;
extern u8 ImagePipeline_YS_YUVMODE;
extern u8 byBlankPageSensitivity;
extern u8 byColorDetectSensitivity;
extern u8 byAutoColorDetectionMode;
extern u32 idwReserved0;

/* Feature and test flags of the scan, one byte each (0 or 1). */
extern u8 ImagePipeline_SH_CORRECT_EN;
extern u8 ImagePipeline_CM_EN;
extern u8 ImagePipeline_CDL_CDLEN;
extern u8 ImagePipeline_FILTER_ONE_EN;
extern u8 ImagePipeline_WAVE_GAMMA_EN;
extern u8 ImagePipeline_CM_BEFORE_GAMMA_EN;
extern u8 ImagePipeline_CR_EN;
extern u8 ImagePipeline_SUBLINETM_TB_EN;
extern u8 ImagePipeline_LONG_PAGE_MODE_EN;
extern u8 ImagePipeline_GAMMA_EN;
extern u8 ImagePipeline_MULTI_PAGE_SHADING_MODE;
extern u8 ImagePipeline_IMAGEMODE_EN;
extern u8 ImagePipeline_AUTO_COLOR_DETECTION;
extern u8 ImagePipeline_AUTO_CROPPING;
extern u8 ImagePipeline_AUTO_BLANK_PAGE;
extern u8 ImagePipeline_AUTO_BYPASS_SEPARATE_POINT;
extern u8 ImagePipeline_AUTO_THRESHOLD;
extern u8 ImagePipeline_AUTO_DESKEW;
extern u8 ImagePipeline_AUTO_ORIENTATION;
extern u8 ImagePipeline_AUTO_EDGE_ERASE;
extern u8 ImagePipelineTest_STARTSTOP_WITH_LINE_MODE;
extern u8 ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
extern u8 ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
extern u8 ImagePipelineTest_NEW_FAKE_EDGE_EN;
extern u8 ImagePipelineTest_NEW_FIX_STREAKLINE_EN;
extern u8 ImagePipelineTest_DETECT_STREAKLINE_EP_EN;
extern u8 ImagePipelineTest_SHADING_DRAM_MODE;
extern u8 ImagePipelineTest_PIXEL_LUMP_EN;
extern u8 ImagePipelineTest_PIXEL_SKIP_EN;
extern u8 ImagePipelineTest_OVERLAY_DRAM_MANUALCROP;
extern u8 ImagePipelineTest_CARRIER_SHEET_SCAN;
extern u8 ImagePipelineTest_SEC5_SCALE_COMP_DISABLE;

/* Values derived by the intake. */
extern u8 ImagePipeline_YS_ROTATEMODE;
extern u8 ImagePipeline_YS_ROTATEMODE_B;
extern u8 isRunAOFlow;
extern u8 JPEG_QTABLE_VALUE;
extern u8 ImagePipeline_MPS_MODE;
extern u8 ImagePipeline_CHANNEL_DROP_OUT_MODE;
extern u8 ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP;
extern u8 dataTypefromBuf1;
extern u8 ImagePipeline_BUF2_ONE_CH;
extern u8 ImagePipeline_BUF2_RGB_CH;
extern u8 ImagePipeline_BUFFER4_WHOLE_PAGE;
extern u8 iIsWithPAProcess;
extern u16 iCarrierSheet_YOffset;
extern u8 paperHeightType;
extern u8 ScanInChannelNum;
extern u8 ScanOutDataBitsNum;
extern u8 ScanOutChannelNum;
extern u8 iFetchLineNum;
extern u8 uDRFirstPageFlag;
extern u8 gPageIndexUpdateFlag;
extern u8 APC_counter;
extern u8 APC_RUNNING;
extern u8 APC_Start_Flag;
extern u8 APC_Done_Flag;
extern u8 APC_SIDE; /* side of the running auto page calibration */
extern u8 bIsPAWrapperInitDone;
extern u8 bOverlayDDRDelayOneBank;
extern u32 uOverlayDDRDelayOneIdx;
extern u32 iBuf2FirstPageLineNum;
extern u32 iBuf2LastPageLineNum;
extern u32 iBuf3LineNum;
extern u32 iBuf4LineNum;
extern u32 iBuf2HighWaterVal;
extern u32 iBuf2LowWaterVal;
extern u32 iBuf5HighWaterVal;
extern u32 iBuf5LowWaterVal;
extern u32 iMotorJamLineVal;
extern u32 iFirstCropINTRTriggerPos;
extern u8 bEnBuf2FullCtl;
extern u8 bEnBuf5FullCtl;
extern u8 bEnBuf5FullCtl_Jam;
extern u8 gu8PageEndConunt;
extern u8 bImageTransDone;
extern u8 bEnScanPageByPageMode;
extern u8 gbReachScanNumberOfPage;
extern u8 ScanImageSorterChannelNum;
extern u32 RGBOffset;
extern u32 EOOffset;
extern u32 S2S3Offset;
extern u32 S3S1Offset;
extern u32 iSOOffsetAll;
extern u32 iFPBurstPerLine;
extern u32 iAfeDummyPixelTop;
extern u32 iSODataLength;
extern u32 iImgBuffer1LineNumber;
extern u32 dwUSBBankScaleNum;
extern u32 iSOChannelSize;
extern unsigned long ParameterSetting_start;
/* KVCE_PARAM_ERR when the last record could not be honoured (nothing was programmed), else 0. */
extern u32 uScanParamRefusal;

/* Areas of the shared image buffer, byte offsets from image_buf. */
#define KEZ_PAGEINFO_AREA        0x25C00u
/* Error-diffusion work area of the halftone stage; the engine takes its address >> 18. */
#define KEZ_ED_WORK_AREA         0x6B6000u
#define KEZ_PAGEINFO_ENTRIES     1024
#define KEZ_PAGEINFO_ENTRY_SIZE  128
#define KEZ_PAGEINFO_CLEARED     84
#define KEZ_BANKINFO_AREA        0x10000u
#define KEZ_BANKAUTO_AREA_TOP    0x1E800u
#define KEZ_BANKAUTO_AREA_BOTTOM 0x22400u
#define KEZ_PAGE_SLOTS           100
#define KEZ_SIDE_QUEUE_LEN       40
#define KEZ_PAINFO_ENTRY_SIZE    9
extern u32 PageInfoStartAddrTop;
extern u32 BankInfoStartAddrTop;
extern u32 BankAutoInfoStartAddrTop;
extern u32 BankAutoInfoStartAddrBottom;

/* Bank geometry of the block hand-off. */
extern u8 iImgBk4n128kByteInBank;
extern u32 iImgBk4OneBankByteNum;
extern u32 iImgBk4BankIndexNum;

/* Background section boundaries of the side that background detection programmed last
 * (kez_imagepipe_dunmere_page.c); the crop record carries them. */
#define KEZ_BG_BOUNDARIES 12
extern u16 uBGSectRange[KEZ_BG_BOUNDARIES];
void kez_imagepipe_calBGSectionRange(u16 left, u16 right, u8 side);

/* Per-page results of the automatic page functions. */
extern u8 iTopDetectColorMode[KEZ_PAGE_SLOTS];
extern u8 iBtmDetectColorMode[KEZ_PAGE_SLOTS];
extern u8 iTopOriRoataionMode[KEZ_PAGE_SLOTS];
extern u8 iBtmOriRoataionMode[KEZ_PAGE_SLOTS];
extern u8 iTopAutoXResultInfo[KEZ_PAGE_SLOTS];
extern u8 iBtmAutoXResultInfo[KEZ_PAGE_SLOTS];
extern u8 iMFDCheckResultInfo[KEZ_PAGE_SLOTS];
extern u8 iTopPAInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_PAINFO_ENTRY_SIZE];
/* Data-rearrange command word of each page, per side (kez_scanflow_dunmere.c). */
extern u32 iTopAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];
extern u32 iBtmAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];
extern u8 iBtmPAInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_PAINFO_ENTRY_SIZE];

/* Small records of commands 34, 5 and 17. */
extern u32 XscaleB_LinePixel;
extern u32 YscaleB_Line;
extern u32 ScanImagePipeLinePixel_Target;
extern u16 iTop_YOffset, iTop_XOffset, iBtm_YOffset, iBtm_XOffset, iTop_TailOffset,
	   iBtm_TailOffset;
extern u8 findEdgeModeDisableSectionScaling;
extern u16 iBtm_RPixelTarget, iBtm_GPixelTarget, iBtm_BPixelTarget;
extern u16 iTop_RPixelTarget, iTop_GPixelTarget, iTop_BPixelTarget;

/* Auto-colour / bypass data collection. */
#define KEZ_ACD_BP_RECORD_SIZE 40
extern u8 *m_ACD_BP_DATA_Ptr;
extern u8 m_ACD_BP_Page_Num;
extern u8 m_ACD_BP_write_idx;
/* Guards the collection's buffer and indices: the timer writes records into it while commands
 * 247 and 248 replace and free it. */
extern spinlock_t kez_acd_bp_lock;

/*
 * Per-scan state of every driver part, reset to 0 by each command 33 (First_page then becomes
 * 1). One list, so that declaring a new per-scan variable here also resets it.
 */
#define KEZ_PER_SCAN_STATE(X) \
	X(u8, gPLLeaveFlag) X(u32, InTimerPage1024IndexUseOne) X(u8, InTimerPage1024FlagOne) \
	X(u32, iImgBk4TotalBankIndexNumOne) X(u32, iPageIndexNumberOne) \
	X(u32, SkipPageCountNumberOne) X(u32, iPageIndexNumberInMotorCount) \
	X(u32, iImgBk4PageOfLastBankIndexNumOne) X(u32, iWriteBankInfoCountOne) \
	X(u32, iBankWriteIndexOne) X(u32, iReadBankInfoCountOne) X(u32, iBankReadIndexOne) \
	X(u32, iBlockCaseIndex) X(u8, iDataACQFinish) X(u8, iFunCheckNoPickFlag) \
	X(u8, bMotorjobRePickStart) \
	X(u32, iBuf1BaseAddr) X(u32, iBuf1EndAddr) X(u32, iBuf1Size) \
	X(u32, iBuf2BaseAddr) X(u32, iBuf2EndAddr) X(u32, iBuf2Size) \
	X(u32, iBuf3BaseAddr) X(u32, iBuf3EndAddr) X(u32, iBuf3Size) \
	X(u32, iBuf4BaseAddr) X(u32, iBuf4EndAddr) X(u32, iBuf4Size) \
	X(u32, iBuf5BaseAddr) X(u32, iBuf5EndAddr) X(u32, iBuf5Size) \
	X(u32, iBuf6BaseAddr) X(u32, iBuf6EndAddr) X(u32, iBuf6Size) \
	X(u32, iBuf1BaseAddrBottom) X(u32, iBuf1EndAddrBottom) X(u32, iBuf1SizeBottom) \
	X(u32, iBuf2BaseAddrBottom) X(u32, iBuf2EndAddrBottom) X(u32, iBuf2SizeBottom) \
	X(u8, HostUseBuffer7) \
	X(u8, iTopCropResult_queue_rd_ptr) X(u8, iTopCropResult_queue_wr_ptr) \
	X(u8, iBtmCropResult_queue_rd_ptr) X(u8, iBtmCropResult_queue_wr_ptr) \
	X(u8, iTopLineNo_queue_read_ptr) X(u8, iTopLineNo_queue_write_ptr) \
	X(u8, iBtmLineNo_queue_read_ptr) X(u8, iBtmLineNo_queue_write_ptr) \
	X(u8, iTopCropInfo_queue_read_ptr) X(u8, iTopCropInfo_queue_write_ptr) \
	X(u8, iBtmCropInfo_queue_read_ptr) X(u8, iBtmCropInfo_queue_write_ptr) \
	X(u8, iTopOrientation_queue_read_ptr) X(u8, iTopOrientation_queue_write_ptr) \
	X(u8, iBtmOrientation_queue_read_ptr) X(u8, iBtmOrientation_queue_write_ptr) \
	X(u8, iTopPAInfo_queue_read_ptr) X(u8, iTopPAInfo_queue_write_ptr) \
	X(u8, iBtmPAInfo_queue_read_ptr) X(u8, iBtmPAInfo_queue_write_ptr) \
	X(u8, iStrbBDInfo_queue_wr_ptr) X(u8, iStrbBDInfo_queue_rd_ptr) \
	X(u16, uSetStrbACPageNum) X(u16, uSetStrbBDPageNum) \
	X(u8, iTopAutoXResultAutoCropWtCount) X(u8, iTopAutoXResultPageAnaWtCount) \
	X(u8, iTopAutoModeReadCount) X(u8, iTopPAFixPatternWtCount) \
	X(u8, iBtmAutoXResultAutoCropWtCount) X(u8, iBtmAutoXResultPageAnaWtCount) \
	X(u8, iBtmAutoModeReadCount) X(u8, iBtmPAFixPatternWtCount) \
	X(u8, iCheckHWSSpaJobDoneFlag) X(u8, iCheckTopAutoModeCropDoneFlag) \
	X(u8, iCheckBotAutoModeCropDoneFlag) X(u8, iCheckTopAutoModePageEnableFlag) \
	X(u8, iCheckBotAutoModePageEnableFlag) X(u8, iCheckAutoCropFlag) \
	X(u8, iCheckCropPageDone_top) X(u8, iCheckCropPageDone_btm) \
	X(u8, iCheckAutoOrientationPageDoneFlag) X(u8, iCheckPageAnalyzeDoneFlag) \
	X(u8, iCropCalStart_TOP) X(u8, iCropCalStart_BOTTOM) X(u8, iCropCalFinish_TOP) \
	X(u8, iCropCalFinish_BOTTOM) X(u8, iOCRCalStart_TOP) X(u8, iOCRCalStart_BOTTOM) \
	X(u8, iOCRCalFinish_TOP) X(u8, iOCRCalFinish_BOTTOM) X(u8, iCheckThFinishFlag) \
	X(u8, iOCR_RESULT_TOP) X(u8, iOCR_RESULT_BOTTOM) X(u8, iRedoScanTaskletFlag) \
	X(u8, mPganTopNum) X(u8, mPganBtmNum) X(u8, mPganTopSkipNum) X(u8, mPganBtmSkipNum) \
	X(u8, iTimer2Flag) X(u32, iTimer2Count) X(u8, First_page) X(u8, iLowWaterFlag) \
	X(u8, iTopWaterFlag) X(u8, iBottomWaterFlag) X(u8, iTopWaterFlag1) \
	X(u8, iBottomWaterFlag1) X(u8, iTopWaterFlag2) X(u8, iBottomWaterFlag2) \
	X(u8, iBefore_prescan_sensor_status) X(u8, iNow_prescan_sensor_status) \
	X(u8, iRestartMoveflag) X(u8, iMotorStopflag) X(u8, iJobPauseFlag) \
	X(u32, TimerCounterIncreaseXms) X(u32, TimerCounterIncreaseXmsForPick) \
	X(u32, TimerCounterComplete) X(u32, TimerCounterCompleteForPick) \
	X(u8, iScanInputDataStatus) X(u8, iScanMTMoveStatus) X(u8, iUsbAbortScanFlag) \
	X(u32, RegCurP) X(u8, iUsbAbortScanFlagTemp) X(u32, RingValueForCurP) \
	X(u8, iUsbUnPlugScanFlag) X(u32, RealCurP) X(u8, iUsbPauseScanFlag) \
	X(u8, iErrorAbortScanFlag) X(u8, iErrorAbortScanDataReadFinishFlag) \
	X(u8, TimeoutQueneEnable) X(u32, TimeoutQueneCount) X(u8, gMotor_Feeding_Cancel_Flag) \
	X(u8, gADF_Adj_Speed_300_Flag) X(u32, iTimerPageIndexReadErrorCount) \
	X(u32, iTimerErrorCount) X(u8, SENSOR_INTR_FLAG) X(u8, MOTOR_INTR_FLAG) \
	X(u8, IMAGE_INTR_FLAG) X(u32, PreCurp) X(u32, uOverDRAMBuffer2Uint) \
	X(u32, uOverDRAMTopBuffer2WP) X(u32, uOverDRAMBtmBuffer2WP) X(u32, uOverDRAMTopCurUnit) \
	X(u32, uOverDRAMBtmCurUnit) X(u32, uOverDRAMTargetUnit) X(u8, bOverDRAMTopSkipStrbBD) \
	X(u8, bOverDRAMBtmSkipStrbBD) X(u32, iBuf2WriteDoneNumber) X(u8, iMFDCheckResultWtCount) \
	X(u8, gbMFDStopAtNextPage) X(u8, iCheckTimeOutFlag) X(u32, PageIndexTOP) \
	X(u32, PageIndexBOTTOM) X(u8, iStartCoutMediaOffFlag) X(u8, iBlankPageInfo_queue_rd_ptr) \
	X(u8, iBlankPageInfo_queue_wr_ptr) X(u8, iCheckHWSGreyJobDoneFlag) \
	X(u8, iCheckHWSFlatJobDoneFlag) X(u8, iCheckHWSGNX1JobDoneFlag) \
	X(s32, XSProgress_top_cnt) X(s32, XSProgress_bottom_cnt) X(u8, bPASendPending)

#define KEZ_DECLARE_EXTERN(type, name) extern type name;
KEZ_PER_SCAN_STATE(KEZ_DECLARE_EXTERN)
/* The engine's page index (image-pipeline +0x574 bits 20-29) as the scan check read it last. */
extern u16 InTimerPageIndexUseOne;
extern u8 first_crop_intr_flag[2];

void kezbsp_ParameterSetting(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_ScaleCmdSetting(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_ImagePipeSetting(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetEdgeInfo(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetBGSegmentInfo(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetCalValue(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_SetSHEdgeInfo(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_set_multipick_info(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_ACDBPSetCollectPageNum(unsigned long arg, unsigned int cmd, unsigned long arg2);
void kezbsp_ACDBPGetCollectData(unsigned long arg, unsigned int cmd, unsigned long arg2);

/* ==========================================================================================
 * Other parts' state that the parts above read or write
 * ========================================================================================== */
/* Image buffer plan (buffer 7 survives an intake). */
extern u32 iBuf7BaseAddr, iBuf7EndAddr, iBuf7Size;
/* Shading tables and the shading engine (kez_imagepipe_dunmere_shading.c). The fixed areas
 * are byte offsets in the image buffer; the engine takes KEZ_DRAM_WORD of them. */
#define KEZ_SH_TBL_AREA      0x46000u   /* the tables that m_ShadingInfo describes */
#define KEZ_SH_WHBK_TBL_AREA 0x136000u  /* saved white-minus-black tables */
#define KEZ_SH_GYBK_TBL_AREA 0x166000u  /* saved grey-minus-black tables */
#define KEZ_SH_TOP_GNX2      0x196000u  /* top table kept in DRAM */
#define KEZ_SH_BTN_GNX2      0x1C6000u
#define KEZ_SH_REF_AREA      0x1F6000u  /* default of reference area 0; area k at + k areas */
#define KEZ_SH_AREA_SIZE     0x10000u
#define KEZ_SH_TOP_WH_FB     0x266000u
#define KEZ_SH_TOP_WHBK      0x276000u
#define KEZ_SH_TOP_GYBK      0x286000u
#define KEZ_SH_BTN_WHBK      0x296000u
#define KEZ_SH_BTN_GYBK      0x2A6000u
#define KEZ_SH_TOP_WWR       0x2B6000u
#define KEZ_SH_TOP_SPA       0x2D6000u
#define KEZ_SH_BTN_SPA       0x456000u
#define KEZ_SH_TOP_GGR       0x5D6000u
#define KEZ_SH_BTN_GGR       0x5E6000u
#define KEZ_SH_TOP_FLAT      0x5F6000u
#define KEZ_SH_BTN_FLAT      0x606000u
#define KEZ_SH_TOP_GNX       0x616000u  /* second tables of multi-page shading */
#define KEZ_SH_BTN_GNX       0x636000u
#define KEZ_SH_INV_AREA      0x656000u  /* reciprocal table */
#define KEZ_SH_INV_ENTRIES   32768
/* Words of the reference-area table m_Shading_addr (byte offsets, moved off 4-MiB edges). */
enum {
	KEZ_SHA_TOP_BK, KEZ_SHA_TOP_GY, KEZ_SHA_TOP_WH, KEZ_SHA_BTN_BK, KEZ_SHA_BTN_GY,
	KEZ_SHA_BTN_WH, KEZ_SHA_AREAS
};
/* One shading-table descriptor: side 0 top / 1 bottom, dpi, input data type (3 or 2), freq;
 * addr is the table's byte offset in the image buffer, size its bytes. */
#define SHADING_INFO_NUM 16
struct kez_shading_info {
	u8 side;
	u16 resolution;
	u8 color;
	u8 freq;
	u32 addr;
	u32 size;
} __attribute__((packed));
extern struct kez_shading_info m_ShadingInfo[SHADING_INFO_NUM];
extern u32 shading_table_size;   /* bytes of the descriptors added since index 0 */
/* The current scan's tables (CPU pointers into the image buffer) and their lengths in words. */
extern u8 *shading_addr;
extern u8 *shading_addr_bottom;
extern u32 shading_dw_len;
extern u32 shading_dw_len_bottom;
extern u32 aGGR_Check_Top;
extern u32 aGGR_Check_Btm;
extern u32 p_aGGR_TOP[3];        /* last automatic grey reference R, G, B */
extern u32 p_aGGR_BOTTOM[3];
extern u16 ShadingTableCheckERROR;
/* Descriptor index (0 restarts the list at KEZ_SH_TBL_AREA; 16 and above are refused). */
void kezbsp_add_sh_tbl(u32 index, u8 side, u16 resolution, u8 color, u32 size);
/* Exported: the matching descriptor's offset and size; nothing is written without a match. */
void kezbsp_get_sh_tbl(u8 side, u16 resolution, u8 color, u8 freq, u32 *addr, u32 *size);
/* Copies one side's table SRAM to shading_addr / shading_addr_bottom (0 top, else bottom). */
void kez_imagepipe_copy_shading_table(u8 side);
/* Shading jobs (kez_imagepipe_dunmere_hwshading.c): the shading engine's pixels per line, set
 * by the shading step of command 38; line gains per head and channel (0x8000 = 1.0); the two
 * tables that multi-page shading alternates between, per head (CPU addresses); set to 1 by the
 * table calibration (mode 216) on the flatbed at 600 or 1200 dpi. */
extern u32 SEPixelNumber;
extern u32 iTop_RPixelLineGain, iTop_GPixelLineGain, iTop_BPixelLineGain;
extern u32 iBtm_RPixelLineGain, iBtm_GPixelLineGain, iBtm_BPixelLineGain;
extern u8 *this_TBL_ADD_TOP, *next_TBL_ADD_TOP, *this_TBL_ADD_BOTTOM, *next_TBL_ADD_BOTTOM;
extern u32 gFBMotorFeedingSpeedMode;
/* Paper-present sensor and ultrasonic sensing. */
extern u32 PPSenPWMValue;
extern u8 gUntraSonicEnable;
extern u8 UltraIntrReEN;
extern u8 iMPDA_Finish;
extern u8 iMULTIFEEDFLAG;
/* Filter rings of the two ultrasonic channels (a slot of ADC_INVALID is empty), the detect
 * state and the calibration curves (kezbsp_dunmere_sensor.c). A curve is a fixed array with a
 * present flag: handing it out or starting a mode never takes memory from the top half. */
#define ADC_INVALID    1024
#define ADCARRAYSIZE   240
#define KEZ_SONIC_RING 6
struct kez_adc_curve {
	u16 entry[ADCARRAYSIZE];
	u8 present;
};
extern u32 sonicArr1[KEZ_SONIC_RING];
extern u32 sonicArr2[KEZ_SONIC_RING];
extern u8 sonicArr1Idx, sonicArr2Idx;
extern u8 uUntraSonicDetectMode;
extern u16 DOUBLEPICK_TH, PAPERDETECT_TH;
extern u8 dpickCount, noPaperCount, uADCDelay, bADCBatterySwitch;
extern u32 sonicBaseValue, sonicCurrentValue;
extern u16 uADCIndex, uADCUPIndex;
extern struct kez_adc_curve uADCArrayMP, uADCArrayPG, uADCArrayUP, uADCArrayPP;
extern u32 ppPWMArr[KEZ_SONIC_RING];
/* The filtered channel value of the sample in uADCValue (ADC_INVALID until six are in). */
u32 kezbsp_read_ultrasonic_ad1_value(void);
u32 kezbsp_read_ultrasonic_ad2_value(void);
/* The paper-present sensor's ADC on or off, one trimmed reading of it, its emitter PWM. */
void kezbsp_AD1_enable(u32 on);
u32 kezbsp_Get_AD1_value(void);
void kezbsp_SetPPSenPWM(u32 threshold);
/* Motor and feed flow. */
extern u8 gbMovingFactoryShading;
extern u8 DiagnosticTQSLTestFlag;
extern u8 lastSide;
/* Pipeline front end and halftone stage. */
extern u8 ImagePipeline_SCAN_ORDER;
extern u8 PAlastSide, OCRlastSide, DRlastSide;
extern u32 iFPLinePerChannel;
extern u32 ED_ShiftBit;
extern u32 ED_Multiple;

/* Whether v is one of the listed values: KEZ_IN(ScanMode, 4, 7, 12). */
static inline int kez_in_set(u32 v, const u16 *set, size_t n)
{
	size_t i;

	for (i = 0; i < n; i++)
		if (v == set[i])
			return 1;
	return 0;
}
#define KEZ_IN(v, ...) ({ \
	static const u16 __kez_set[] = { __VA_ARGS__ }; \
	kez_in_set((v), __kez_set, sizeof(__kez_set) / sizeof(__kez_set[0])); \
})
#define JOB_IS(...) KEZ_IN(ScannerProcessImage, __VA_ARGS__)
#define MODE_IS(...) KEZ_IN(ScanMode, __VA_ARGS__)

/*
 * Host build only (KEZ_HOST_TRACE): a record of the calls into routines of the image path and
 * the engine flow that other parts fill in, in call order; the oldest entries are kept when it
 * is full. In the module the routines that are not filled in yet do nothing.
 */
#ifdef KEZ_HOST_TRACE
#define KEZ_CALL_TRACE_LEN 64
extern const char *kez_call_trace[KEZ_CALL_TRACE_LEN];
extern u32 kez_call_trace_count;
void kez_trace_call(const char *name);
void kez_trace_reset(void);
#define KEZ_TRACE_CALL() kez_trace_call(__func__)
#else
#define KEZ_TRACE_CALL() do { } while (0)
#endif

#ifdef __cplusplus
}
#endif

#include "kez_stages.h"
#include "kez_motorjob.h"
#include "kez_scanflow.h"
#include "kez_crop.h"

#endif
