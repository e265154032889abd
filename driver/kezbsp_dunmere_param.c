/*
 * Scan parameter intake (command 33) into the driver's per-scan state, the pipeline programming
 * order (command 38), and the small records that single stages read.
 */
#include <linux/kernel.h>
#include <linux/jiffies.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/uaccess.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* ==========================================================================================
 * Per-scan state
 * ========================================================================================== */
u8 ScanMode;
u8 ScanType;
u16 ScanXResolution;
u16 ScanYResolution;
u16 ScanXOffsetPixelNumber;
u16 ScanYOffsetLineNumber;
u32 ScanImagePipeLinePixel;
u32 ScanLineNumber_Target;
u32 ScanLineNumber;
u16 ImagePipeline_XS_RATIO;
u8 ImagePipeline_X_SCALE_A_RATIO;
u8 ImagePipeline_Y_SCALE_A_RATIO;
/* The job number. Most choices of fetch size, channels, buffers and banks below hang on it. */
u16 ScannerProcessImage;
u8 ImagePipeline_GRAY_FROM_BUF1;
u8 ImagePipeline_HALFTONE_THRESHOLD;
u8 ImagePipeline_RANDOM_GEN_NUMBER;
u8 ImagePipeline_HALFTONE_DITHER_MODE;
u8 ImagePipeline_SELECT_MODE;
u8 ImagePipeline_FILTER_SHARP_SMOOTH;
u8 ImagePipeline_CT_MODE;
u8 ImagePipeline_CB_MODE;
u8 ImagePipeline_YS_YUVMODE;
u8 byBlankPageSensitivity;
u8 byColorDetectSensitivity;
u8 byAutoColorDetectionMode;
u32 idwReserved0;

u8 ImagePipeline_SH_CORRECT_EN, ImagePipeline_CM_EN, ImagePipeline_CDL_CDLEN,
   ImagePipeline_FILTER_ONE_EN, ImagePipeline_WAVE_GAMMA_EN, ImagePipeline_CM_BEFORE_GAMMA_EN,
   ImagePipeline_CR_EN, ImagePipeline_SUBLINETM_TB_EN, ImagePipeline_LONG_PAGE_MODE_EN,
   ImagePipeline_GAMMA_EN, ImagePipeline_MULTI_PAGE_SHADING_MODE, ImagePipeline_IMAGEMODE_EN,
   ImagePipeline_AUTO_COLOR_DETECTION, ImagePipeline_AUTO_CROPPING, ImagePipeline_AUTO_BLANK_PAGE,
   ImagePipeline_AUTO_BYPASS_SEPARATE_POINT, ImagePipeline_AUTO_THRESHOLD,
   ImagePipeline_AUTO_DESKEW, ImagePipeline_AUTO_ORIENTATION, ImagePipeline_AUTO_EDGE_ERASE;
u8 ImagePipelineTest_STARTSTOP_WITH_LINE_MODE, ImagePipelineTest_REMOVE_DUMMY_IMG_EN,
   ImagePipelineTest_DUAL_BOTTOM_FIRST_EN, ImagePipelineTest_NEW_FAKE_EDGE_EN,
   ImagePipelineTest_NEW_FIX_STREAKLINE_EN, ImagePipelineTest_DETECT_STREAKLINE_EP_EN,
   ImagePipelineTest_SHADING_DRAM_MODE, ImagePipelineTest_PIXEL_LUMP_EN,
   ImagePipelineTest_PIXEL_SKIP_EN, ImagePipelineTest_OVERLAY_DRAM_MANUALCROP,
   ImagePipelineTest_CARRIER_SHEET_SCAN, ImagePipelineTest_SEC5_SCALE_COMP_DISABLE;

u8 ImagePipeline_YS_ROTATEMODE;
u8 ImagePipeline_YS_ROTATEMODE_B;
u8 isRunAOFlow;
u8 JPEG_QTABLE_VALUE;
u8 ImagePipeline_MPS_MODE;
u8 ImagePipeline_CHANNEL_DROP_OUT_MODE;
u8 ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP;
u8 dataTypefromBuf1;
u8 ImagePipeline_BUF2_ONE_CH;
u8 ImagePipeline_BUF2_RGB_CH;
u8 ImagePipeline_BUFFER4_WHOLE_PAGE;
u8 iIsWithPAProcess;
u16 iCarrierSheet_YOffset;
u8 paperHeightType;
u8 ScanInChannelNum = 3;
u8 ScanOutDataBitsNum;
u8 ScanOutChannelNum;
u8 iFetchLineNum;
u8 uDRFirstPageFlag;
u8 gPageIndexUpdateFlag;
u8 APC_counter;
u8 APC_RUNNING;
u8 APC_Start_Flag;
u8 APC_Done_Flag;
u8 APC_SIDE;
u8 bIsPAWrapperInitDone;
u8 bOverlayDDRDelayOneBank;
u32 uOverlayDDRDelayOneIdx;
u32 iBuf2FirstPageLineNum;
u32 iBuf2LastPageLineNum;
u32 iBuf3LineNum;
u32 iBuf4LineNum;
u32 iBuf2HighWaterVal;
u32 iBuf2LowWaterVal;
u32 iBuf5HighWaterVal;
u32 iBuf5LowWaterVal;
u32 iMotorJamLineVal;
u32 iFirstCropINTRTriggerPos;
u8 bEnBuf2FullCtl;
u8 bEnBuf5FullCtl;
u8 bEnBuf5FullCtl_Jam;
u8 gu8PageEndConunt;
u8 bImageTransDone;
u8 bEnScanPageByPageMode;
u8 gbReachScanNumberOfPage;
u8 ScanImageSorterChannelNum;
u32 RGBOffset;
u32 EOOffset;
u32 S2S3Offset;
u32 S3S1Offset;
u32 iSOOffsetAll;
u32 iFPBurstPerLine;
u32 iAfeDummyPixelTop;
u32 iSODataLength;
u32 iImgBuffer1LineNumber;
u32 dwUSBBankScaleNum;
u32 iSOChannelSize;
unsigned long ParameterSetting_start;
/* Verdict on the last parameter record: 0 when accepted, otherwise an error code.
   kezbsp_ImagePipeSetting does nothing while it is set, and a pipeline stage can set it to stop
   the stages after it. */
u32 uScanParamRefusal;

u32 PageInfoStartAddrTop;
u32 BankInfoStartAddrTop;
u32 BankAutoInfoStartAddrTop;
u32 BankAutoInfoStartAddrBottom;
u8 iImgBk4n128kByteInBank;
u32 iImgBk4OneBankByteNum;
u32 iImgBk4BankIndexNum;

/* The per-page result arrays have one slot per page and KEZ_PAGE_SLOTS slots in all.
   kez_init_auto_mode_side presets them for each accepted scan. */
u8 iTopDetectColorMode[KEZ_PAGE_SLOTS];
u8 iBtmDetectColorMode[KEZ_PAGE_SLOTS];
u8 iTopOriRoataionMode[KEZ_PAGE_SLOTS];
u8 iBtmOriRoataionMode[KEZ_PAGE_SLOTS];
u8 iTopAutoXResultInfo[KEZ_PAGE_SLOTS];
u8 iBtmAutoXResultInfo[KEZ_PAGE_SLOTS];
u8 iMFDCheckResultInfo[KEZ_PAGE_SLOTS];
u8 iTopPAInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_PAINFO_ENTRY_SIZE];
u8 iBtmPAInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_PAINFO_ENTRY_SIZE];

u32 XscaleB_LinePixel;
u32 YscaleB_Line;
u32 ScanImagePipeLinePixel_Target;
u16 iTop_YOffset, iTop_XOffset, iBtm_YOffset, iBtm_XOffset, iTop_TailOffset, iBtm_TailOffset;
u8 findEdgeModeDisableSectionScaling;
/* These start values hold until kezbsp_SetCalValue delivers a calibration record. */
u16 iBtm_RPixelTarget = 228, iBtm_GPixelTarget = 228, iBtm_BPixelTarget = 227;
u16 iTop_RPixelTarget = 228, iTop_GPixelTarget = 228, iTop_BPixelTarget = 227;

/* This is the write position, not the start of the allocation: it stands m_ACD_BP_write_idx
   records further on. Freeing or copying has to go through kez_acd_bp_start, and pointer and index
   may change only together under kez_acd_bp_lock. */
u8 *m_ACD_BP_DATA_Ptr;
u8 m_ACD_BP_Page_Num;
u8 m_ACD_BP_write_idx;
DEFINE_SPINLOCK(kez_acd_bp_lock);

/* KEZ_PER_SCAN_STATE is a list of types and names. It is expanded here to define the variables and
   in kez_reset_per_scan_state to zero them, so an entry added to the list is reset for each scan
   as well. */
#define KEZ_DEFINE(type, name) type name;
KEZ_PER_SCAN_STATE(KEZ_DEFINE)
u8 first_crop_intr_flag[2];

/* ==========================================================================================
 * Helpers
 * ========================================================================================== */

#define DROPOUT_JOB() JOB_IS(91, 101, 111, 121, 131, 141, 151, 161, 165, 166)

static u16 kez_le16(const u8 *p)
{
	/* Put together from single bytes, so p needs no alignment and the host's byte order does not
	   matter. The bytes 0x34, 0x12 give 0x1234. */
	return (u16)(p[0] | (p[1] << 8));
}

/* Copies a record of size bytes from the caller into dst; on a failed copy dst is left as it
 * was and -EFAULT returned, so the command is not carried out on zeros. */
static int kez_copy_record_in(void *dst, unsigned long arg, size_t size)
{
	/* The copy goes through a temporary buffer because copy_from_user can fail part way. Written
	   straight into dst, such a failure would leave a mix of old and new fields. The allocation
	   and the copy may sleep, so callers must be in process context. */
	void *tmp = kmalloc(size, GFP_KERNEL);
	int ret = 0;

	if (!tmp)
		return -ENOMEM;
	if (copy_from_user(tmp, (const void __user *)arg, size)) {
		printk(KERN_INFO "f:error-record of %u bytes could not be read from user space\n",
		       (unsigned int)size);
		ret = -EFAULT;
	} else {
		memcpy(dst, tmp, size);
	}
	kfree(tmp);
	return ret;
}

/* ==========================================================================================
 * Command 33: intake
 * ========================================================================================== */

/* Feature and test flags by their bit in the record. */
static const struct {
	u8 bit;
	u8 *flag;
} kez_process_bits[] = {
	{ 0, &ImagePipeline_SH_CORRECT_EN }, { 1, &ImagePipeline_CM_EN },
	{ 2, &ImagePipeline_CDL_CDLEN }, { 3, &ImagePipeline_FILTER_ONE_EN },
	{ 4, &ImagePipeline_WAVE_GAMMA_EN }, { 5, &ImagePipeline_CM_BEFORE_GAMMA_EN },
	{ 6, &ImagePipeline_CR_EN }, { 7, &ImagePipeline_SUBLINETM_TB_EN },
	{ 8, &ImagePipeline_LONG_PAGE_MODE_EN }, { 15, &ImagePipeline_GAMMA_EN },
	{ 16, &ImagePipeline_MULTI_PAGE_SHADING_MODE }, { 17, &ImagePipeline_IMAGEMODE_EN },
	{ 18, &ImagePipeline_AUTO_COLOR_DETECTION }, { 19, &ImagePipeline_AUTO_CROPPING },
	{ 20, &ImagePipeline_AUTO_BLANK_PAGE }, { 21, &ImagePipeline_AUTO_BYPASS_SEPARATE_POINT },
	{ 22, &ImagePipeline_AUTO_THRESHOLD }, { 23, &ImagePipeline_AUTO_DESKEW },
	{ 24, &ImagePipeline_AUTO_ORIENTATION }, { 25, &ImagePipeline_AUTO_EDGE_ERASE },
}, kez_test_bits[] = {
	{ 0, &ImagePipelineTest_STARTSTOP_WITH_LINE_MODE },
	{ 5, &ImagePipelineTest_DUAL_BOTTOM_FIRST_EN }, { 6, &ImagePipelineTest_NEW_FAKE_EDGE_EN },
	{ 7, &ImagePipelineTest_NEW_FIX_STREAKLINE_EN },
	{ 8, &ImagePipelineTest_DETECT_STREAKLINE_EP_EN },
	{ 9, &ImagePipelineTest_SHADING_DRAM_MODE }, { 12, &ImagePipelineTest_PIXEL_LUMP_EN },
	{ 13, &ImagePipelineTest_PIXEL_SKIP_EN }, { 16, &ImagePipelineTest_OVERLAY_DRAM_MANUALCROP },
	{ 21, &ImagePipelineTest_CARRIER_SHEET_SCAN },
	{ 24, &ImagePipelineTest_SEC5_SCALE_COMP_DISABLE },
};

#define KEZ_TEST_BIT_DUMMY_IMAGE 3
#define KEZ_TEST_BIT_DUMMY_RULE  31

static void kez_take_fields(const ScanParam *p)
{
	size_t i;

	ScanMode = (u8)p->dwADF;
	ScanType = p->byInDataType;
	ScanXResolution = p->wXresolution;
	ScanYResolution = p->wYresolution;
	ScanXOffsetPixelNumber = (u16)p->ScanWindow.xPos;
	ScanYOffsetLineNumber = (u16)p->ScanWindow.yPos;
	ScanImagePipeLinePixel = (u16)p->ScanWindow.xExtent;
	ScanLineNumber_Target = (u16)p->ScanWindow.yExtent;
	/* ScanLineNumber starts as the window's line count and may be changed by kez_derive_geometry,
	   while ScanLineNumber_Target keeps the requested value. */
	ScanLineNumber = ScanLineNumber_Target;
	ImagePipeline_XS_RATIO = p->wXScaleRatio;
	/* Two ratios share one byte, X in the low half and Y in the high half: 0x31 gives X = 1 and Y
	   = 3. byCBYUVMode is split the same way further down. */
	ImagePipeline_X_SCALE_A_RATIO = p->byScaleRatio & 0x0F;
	ImagePipeline_Y_SCALE_A_RATIO = p->byScaleRatio >> 4;
	ScannerProcessImage = p->wImageOutputMode;
	ImagePipeline_GRAY_FROM_BUF1 = p->byGrayFromBuf1;
	ImagePipeline_HALFTONE_THRESHOLD = p->byHalftoneThreshold;
	ImagePipeline_RANDOM_GEN_NUMBER = p->byThresholdRandomRange;
	ImagePipeline_HALFTONE_DITHER_MODE = p->byHalftoneDitherPattern;
	ImagePipeline_SELECT_MODE = p->bySpecialMode;
	ImagePipeline_FILTER_SHARP_SMOOTH = p->bySharpSmooth;
	ImagePipeline_CT_MODE = p->byCTMode;
	ImagePipeline_CB_MODE = p->byCBYUVMode & 0x0F;
	ImagePipeline_YS_YUVMODE = p->byCBYUVMode >> 4;
	byBlankPageSensitivity = p->byBlankPageSensitivity;
	byColorDetectSensitivity = p->byColorDetectSensitivity;
	byAutoColorDetectionMode = p->byAutoColorDetectionMode;
	idwReserved0 = p->dwReserved[0];

	/* Each flag becomes exactly 0 or 1, so a feature whose bit is clear is switched off even if
	   the scan before had it on. The corrections after the loop rely on this and must stay behind
	   it. */
	for (i = 0; i < ARRAY_SIZE(kez_process_bits); i++)
		*kez_process_bits[i].flag = (p->dwImageProcess >> kez_process_bits[i].bit) & 1;
	if (ScanType == 2)
		ImagePipeline_CR_EN = 0;
	for (i = 0; i < ARRAY_SIZE(kez_test_bits); i++)
		*kez_test_bits[i].flag = (p->dwPipelineTestBits >> kez_test_bits[i].bit) & 1;
	if (!MODE_IS(7, 4, 12))
		ImagePipelineTest_DUAL_BOTTOM_FIRST_EN = 0;
}

/* Rules 2 to 8: filter, rotation, JPEG quality, MPS, drop-out, grey source, buffer-2 layout. */
static void kez_derive_modes(const ScanParam *p)
{
	if (ImagePipeline_FILTER_SHARP_SMOOTH > 2 && JOB_IS(11, 31, 51, 71, 80))
		ImagePipeline_FILTER_SHARP_SMOOTH = 0;

	/* With auto orientation the rotation from the record is ignored and both sides start at 0.
	   kez_derive_features then asks for whole-page buffering on account of the orientation flag
	   itself. */
	if (ImagePipeline_AUTO_ORIENTATION) {
		ImagePipeline_YS_ROTATEMODE = 0;
		ImagePipeline_YS_ROTATEMODE_B = 0;
	} else {
		ImagePipeline_YS_ROTATEMODE = p->byRotateMode_Top;
		ImagePipeline_YS_ROTATEMODE_B = p->byRotateMode_Bottom;
	}
	isRunAOFlow = 0;

	/* Limits the value to 1 to 12: 0 becomes 1, 5 stays 5, 11 stays 11 and 200 becomes 12. */
	if (p->byCompression <= 1)
		JPEG_QTABLE_VALUE = 1;
	else if (p->byCompression > 11)
		JPEG_QTABLE_VALUE = 12;
	else
		JPEG_QTABLE_VALUE = p->byCompression;

	ImagePipeline_MPS_MODE = p->byMPSMode <= 3 ? p->byMPSMode : 0;

	ImagePipeline_CHANNEL_DROP_OUT_MODE = DROPOUT_JOB() ? p->byChannelDropOut : 0;
	/* Modes 4 and 6 are moved to the TEMP variable and the main mode reads 0 from here on. The
	   one-channel decision below therefore treats them like no drop-out. */
	if (ImagePipeline_CHANNEL_DROP_OUT_MODE == 4 || ImagePipeline_CHANNEL_DROP_OUT_MODE == 6) {
		ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP = ImagePipeline_CHANNEL_DROP_OUT_MODE;
		ImagePipeline_CHANNEL_DROP_OUT_MODE = 0;
	} else {
		ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP = 0;
	}

	/* Must come before the test of GRAY_FROM_BUF1, which picks the data type and switches CR off.
	   These jobs then use data type 3 whatever the record asked for. */
	if (JOB_IS(11, 31, 51, 71, 80))
		ImagePipeline_GRAY_FROM_BUF1 = 0;
	if (ImagePipeline_GRAY_FROM_BUF1) {
		dataTypefromBuf1 = 2;
		ImagePipeline_CR_EN = 0;
	} else {
		dataTypefromBuf1 = 3;
	}

	ImagePipeline_BUF2_ONE_CH = 0;
	/* A drop-out job uses one channel unless four conditions hold together: mode 0, a CT mode, no
	   grey from buffer 1 and a ScanType other than 2. Mode 0 with CT mode 1 and ScanType 3 gives
	   0; the same record with mode 1 gives 1. */
	if (DROPOUT_JOB())
		ImagePipeline_BUF2_ONE_CH =
			!(ImagePipeline_CHANNEL_DROP_OUT_MODE == 0 && ImagePipeline_CT_MODE != 0 &&
			  ImagePipeline_GRAY_FROM_BUF1 == 0 && ScanType != 2);
	if (JOB_IS(240, 241, 250, 251, 252))
		ImagePipeline_BUF2_ONE_CH = ImagePipeline_GRAY_FROM_BUF1 || ScanType == 2;
	ImagePipeline_BUF2_RGB_CH = ImagePipeline_CB_MODE == 14 || ImagePipeline_CB_MODE == 15;
}

/* Rule 9: flags that follow from others. */
static void kez_derive_features(const ScanParam *p)
{
	int pa = ImagePipeline_AUTO_COLOR_DETECTION || ImagePipeline_AUTO_BLANK_PAGE ||
		 ImagePipeline_AUTO_THRESHOLD;

	/* The features in pa and auto orientation need the whole page in buffer 4, and so does a
	   rotation other than 0 or 4 on either side. Later steps read this flag, among them the dummy
	   image rule and the bank scale. */
	ImagePipeline_BUFFER4_WHOLE_PAGE = pa || ImagePipeline_AUTO_ORIENTATION;
	iIsWithPAProcess = pa;
	if ((ImagePipeline_YS_ROTATEMODE != 0 && ImagePipeline_YS_ROTATEMODE != 4) ||
	    (ImagePipeline_YS_ROTATEMODE_B != 0 && ImagePipeline_YS_ROTATEMODE_B != 4))
		ImagePipeline_BUFFER4_WHOLE_PAGE = 1;

	if (pa || ImagePipeline_AUTO_ORIENTATION)
		ImagePipeline_AUTO_DESKEW = 1;

	if (MODE_IS(7, 8, 9, 0))
		ImagePipeline_IMAGEMODE_EN = 0;
	/* Image mode brings cropping and deskew with it. At 600 dpi the mode itself is dropped again,
	   but the two features stay on. Modes 7, 8, 9 and 0 were taken out just before, so nothing is
	   forced on for them. */
	if (ImagePipeline_IMAGEMODE_EN) {
		ImagePipeline_AUTO_CROPPING = 1;
		ImagePipeline_AUTO_DESKEW = 1;
		if (ScanXResolution == 600)
			ImagePipeline_IMAGEMODE_EN = 0;
	}

	if (ImagePipeline_LONG_PAGE_MODE_EN)
		ImagePipeline_AUTO_BYPASS_SEPARATE_POINT = 1;

	ImagePipelineTest_REMOVE_DUMMY_IMG_EN = 0;
	/* Jobs 11, 31 and 51 remove dummy images only together with auto colour detection; for other
	   jobs the test bit is enough. The rule bit can then take this back for job 71 with whole-page
	   buffering or in mode 4. */
	if ((p->dwPipelineTestBits >> KEZ_TEST_BIT_DUMMY_IMAGE) & 1)
		ImagePipelineTest_REMOVE_DUMMY_IMG_EN =
			JOB_IS(11, 31, 51) ? ImagePipeline_AUTO_COLOR_DETECTION : 1;
	if (((p->dwPipelineTestBits >> KEZ_TEST_BIT_DUMMY_RULE) & 1) &&
	    ImagePipelineTest_REMOVE_DUMMY_IMG_EN == 1 && ScannerProcessImage == 71 &&
	    (ImagePipeline_BUFFER4_WHOLE_PAGE || ScanMode == 4))
		ImagePipelineTest_REMOVE_DUMMY_IMG_EN = 0;

	if (ImagePipelineTest_CARRIER_SHEET_SCAN) {
		/* The bottom Y offset becomes the carrier sheet offset and is taken off the top one: top
		   100 and bottom 40 give carrier 40, top 60 and bottom 0. The globals are changed in
		   place, so kezbsp_SetEdgeInfo has to supply them afresh before the next carrier sheet
		   record. */
		iCarrierSheet_YOffset = iBtm_YOffset;
		iTop_YOffset -= iCarrierSheet_YOffset;
		iBtm_TailOffset = 0;
		iTop_TailOffset = 0;
		iBtm_YOffset = 0;
	} else {
		iCarrierSheet_YOffset = 0;
	}
}

/* Rules 10 and 11: line length, line count and the page height class. */
static void kez_derive_geometry(const ScanParam *p)
{
	u32 lines = p->dwRealLineNum, res = ScanXResolution;

	if (JOB_IS(210, 211, 212, 223, 240, 241) || MODE_IS(7, 8, 9)) {
		/* the window's x extent stands */
	} else if (ScanMode != 0) {
		/* Without pixel skipping the width is fixed by resolution and the window's x extent is
		   dropped. 5184 pixels at 600 dpi and 2592 at 300 dpi are both 8.64 inches; other
		   resolutions also get 2592. */
		if (!ImagePipelineTest_PIXEL_SKIP_EN)
			ScanImagePipeLinePixel = ScanXResolution == 600 ? 5184 : 2592;
		if (ImagePipelineTest_CARRIER_SHEET_SCAN)
			ScanLineNumber += iCarrierSheet_YOffset;
	} else {
		ScanImagePipeLinePixel = ScanXResolution == 1200 ? 10368 :
					 ScanXResolution == 600 ? 5184 : 2592;
		/* With cropping the full length is scanned so that the page edge can be found: 14040, 7020
		   and 3510 lines are 11.7 inches at 1200, 600 and 300 dpi. Without cropping the window's
		   line count stands. */
		if (ImagePipeline_AUTO_CROPPING)
			ScanLineNumber = ScanXResolution == 1200 ? 14040 :
					 ScanXResolution == 600 ? 7020 : 3510;
	}

	/* The class compares the real line count with the X resolution. At 300 dpi up to 4500 lines
	   are class 1, up to 10800 class 2 and more than that class 3. kez_derive_buffers uses it for
	   the bank scale. */
	if (lines <= 15 * res)
		paperHeightType = 1;
	else if (lines <= 36 * res)
		paperHeightType = 2;
	else
		paperHeightType = 3;
}

/* Rules 12 and 14: nothing of the scan before survives. */
static void kez_reset_per_scan_state(void)
{
#define KEZ_RESET(type, name) name = 0;
	KEZ_PER_SCAN_STATE(KEZ_RESET)
#undef KEZ_RESET
	first_crop_intr_flag[0] = 0;
	first_crop_intr_flag[1] = 0;
	/* Comes after the list, which sets its entries to 0, so that the new scan begins with its
	   first page marked. */
	First_page = 1;
}

static void kez_reset_page_functions(void)
{
	/* Takes the final value of the dummy image flag, so kez_derive_features must have run before. */
	uDRFirstPageFlag = ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
	gPageIndexUpdateFlag = 0;
	APC_counter = 1;
	APC_RUNNING = 0;
	APC_Start_Flag = 0;
	APC_Done_Flag = 0;
	bIsPAWrapperInitDone = 1;
	bOverlayDDRDelayOneBank = 0;
	uOverlayDDRDelayOneIdx = 0;
	/* Cleared ahead of kez_derive_buffers, which plans the buffers, and read by kez_param_refusal.
	   Cleared any later, a refusal of the new plan would be lost. */
	kez_buffer_plan_refused = 0;
	iBuf2FirstPageLineNum = 0;
	iBuf2LastPageLineNum = 0;
	iBuf3LineNum = 0;
	iBuf4LineNum = 0;
	iBuf2HighWaterVal = 0;
	iBuf2LowWaterVal = 0;
	iBuf5HighWaterVal = 0;
	iBuf5LowWaterVal = 0;
	iMotorJamLineVal = 0;
	iFirstCropINTRTriggerPos = 0;
	bEnBuf2FullCtl = 0;
	bEnBuf5FullCtl = 0;
	bEnBuf5FullCtl_Jam = 0;
	gu8PageEndConunt = 0;
	bImageTransDone = 0;
	bEnScanPageByPageMode = 0;
	gbReachScanNumberOfPage = 0;
}

/* Rule 13: channels and sample width by job. */
static void kez_derive_channels(void)
{
	if (ScanType == 3)
		ScanInChannelNum = 3;
	else if (ScanType == 2)
		ScanInChannelNum = 1;

	if (ScannerProcessImage == 80) {
		ScanOutDataBitsNum = 2;
		ScanOutChannelNum = 3;
		iFetchLineNum = 6;
	} else if (ScannerProcessImage == 170) {
		ScanOutDataBitsNum = 2;
		ScanOutChannelNum = 1;
		iFetchLineNum = 6;
	} else if (JOB_IS(210, 211, 212, 223)) {
		ScanOutDataBitsNum = 1;
		ScanOutChannelNum = 3;
		iFetchLineNum = 1;
	} else if (JOB_IS(111, 121, 131, 141, 151, 161, 165, 166)) {
		ScanOutDataBitsNum = 1;
		ScanOutChannelNum = 1;
		iFetchLineNum = 6;
	} else {
		ScanOutDataBitsNum = 1;
		ScanOutChannelNum = 3;
		iFetchLineNum = 6;
	}
	/* Cropping and CR need ten lines per fetch whatever the job chose above, so this test comes
	   last. */
	if (ImagePipeline_AUTO_CROPPING || ImagePipeline_CR_EN)
		iFetchLineNum = 10;
}

/* Rules 15 and 16: sorter, buffer 1 and (feeder scans) the buffer plan. */
static void kez_derive_buffers(void)
{
	u32 lines;

	ScanImageSorterChannelNum = ScanType == 2 ? 1 : 3;
	RGBOffset = 0;
	EOOffset = 0;
	S2S3Offset = 0;
	S3S1Offset = 0;
	iSOOffsetAll = 0;
	/* The line is brought to a multiple of 64 so that the burst count comes out whole: 5184 pixels
	   are 81 bursts of 64. This changes ScanImagePipeLinePixel itself, and kez_param_refusal
	   checks the changed value. */
	ScanImagePipeLinePixel = kezbsp_min_multiple_value(ScanImagePipeLinePixel, 64);
	iFPBurstPerLine = ScanImagePipeLinePixel / 64;
	iAfeDummyPixelTop = 0;
	iSODataLength = 0;

	if (JOB_IS(210, 211, 212, 223)) {
		lines = ScanLineNumber;
	} else if (JOB_IS(80, 170)) {
		iImgBuffer1LineNumber = MODE_IS(4, 12, 7) ? 5700 : 6600;
		lines = iImgBuffer1LineNumber;
	} else if (ScanMode != 0) {
		iImgBuffer1LineNumber = 240;
		/* The scale is 2 when dummy images are removed and normally 4. It is 1 only for duplex at
		   600 dpi with 256 MB of memory, height class 1, more than one channel and no whole-page
		   buffering, and only if CommandSource is not 1. */
		if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN)
			dwUSBBankScaleNum = 2;
		else if (CommandSource == 1)
			dwUSBBankScaleNum = 4;
		else if ((kernel_ddr_size >> 20) == 256 && ScanXResolution == 600 &&
			 kez_imagepipe_is_duplex_scanjob() && !ImagePipeline_BUF2_ONE_CH &&
			 !ImagePipeline_BUFFER4_WHOLE_PAGE)
			dwUSBBankScaleNum = paperHeightType == 1 ? 1 : 4;
		else
			dwUSBBankScaleNum = 4;
		kez_imagepipe_buffer_create_manager(dwUSBBankScaleNum);
		/* Set again because the buffer manager has run since kez_derive_channels. Whatever it left
		   in iFetchLineNum, cropping and CR get their ten lines. */
		if (ImagePipeline_AUTO_CROPPING || ImagePipeline_CR_EN)
			iFetchLineNum = 10;
		/* Read after the buffer manager has run, so a line count changed by the plan goes into the
		   channel size. */
		lines = iImgBuffer1LineNumber;
	} else {
		if (ImagePipeline_AUTO_CROPPING)
			iImgBuffer1LineNumber = ScanXResolution == 1200 ? 360 : 2400;
		else
			iImgBuffer1LineNumber = 300;
		lines = iImgBuffer1LineNumber;
	}
	/* Half the pixels per sorter channel, times the lines. For 240 lines of 5184 pixels with three
	   channels in and three in the sorter that is 5184 * 3 / 3 = 5184, halved to 2592, times 240 =
	   622080. */
	iSOChannelSize = lines * ((ScanImagePipeLinePixel * ScanInChannelNum /
				   ScanImageSorterChannelNum) >> 1);
}

/* Rule 19: bank size and ring length of the block hand-off. */
static void kez_derive_banks(void)
{
	u8 units;

	if (JOB_IS(80, 170)) {
		units = 16;
		iImgBk4BankIndexNum = 10;
	} else if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN) {
		units = 4;
		/* With a scale of 2 the ring has 2 * 10 = 20 banks up to a ratio of 100 and 2 * 140 = 280
		   above it. Jobs 141, 161 and 166 keep the length already set, as do the branches below,
		   which choose only the bank size. */
		if (!JOB_IS(141, 161, 166))
			iImgBk4BankIndexNum = dwUSBBankScaleNum *
					      (ImagePipeline_XS_RATIO <= 100 ? 10 : 140);
	} else if (CommandSource == 1) {
		units = 4;
	} else {
		units = dwUSBBankScaleNum == 1 ? 16 : 4;
	}
	iImgBk4n128kByteInBank = units;
	/* A unit is 128 KB, so 4 units make 524288 bytes and 16 units 2097152. */
	iImgBk4OneBankByteNum = (u32)units << 17;
}

/* The longest block-status ring that fits below the auto-mode area. */
#define KEZ_BANK_RING_MAX ((KEZ_BANKAUTO_AREA_TOP - KEZ_BANKINFO_AREA) / KEZ_BLOCKIMAGESTATUS_SIZE)
/* The longest line of the engine (1200 dpi across the flatbed). */
#define KEZ_LINE_PIXELS_MAX 10368

/* A record the engine cannot be programmed with: no launch routine for its mode, a resolution
 * of 0, a launch that starts the motor without a feed speed and ramp tables for its vertical
 * resolution and speed type, a line longer than the engine's, or a block ring that is empty or
 * overruns its area. */
static u32 kez_param_refusal(void)
{
	/* The tests look at derived values, so this has to run after kez_derive_banks. The first
	   failed test decides, and since the tests share one code, the caller's log line is what shows
	   the values behind a refusal. */
	if (!MODE_IS(0, 4, 5, 6, 7, 8, 9, 12, 13, 14))
		return KVCE_PARAM_ERR;
	if (ScanXResolution == 0 || ScanYResolution == 0)
		return KVCE_PARAM_ERR;
	if ((ScannerProcessImage == 255 || MODE_IS(0, 4, 5, 6, 12, 13, 14)) &&
	    !kez_motorjob_speed_entry_ready(ScanYResolution, ScanType))
		return KVCE_PARAM_ERR;
	if (ScanImagePipeLinePixel == 0 || ScanImagePipeLinePixel > KEZ_LINE_PIXELS_MAX)
		return KVCE_PARAM_ERR;
	/* kez_init_rings copies this many status blocks into the image buffer. A longer ring would run
	   into the auto-mode entries of the top side. */
	if (iImgBk4BankIndexNum == 0 || iImgBk4BankIndexNum > KEZ_BANK_RING_MAX)
		return KVCE_PARAM_ERR;
	if (kez_buffer_plan_refused)
		return KVCE_PARAM_ERR;
	return 0;
}

/* Rule 20: per-side auto-mode entries, per-page results and page-analysis queues. */
static void kez_init_auto_mode_side(u8 *record, u32 area, u8 *color, u8 *rotation, u8 *autox,
				    u8 (*pa_queue)[KEZ_PAINFO_ENTRY_SIZE], int top)
{
	/* The colour entry of each page starts at 0 for these five jobs and at 1 for the others. */
	u8 mono = JOB_IS(161, 141, 166, 101, 121);
	int w;

	memset(record, 0, 12);
	for (w = 0; w < KEZ_PAGE_SLOTS; w++) {
		color[w] = mono ? 0 : 1;
		rotation[w] = 0;
		autox[w] = ImagePipeline_AUTO_CROPPING ? 1 : 0;
		/* The iMFDCheckResultInfo slots are shared by both sides, so they are cleared once, along
		   with the top side. */
		if (top)
			iMFDCheckResultInfo[w] = 0;
		memcpy(image_buf + area + KEZ_AUTOMODE_ENTRY_SIZE * w, record,
		       KEZ_AUTOMODE_ENTRY_SIZE);
	}
	for (w = 0; w < KEZ_SIDE_QUEUE_LEN; w++) {
		/* A queue entry starts with four bytes of 0xFF followed by zeros, so an unused entry
		   differs from one that is zero throughout. */
		memset(pa_queue[w], 0xFF, 4);
		memset(pa_queue[w] + 4, 0, KEZ_PAINFO_ENTRY_SIZE - 4);
	}
}

/* Rules 21 and 22: the block-status ring and the page-info ring in the image buffer. */
static void kez_init_rings(void)
{
	u8 *r = (u8 *)m_KVCBlockImageStatusTop;
	u32 i;

	/* Clears the status block piece by piece. Bytes 14, 32 to 35, 40 to 43, 56 and 57 are left out
	   and keep their content unless one of the three assignments below covers them. */
	memset(r, 0, 14);
	r[15] = 0;
	memset(r + 16, 0, 16);
	memset(r + 36, 0, 4);
	memset(r + 44, 0, 12);
	memset(r + 58, 0, 6);
	m_KVCBlockImageStatusTop->bySide = MODE_IS(14, 6, 9) ? 1 : 0;
	m_KVCBlockImageStatusTop->dwBankBytes = (u32)iImgBk4n128kByteInBank * 0x20000;
	m_KVCBlockImageStatusTop->dwRingBlocks = iImgBk4BankIndexNum;
	/* Each block of the ring starts as a copy of the same template, so side, bank size and ring
	   length can be read from any of them. */
	for (i = 0; i < iImgBk4BankIndexNum; i++)
		memcpy(image_buf + BankInfoStartAddrTop + KEZ_BLOCKIMAGESTATUS_SIZE * i, r,
		       KEZ_BLOCKIMAGESTATUS_SIZE);
	for (i = 0; i < KEZ_PAGEINFO_ENTRIES; i++)
		memset(image_buf + PageInfoStartAddrTop + KEZ_PAGEINFO_ENTRY_SIZE * i, 0,
		       KEZ_PAGEINFO_CLEARED);
}

void kezbsp_ParameterSetting(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* The record is read into a local copy first. If that fails, m_ScanInfo and the derived scan
	   state stay as they were. */
	ScanParam rec;

	ParameterSetting_start = jiffies;
	if (copy_from_user(&rec, (const void __user *)arg, sizeof(rec))) {
		printk(KERN_INFO "f:error-ParameterSetting: the record could not be read\n");
		return;
	}
	memcpy(m_ScanInfo, &rec, sizeof(rec));

	/* The order matters. Features need the rotation chosen with the modes, geometry needs the
	   cropping flag and carrier offset, buffers need the line length, height class and channel
	   count, and banks need the scale chosen with the buffers. */
	kez_take_fields(m_ScanInfo);
	kez_derive_modes(m_ScanInfo);
	kez_derive_features(m_ScanInfo);
	kez_derive_geometry(m_ScanInfo);
	kez_reset_per_scan_state();
	kez_derive_channels();
	kez_reset_page_functions();
	kez_derive_buffers();
	kez_derive_banks();

	/* By now m_ScanInfo and the derived globals already hold the new record, even if it is
	   refused. What a refusal prevents is the register write, the set-up of the rings below and
	   the pipeline run of command 38. */
	uScanParamRefusal = kez_param_refusal();
	if (uScanParamRefusal) {
		printk(KERN_INFO "f:error-ParameterSetting refused (0x%04X): mode %u, %ux%u dpi, "
		       "%u pixels, ring of %u banks\n", uScanParamRefusal, ScanMode,
		       ScanXResolution, ScanYResolution, ScanImagePipeLinePixel,
		       iImgBk4BankIndexNum);
		return;
	}

	asic_reg_w(SH_REG(0x100), 0x20, 0);
	/* These are offsets into image_buf. They must be set before the init calls, which add them to
	   that base. */
	PageInfoStartAddrTop = KEZ_PAGEINFO_AREA;
	BankInfoStartAddrTop = KEZ_BANKINFO_AREA;
	BankAutoInfoStartAddrTop = KEZ_BANKAUTO_AREA_TOP;
	BankAutoInfoStartAddrBottom = KEZ_BANKAUTO_AREA_BOTTOM;
	kez_init_auto_mode_side(m_AutoModeImageInfoTop, BankAutoInfoStartAddrTop,
				iTopDetectColorMode, iTopOriRoataionMode, iTopAutoXResultInfo,
				iTopPAInfo_queue, 1);
	kez_init_auto_mode_side(m_AutoModeImageInfoBottom, BankAutoInfoStartAddrBottom,
				iBtmDetectColorMode, iBtmOriRoataionMode, iBtmAutoXResultInfo,
				iBtmPAInfo_queue, 0);
	kez_init_rings();

	/* Only jobs below 170 get the record handed back: job 80 does, job 170 does not. */
	if (ScannerProcessImage < 170)
		kez_give_record(arg, m_ScanInfo, sizeof(*m_ScanInfo));
}

/* ==========================================================================================
 * Command 38: the pipeline, stage by stage
 * ========================================================================================== */

static void (*const kez_pipeline_stages[])(void) = {
	kez_imagepipe_scan_order,
	kez_imagepipe_set_afe,
	kez_imagepipe_CIS_Sorter_Setting,
	kez_imagepipe_Channel_Drop_Out,
	kez_imagepipe_set_sorter,
	kez_imagepipe_USBBufferAddr,
	kez_imagepipe_set_sorter_addr,
	kez_imagepipe_hw_shading,
	kez_imagepipe_Fetch_Line,
	kez_imagepipe_Color_Matrix,
	kez_imagepipe_gamma,
	kez_imagepipe_set_CDO,
	kez_imagepipe_RGB2YUV,
	kez_imagepipe_CBTable,
	kez_imagepipe_filter,
	kez_imagepipe_CR,
	kez_imagepipe_scale,
	kez_imagepipe_halftone,
	kez_imagepipe_PageAnalysis,
	kez_imagepipe_buffer_control,
	kez_imagepipe_PageControl,
	kez_imagepipe_BGDetection,
	kez_imagepipe_AutoCrop,
	kez_imagepipe_CIS_ChipGapFilter,
};

void kezbsp_ImagePipeSetting(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	size_t i;

	/* A refusal raised by a stage stays in force, so repeating command 38 has no effect until a
	   new command 33 sets the verdict again. */
	if (uScanParamRefusal) {
		printk(KERN_INFO "f:error-ImagePipeSetting: the scan parameters were refused\n");
		return;
	}
	/* A stage that finds the record cannot be honoured refuses it and stops the set-up. */
	for (i = 0; i < ARRAY_SIZE(kez_pipeline_stages) && !uScanParamRefusal; i++)
		kez_pipeline_stages[i]();
}

/* ==========================================================================================
 * Small records
 * ========================================================================================== */

/* The line length the scale stage targets at a resolution, with auto cropping. */
static u32 kez_autocrop_line(void)
{
	return ScanXResolution == 1200 ? 10368 : ScanXResolution == 600 ? 5184 : 2592;
}

static void kez_swap(u32 *a, u32 *b)
{
	u32 t = *a;

	*a = *b;
	*b = t;
}

/* Scale-A ratio field value: 0 and 1 as they are, 3 as 2; -1 for no write. */
static int kez_scale_a_field(u8 ratio)
{
	if (ratio <= 1)
		return ratio;
	return ratio == 3 ? 2 : -1;
}

/* Takes the scale record, works out the output size of stage B and programs the ratios. It uses
   the line count, rotation and scale-A ratios of the scan, so kezbsp_ParameterSetting has to come
   first. */
void kezbsp_ScaleCmdSetting(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	struct kez_scale_info *s = m_ScaleInfo;
	u32 target;
	int field;

	if (kez_copy_record_in(s, arg, sizeof(*s)))
		return;
	if (s->byDoubleWidth) {
		/* For double width a paper width in the scan record takes precedence and is also written
		   back to the scale record. Otherwise the target is doubled: 2592 pixels become 5184. The
		   line count doubles in both cases. */
		if (m_ScanInfo->dwPaperWidth) {
			s->dwTargetLinePixel = m_ScanInfo->dwPaperWidth;
			target = s->dwTargetLinePixel;
		} else {
			target = s->dwTargetLinePixel * 2;
		}
		XscaleB_LinePixel = target;
		YscaleB_Line = ScanLineNumber * 2;
		/* With cropping the register gets the full line length, while XscaleB_LinePixel keeps the
		   requested target. */
		asic_reg_w(IP_REG(0x500), 0xFFFF00, ImagePipeline_AUTO_CROPPING ? 5184 : target);
		asic_reg_w(IP_REG(0x500), 0x3, 3);
	} else {
		target = s->dwTargetLinePixel;
		XscaleB_LinePixel = target;
		YscaleB_Line = ScanLineNumber;
		asic_reg_w(IP_REG(0x500), 0xFFFF00,
			   ImagePipeline_AUTO_CROPPING ? kez_autocrop_line() : target);
		asic_reg_w(IP_REG(0x500), 0x3, 0);
	}
	ScanImagePipeLinePixel_Target = target;

	/* A rotation that turns the page exchanges width and height. ScanImagePipeLinePixel_Target has
	   been set already and keeps the unturned width. */
	if (KEZ_IN(ImagePipeline_YS_ROTATEMODE, 1, 3, 6, 7) || ImagePipeline_AUTO_ORIENTATION) {
		kez_swap(&XscaleB_LinePixel, &YscaleB_Line);
		/* Here the longer edge ends up in XscaleB_LinePixel. 3000 by 2000 is first swapped to 2000
		   by 3000 and then back; 2592 by 3510 becomes 3510 by 2592 and stays so. */
		if (ImagePipeline_AUTO_ORIENTATION && ImagePipelineTest_REMOVE_DUMMY_IMG_EN &&
		    XscaleB_LinePixel < YscaleB_Line)
			kez_swap(&XscaleB_LinePixel, &YscaleB_Line);
	}

	asic_reg_w(IP_REG(0x530), 0xC0, s->byScaleOption ? 3 : 0);
	field = kez_scale_a_field(ImagePipeline_X_SCALE_A_RATIO);
	/* A negative field means a ratio with no code, such as 2 or 4; the register then keeps what it
	   had. */
	if (field >= 0)
		asic_reg_w(IP_REG(0x470), 0x3, (u32)field);
	field = kez_scale_a_field(ImagePipeline_Y_SCALE_A_RATIO);
	if (field >= 0)
		asic_reg_w(IP_REG(0x470), 0x30, (u32)field);
	asic_reg_w(IP_REG(0x508), 0x3FFFF, s->dwXScale);
	asic_reg_w(IP_REG(0x534), 0x3FFFF, s->dwYScale);
}

void kezbsp_SetBGSegmentInfo(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* The result is not passed on: if the copy fails, the earlier segment record simply stays in
	   use. */
	kez_copy_record_in(m_BGSegmentInfo, arg, KEZ_BGSEGMENT_SIZE);
}

void kezbsp_SetSHEdgeInfo(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_copy_record_in(m_SHEdgeInfo, arg, KEZ_SHEDGE_SIZE);
}

void kezbsp_set_multipick_info(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_copy_record_in(pMultiPickDetectInfo, arg, KEZ_MULTIPICK_SIZE);
}

/* Six 16-bit edge offsets; 0xFFFF means none (stored as 0) and turns off section scaling. */
void kezbsp_SetEdgeInfo(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* The table follows the order of the record: top Y, top X, bottom Y, bottom X, top tail,
	   bottom tail. A record whose third value is 0xFFFF sets iBtm_YOffset to 0 and the flag to 1. */
	u16 *const offsets[6] = { &iTop_YOffset, &iTop_XOffset, &iBtm_YOffset, &iBtm_XOffset,
				  &iTop_TailOffset, &iBtm_TailOffset };
	u8 rec[12];
	int i, none = 0;

	if (kez_copy_record_in(rec, arg, sizeof(rec)))
		return;
	for (i = 0; i < 6; i++) {
		u16 v = kez_le16(rec + 2 * i);

		if (v == 0xFFFF) {
			none = 1;
			v = 0;
		}
		*offsets[i] = v;
	}
	/* Written on every record that was read, so one with all six offsets present turns section
	   scaling back on. */
	findEdgeModeDisableSectionScaling = none;
}

/* Pixel targets of the calibration record: bottom R, G, B at +88, top R, G, B at +96. */
void kezbsp_SetCalValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 *rec = kmalloc(148, GFP_KERNEL);

	if (!rec)
		return;
	/* The targets change only when the whole record has arrived. If the allocation or the copy
	   fails, the six earlier values stay valid. */
	if (kez_copy_record_in(rec, arg, 148) == 0) {
		iBtm_RPixelTarget = kez_le16(rec + 88);
		iBtm_GPixelTarget = kez_le16(rec + 90);
		iBtm_BPixelTarget = kez_le16(rec + 92);
		iTop_RPixelTarget = kez_le16(rec + 96);
		iTop_GPixelTarget = kez_le16(rec + 98);
		iTop_BPixelTarget = kez_le16(rec + 100);
	}
	kfree(rec);
}

/* ==========================================================================================
 * Auto-colour / bypass data collection
 * ========================================================================================== */

static u8 *kez_acd_bp_start(void)
{
	/* Goes back over the records already written: with an index of 3 the start lies three record
	   sizes before the write pointer. Call it with the lock held and the pointer not NULL. */
	return m_ACD_BP_DATA_Ptr - (size_t)m_ACD_BP_write_idx * KEZ_ACD_BP_RECORD_SIZE;
}

/* The new collection is allocated before, the old one freed after, the swap under the lock:
 * the timer never writes into a freed buffer. */
void kezbsp_ACDBPSetCollectPageNum(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 *fresh = NULL, *old = NULL;
	u8 pages;

	if (get_user(pages, (const u8 __user *)arg)) {
		printk(KERN_INFO "f:error-ACDBPSetCollectPageNum: page count could not be read\n");
		return;
	}
	/* A page count of 0 allocates nothing and just closes the current collection. A failed
	   allocation ends the same way, with the old data gone and no collection open. */
	if (pages) {
		fresh = kzalloc((size_t)pages * KEZ_ACD_BP_RECORD_SIZE, GFP_KERNEL);
		if (!fresh)
			pages = 0;
	}
	/* The timer runs in softirq context, so bottom halves are kept off while the lock is held.
	   Otherwise a timer on the same CPU could interrupt the holder and spin on the lock for ever. */
	spin_lock_bh(&kez_acd_bp_lock);
	if (m_ACD_BP_DATA_Ptr)
		old = kez_acd_bp_start();
	m_ACD_BP_DATA_Ptr = fresh;
	m_ACD_BP_Page_Num = pages;
	m_ACD_BP_write_idx = 0;
	spin_unlock_bh(&kez_acd_bp_lock);
	kfree(old);
}

/* Hands the collection out once and closes it; without an open collection nothing is given. */
void kezbsp_ACDBPGetCollectData(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 *start = NULL;
	size_t len = 0;

	/* closed under the lock, copied out after: the copy may sleep */
	spin_lock_bh(&kez_acd_bp_lock);
	if (m_ACD_BP_DATA_Ptr) {
		start = kez_acd_bp_start();
		/* The length covers all pages asked for, not only those written. Pages not yet filled read
		   as zeros, because the buffer was zeroed when it was allocated. */
		len = (size_t)m_ACD_BP_Page_Num * KEZ_ACD_BP_RECORD_SIZE;
		/* With the pointer at NULL, a later set or get no longer finds this buffer. It now belongs
		   to this call alone, which frees it after the copy. */
		m_ACD_BP_DATA_Ptr = NULL;
		m_ACD_BP_write_idx = 0;
	}
	spin_unlock_bh(&kez_acd_bp_lock);
	if (!start) {
		printk(KERN_INFO "f:error-ACDBPGetCollectData: no collection is open\n");
		return;
	}
	kez_give_record(arg, start, len);
	kfree(start);
}
