/*
 * Ultrasonic multi-feed sensing and the paper sensors. Filled in with their part; until then
 * each routine records its call.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

u32 PPSenPWMValue;
u8 gUntraSonicEnable;
u8 UltraIntrReEN;
u8 iMPDA_Finish;
u8 iMULTIFEEDFLAG;

/* One ADC sample of the current ultrasonic detect mode (uADCValue), from the sensor handler. */
KEZ_STAGE_PENDING(kezbsp_UltraSonic_Sample)

KEZ_CMD_PENDING(kezbsp_EnableUltrasonic)
KEZ_CMD_PENDING(kezbsp_DisableUltrasonic)
KEZ_CMD_PENDING(kezbsp_GetUltraSonicCalibrationData)
KEZ_CMD_PENDING(kezbsp_GetGapSensorCalibrationData)
KEZ_CMD_PENDING(kezbsp_ProcessUltraSonicBaseValue)
KEZ_CMD_PENDING(kezbsp_GetUltraSonicBaseValue)
KEZ_CMD_PENDING(kezbsp_GetUltraSonicCurrentValue)
KEZ_CMD_PENDING(kezbsp_GetUltraSonicPPCalibrationData)
KEZ_CMD_PENDING(kezbsp_TuneUltraSonicPWM)
KEZ_CMD_PENDING(kezbsp_PP_Sensor_Calibration)
KEZ_CMD_PENDING(kezbsp_GetPPSenPWMCalibrationData)
KEZ_CMD_PENDING(kezbsp_Get_PP_SCAN_Sen_BIST_Status)
KEZ_CMD_PENDING(kezbsp_GetPPSenADCValue)
