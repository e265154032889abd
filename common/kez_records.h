/*
 * Records of the scanner-control protocol, shared by the WS-Scan and eSCL services, the device
 * program, the scan-engine driver and the firmware updater.
 *
 * Every record has one layout wherever it is used: little-endian, natural alignment, all fields
 * unsigned. The structs below lay the fields out at their wire offsets on any host with natural
 * alignment; the byte-exact wire form (independent of host byte order) is produced and read by
 * the kez_*_to_wire / kez_*_from_wire routines of records.hpp.
 *
 * This header is plain C (the driver is built with -std=gnu89) and also compiles as C++.
 */
#ifndef KEZ_COMMON_RECORDS_H
#define KEZ_COMMON_RECORDS_H

#ifdef __KERNEL__
#include <linux/types.h>
#include <linux/stddef.h>
#else
#include <stddef.h>
#include <stdint.h>
#endif

/* Compile-time checks that work in gnu89 as well as C++. */
#define KEZ_CONCAT_(a, b) a##b
#define KEZ_CONCAT(a, b) KEZ_CONCAT_(a, b)
#define KEZ_STATIC_ASSERT(cond, tag) \
	typedef char KEZ_CONCAT(kez_static_assert_##tag##_, __LINE__)[(cond) ? 1 : -1]

/* ------------------------------------------------------------------------------------------
 * Status codes (dwLastErr of ScannerStatus and BlockImageStatus)
 * ------------------------------------------------------------------------------------------ */
#define KVCE_OK                         0x0000u
#define KVCE_END_OF_SIDE                0x1005u /* last block of a page side */
#define KVCE_END_OF_INPUT               0x1006u /* normal end of input (stop record) */
#define KVCE_BLOCK_MORE                 0xFFFFu /* block of a page with more blocks to follow */
#define KVCE_ERROR_THRESHOLD            0x2000u /* codes above this are errors */
#define KVCE_ADF_MISPICK                0x2001u /* misfeed, no sheet picked */
#define KVCE_ADF_JAM                    0x2002u /* paper jam (driver) */
#define KVCE_ADF_JAM2                   0x2003u /* paper jam (outside the driver) */
#define KVCE_ADF_MULTIFEED              0x2004u /* multi-feed detected */
#define KVCE_ADF_DUPLEX_PAGE_TOO_LONG   0x2007u
#define KVCE_ADF_PAGE_TOO_SHORT         0x2008u
#define KVCE_ADF_COVER_OPEN             0x2009u /* feeder cover open or pre-scan check failed */
#define KVCE_PAGE_BYTECOUNT_ERR         0x200Du /* page byte count larger than a bank */
#define KVCE_ADF_EMPTY                  0x200Eu /* input tray empty */
#define KVCE_BUF4_NO_DATA               0x3000u
#define KVCE_WATCHDOG_NO_HIGHWATER      0x3001u
#define KVCE_PAGEINFO_BYTECOUNT_ERR     0x3002u
#define KVCE_AFE_OVERFLOW               0x3003u
#define KVCE_OVER_SCAN                  0x3004u
#define KVCE_MOTOR_STATUS_BASE          0x3100u /* 0x31xx: any other motor status xx */
#define KVCE_JOB_CANCELLED              0x4001u
#define KVCE_FW_SCN_ABORT_SCAN          0x4002u /* scan aborted (USB abort flag) */
#define KVCE_SCAN_ABORTED_NO_FLAG       0x4004u
#define KVCE_FW_UPDATE_REJECTED         0x7001u
#define KVCE_START_REJECTED             0x7006u
#define KVCE_PARAM_SWITCH_ERR           0x8003u
#define KVCE_PARAM_DUAL_PL              0x8004u
#define KVCE_JAM_CARD_TOO_SHORT         0x8005u
#define KVCE_JAM_CARD_TOO_LONG          0x8006u
#define KVCE_PARAM_ERR                  0x8007u
#define KVCE_LONGPAGE_BUS_POWER         0x800Cu

/* ------------------------------------------------------------------------------------------
 * ScanParam, 132 bytes
 * ------------------------------------------------------------------------------------------ */
#define KEZ_SCANPARAM_SIZE 132

/* dwADF values (the low byte is the driver's ScanMode) */
#define KEZ_ADF_FLATBED          0u
#define KEZ_ADF_DUPLEX           4u
#define KEZ_ADF_TOP_ONLY         5u
#define KEZ_ADF_SIMPLEX          6u
#define KEZ_ADF_DUPLEX_ESCL      7u
#define KEZ_ADF_DUPLEX_LONG      12u
#define KEZ_ADF_SIMPLEX_LONG     14u

/* dwImageProcess bits */
#define ImagePipeline_SH_CORRECT_EN                (1u << 0)
#define ImagePipeline_CM_EN                        (1u << 1)
#define ImagePipeline_CDL_CDLEN                    (1u << 2)
#define ImagePipeline_FILTER_ONE_EN                (1u << 3)
#define ImagePipeline_WAVE_GAMMA_EN                (1u << 4)
#define ImagePipeline_CM_BEFORE_GAMMA_EN           (1u << 5)
#define ImagePipeline_CR_EN                        (1u << 6)
#define ImagePipeline_SUBLINETM_TB_EN              (1u << 7)
#define ImagePipeline_LONG_PAGE_MODE_EN            (1u << 8)
#define ImagePipeline_GAMMA_EN                     (1u << 15)
#define ImagePipeline_MULTI_PAGE_SHADING_MODE      (1u << 16)
#define ImagePipeline_IMAGEMODE_EN                 (1u << 17)
#define ImagePipeline_AUTO_COLOR_DETECTION         (1u << 18)
#define ImagePipeline_AUTO_CROPPING                (1u << 19)
#define ImagePipeline_AUTO_BLANK_PAGE              (1u << 20)
#define ImagePipeline_AUTO_BYPASS_SEPARATE_POINT   (1u << 21)
#define ImagePipeline_AUTO_THRESHOLD               (1u << 22)
#define ImagePipeline_AUTO_DESKEW                  (1u << 23)
#define ImagePipeline_AUTO_ORIENTATION             (1u << 24)
#define ImagePipeline_AUTO_EDGE_ERASE              (1u << 25)

/* dwPipelineTestBits bits */
#define ImagePipelineTest_STARTSTOP_WITH_LINE_MODE (1u << 0)
#define ImagePipelineTest_REMOVE_DUMMY_IMG_EN      (1u << 3)
#define ImagePipelineTest_DUAL_BOTTOM_FIRST_EN     (1u << 5)
#define ImagePipelineTest_NEW_FAKE_EDGE_EN         (1u << 6)
#define ImagePipelineTest_NEW_FIX_STREAKLINE_EN    (1u << 7)
#define ImagePipelineTest_DETECT_STREAKLINE_EP_EN  (1u << 8)
#define ImagePipelineTest_SHADING_DRAM_MODE        (1u << 9)
#define ImagePipelineTest_PIXEL_LUMP_EN            (1u << 12)
#define ImagePipelineTest_PIXEL_SKIP_EN            (1u << 13)
#define ImagePipelineTest_OVERLAY_DRAM_MANUALCROP  (1u << 16)
#define ImagePipelineTest_TONE_CURVE_REVERSE_LOAD  (1u << 17)
#define ImagePipelineTest_KEEP_FILL_COLOR          (1u << 20)
#define ImagePipelineTest_CARRIER_SHEET_SCAN       (1u << 21)
#define ImagePipelineTest_MULTIPICK_CONTINUE       (1u << 22)
#define ImagePipelineTest_MULTIPICK_STOP           (1u << 23)
#define ImagePipelineTest_SEC5_SCALE_COMP_DISABLE  (1u << 24)
#define ImagePipelineTest_SET_BW_BLACK_IS_ZERO     (1u << 25)
#define ImagePipelineTest_CONTINUOUS_PERFORATED    (1u << 26)
#define ImagePipelineTest_DUMMY_IMAGE_RULE         (1u << 31)

/* byMiscOptions bits */
#define KEZ_MISC_BLACK_BACKGROUND   (1u << 0)
#define KEZ_MISC_MULTIFEED_REPORT   (1u << 2)
#define KEZ_MISC_OVERSCAN           (1u << 3)

/* byChannelDropOut values */
#define KEZ_DROPOUT_NONE   6u
#define KEZ_DROPOUT_RED    1u
#define KEZ_DROPOUT_GREEN  2u
#define KEZ_DROPOUT_BLUE   3u

/* wImageOutputMode job codes */
#define KEZ_JOB_COLOR  11u
#define KEZ_JOB_GRAY   101u
#define KEZ_JOB_BW     166u

/* byReserved96, the source byte */
#define KEZ_SOURCE_USB      0u
#define KEZ_SOURCE_NETWORK  1u

struct KezScanWindow {
	uint32_t xPos;
	uint32_t yPos;
	uint32_t xExtent;
	uint32_t yExtent;
};

typedef struct ScanParam {
	uint32_t dwADF;                    /* 0 */
	uint8_t byInDataType;              /* 4 */
	uint8_t byOutDataType;             /* 5 */
	uint8_t byInPixelBits;             /* 6 */
	uint8_t byOutPixelBits;            /* 7 */
	uint32_t dwWidthPixels;            /* 8 */
	uint32_t dwWidthBytes;             /* 12 */
	uint16_t wXresolution;             /* 16 */
	uint16_t wYresolution;             /* 18 */
	struct KezScanWindow ScanWindow;   /* 20 */
	uint32_t dwPaperWidth;             /* 36 */
	uint32_t dwPaperHeight;            /* 40 */
	uint16_t wXScaleRatio;             /* 44 */
	uint16_t wYScaleRatio;             /* 46 */
	uint8_t byScaleRatio;              /* 48 */
	uint8_t byRotateMode_Bottom;       /* 49 */
	uint8_t byRotateMode_Top;          /* 50 */
	uint8_t byChannelDropOut;          /* 51 */
	uint8_t byCompression;             /* 52 */
	uint8_t byMPSMode;                 /* 53 */
	uint16_t wImageOutputMode;         /* 54 */
	uint32_t dwImageProcess;           /* 56 */
	uint8_t byOverScanLines;           /* 60 */
	uint8_t byGrayFromBuf1;            /* 61 */
	uint8_t byContrastBrightness;      /* 62 */
	uint8_t byHalftoneThreshold;       /* 63 */
	uint8_t byThresholdRandomRange;    /* 64 */
	uint8_t byHalftoneDitherPattern;   /* 65 */
	uint8_t bySpecialMode;             /* 66 */
	uint8_t byMiscOptions;             /* 67 */
	uint8_t byPDFType;                 /* 68 */
	uint8_t bySharpSmooth;             /* 69 */
	uint8_t byCTMode;                  /* 70 */
	uint8_t byCBYUVMode;               /* 71 */
	uint32_t dwRealLineNum;            /* 72 */
	uint32_t dwPipelineTestBits;       /* 76 */
	uint8_t byFillColor[3];            /* 80 */
	uint8_t byFillGray;                /* 83 */
	uint8_t byUnused84[8];             /* 84 */
	uint8_t byAutoCropSensitivity;     /* 92 */
	uint8_t byBlankPageSensitivity;    /* 93 */
	uint8_t byColorDetectSensitivity;  /* 94 */
	uint8_t byAutoColorDetectionMode;  /* 95 */
	uint8_t byReserved96;              /* 96: source, 1 network client, 0 USB client */
	uint8_t byTIFType;                 /* 97 */
	uint8_t byUnused98[2];             /* 98 */
	uint32_t dwPageLimit;              /* 100 */
	uint8_t byUnused104[4];            /* 104 */
	uint32_t dwReserved[6];            /* 108 */
} ScanParam;

KEZ_STATIC_ASSERT(sizeof(ScanParam) == KEZ_SCANPARAM_SIZE, scanparam_size);
KEZ_STATIC_ASSERT(offsetof(ScanParam, dwImageProcess) == 56, scanparam_imageprocess);
KEZ_STATIC_ASSERT(offsetof(ScanParam, byReserved96) == 96, scanparam_reserved96);
KEZ_STATIC_ASSERT(offsetof(ScanParam, dwPageLimit) == 100, scanparam_pagelimit);
KEZ_STATIC_ASSERT(offsetof(ScanParam, dwReserved) == 108, scanparam_reserved);

/* ------------------------------------------------------------------------------------------
 * BlockImageStatus, 64 bytes
 * ------------------------------------------------------------------------------------------ */
#define KEZ_BLOCKIMAGESTATUS_SIZE 64

/* byFlowStatus of the page-end ("dummy") record */
#define KEZ_FLOW_NEXT_PAGE   2u
#define KEZ_FLOW_NO_PAPER    4u

typedef struct BlockImageStatus {
	uint32_t dwLastErr;            /* 0 */
	uint16_t wReserved4;           /* 4 */
	uint8_t byFlowStatus;          /* 6: page-end record: 2 next page, 4 no more paper */
	uint8_t byReserved7;           /* 7 */
	uint16_t wReserved8;           /* 8 */
	uint8_t byReserved10;          /* 10 */
	uint8_t bySide;                /* 11: 1 bottom (back), 0 top (front) */
	uint16_t wPageIndex;           /* 12 */
	uint8_t byRecordKind;          /* 14: 2 in every block record */
	uint8_t byValid;               /* 15: 1 in every record the driver writes */
	uint32_t dwPageLines;          /* 16: line count of the page (last block), else 0 */
	uint32_t dwPixelsPerLine;      /* 20 */
	uint32_t dwLinePitch;          /* 24: bytes per line rounded up to 128 */
	uint32_t dwBytesPerLine;       /* 28 */
	uint32_t dwBankBytes;          /* 32: bank size, a multiple of 131072 */
	uint32_t dwLastBlockEffBytes;  /* 36: valid bytes of this block */
	uint32_t dwRingBlocks;         /* 40: block files in the ring */
	uint32_t dwReserved44;         /* 44 */
	uint8_t byColorType;           /* 48 */
	uint8_t byDetectedColor;       /* 49 */
	uint8_t byAutoModeByte2;       /* 50 */
	uint8_t byRotation;            /* 51 */
	uint32_t dwAutoModeWord;       /* 52 */
	uint16_t wAutoFlags;           /* 56: low byte auto crop applied, high byte blank page */
	uint8_t byDataCheck;           /* 58: multi-feed check result */
	uint8_t byReserved59[5];       /* 59 */
} BlockImageStatus;

KEZ_STATIC_ASSERT(sizeof(BlockImageStatus) == KEZ_BLOCKIMAGESTATUS_SIZE, blockimagestatus_size);
KEZ_STATIC_ASSERT(offsetof(BlockImageStatus, dwLastBlockEffBytes) == 36, blockimagestatus_eff);
KEZ_STATIC_ASSERT(offsetof(BlockImageStatus, byDataCheck) == 58, blockimagestatus_datacheck);

/* ------------------------------------------------------------------------------------------
 * ScannerStatus, 32 bytes
 * ------------------------------------------------------------------------------------------ */
#define KEZ_SCANNERSTATUS_SIZE 32

/* wFWInfo states */
#define KEZ_FW_IDLE        0u
#define KEZ_FW_BUSY        4u
#define KEZ_FW_AUTOSTART   16u
#define KEZ_FW_UPD_READY   0u
#define KEZ_FW_UPD_READY_NOGUARD 6u
#define KEZ_FW_UPD_BURNING 7u

/* wSensorStatus bits */
#define KEZ_SENSOR_HATCH_OPEN     (1u << 0)
#define KEZ_SENSOR_PAPER_PRESENT  (1u << 1)

typedef struct ScannerStatus {
	uint32_t dwLastErr;        /* 0 */
	uint16_t wFWInfo;          /* 4 */
	uint8_t byFlowStatus;      /* 6 */
	uint8_t byID;              /* 7 */
	uint16_t wSensorStatus;    /* 8 */
	uint8_t byBurnPercent;     /* 10: firmware burn progress (update mode) */
	uint8_t byReserved11[3];   /* 11 */
	uint8_t byImageVariant;    /* 14: firmware image variant asked for (update mode) */
	uint8_t byReserved15[7];   /* 15 */
	uint8_t byFeederFlag;      /* 22: read by the eSCL status with the feeder codes */
	uint8_t byReserved23[7];   /* 23 */
	uint8_t byPowerDown;       /* 30: 1 in power-down */
	uint8_t byReserved31;      /* 31 */
} ScannerStatus;

KEZ_STATIC_ASSERT(sizeof(ScannerStatus) == KEZ_SCANNERSTATUS_SIZE, scannerstatus_size);
KEZ_STATIC_ASSERT(offsetof(ScannerStatus, byFeederFlag) == 22, scannerstatus_feederflag);
KEZ_STATIC_ASSERT(offsetof(ScannerStatus, byPowerDown) == 30, scannerstatus_powerdown);

/* ------------------------------------------------------------------------------------------
 * ActionCommand, 16 bytes
 * ------------------------------------------------------------------------------------------ */
#define KEZ_ACTIONCOMMAND_SIZE 16
#define KEZ_ACTION_SIGNATURE   0x00000220u

/* Operations */
#define KEZ_OP_IMAGE      0x00u /* image socket: 4 block status, 7 cancel */
#define KEZ_OP_INQUIRY    0x12u /* no payload */
#define KEZ_OP_STOP       0x14u /* no payload */
#define KEZ_OP_READ       0x28u /* payload read after the answer */
#define KEZ_OP_WRITE      0x2Au /* payload written after the answer */

/* Subcodes */
#define KEZ_SUB_BLOCKSTATUS   4u
#define KEZ_SUB_CANCEL        7u
#define KEZ_SUB_STATUS        2u
#define KEZ_SUB_BURNPROGRESS  8u
#define KEZ_SUB_STOPSCAN      6u
#define KEZ_SUB_GAMMASTR      75u
#define KEZ_SUB_OPTIONBLOCK   80u
#define KEZ_SUB_COLORMATRIX   13u
#define KEZ_SUB_GAMMATABLE    12u
#define KEZ_SUB_FIRMWARE      8u

/* wDTQ of the gamma table command */
#define KEZ_GAMMA_RED    2u
#define KEZ_GAMMA_GREEN  3u
#define KEZ_GAMMA_BLUE   4u
#define KEZ_GAMMA_MONO   5u

typedef struct ActionCommand {
	uint32_t dwSignature;  /* 0: 0x220 */
	uint8_t byOPCode;      /* 4 */
	uint8_t byZero5;       /* 5 */
	uint8_t bySubCode;     /* 6 */
	uint8_t byZero7;       /* 7 */
	uint16_t wDTQ;         /* 8 */
	uint16_t wZero10;      /* 10 */
	uint32_t dwLength;     /* 12: payload length in bytes */
} ActionCommand;

KEZ_STATIC_ASSERT(sizeof(ActionCommand) == KEZ_ACTIONCOMMAND_SIZE, actioncommand_size);

/* ------------------------------------------------------------------------------------------
 * GammaStr, 10 bytes: five 16-bit fields (two carry the byte prefix but are 16-bit)
 * ------------------------------------------------------------------------------------------ */
#define KEZ_GAMMASTR_SIZE 10

typedef struct GammaStr {
	uint16_t wGamma;
	uint16_t byBrightness;
	uint16_t byContrast;
	uint16_t wHighlight;
	uint16_t wShadow;
} GammaStr;

KEZ_STATIC_ASSERT(sizeof(GammaStr) == KEZ_GAMMASTR_SIZE, gammastr_size);

/* Gamma channel table: 255 16-bit entries, entry k the smallest input reaching level k + 1 */
#define KEZ_GAMMA_ENTRIES 255
#define KEZ_GAMMA_TABLE_BYTES 510

/* Tone curve file: 65536 16-bit entries */
#define KEZ_TONE_CURVE_ENTRIES 65536

/* Acknowledgement of a consumed block on the image socket: a 32-bit integer 1 */
#define KEZ_BLOCK_ACK 1u

#endif /* KEZ_COMMON_RECORDS_H */
