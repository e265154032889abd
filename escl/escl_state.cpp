// The eSCL part's process-wide state, defined in one place, in the groups of escl_state.hpp,
// which says what guards each.
#include "escl/escl_state.hpp"

#include "escl/engine/escl_engine.h"

// ---- atomics ------------------------------------------------------------------------------------

extern "C" {

std::atomic<pthread_t> receiveimage_thread{0};
std::atomic<int> g_esclscan_src{ESCL_SRC_ETH0};
std::atomic<int> escl_scan_job_id{0};
std::atomic<int> escl_scanning_scanjob_id{0};
std::atomic<int> FBorADF{0};
std::atomic<int> scan_resolution{0};
std::atomic<int> scan_paperH{0};
std::atomic<int> m_isBlockReady{0};
std::atomic<int> Scan_Finish_Type{0};
std::atomic<int> scanning_sts_change{0};
std::atomic<int> g_is_reserverdjobsScan{0};
std::atomic<int> g_job_number{0};
std::atomic<int> is_blk_mode{1};
std::atomic<int> blk_mode_fd{-1};

}  // extern "C"

namespace kez::davu {

std::atomic<int> cancelflag{0};
std::atomic<int> AUTO_THRESHOLD_flg{0};
std::atomic<long> AgeTime_before{0};
std::atomic<long> AgeTime{0};
std::atomic<int> image_file_type{0};

// ---- escl_parse_mutex ---------------------------------------------------------------------------

std::mutex escl_parse_mutex;
int escl_scan_pdf = 0;
int scan_withRJ = 0;
int SinglePageMode = 0;
std::uint32_t Multipick_dwIgnoreAreaExtent = 0;
int IQ_Test = 0;
std::int16_t dbColorMatrixParam[9] = {};
int GammaTableSettingValue = 0;
std::uint16_t pGammaPellam_R[255] = {};
std::uint16_t pGammaPellam_G[255] = {};
std::uint16_t pGammaPellam_B[255] = {};

}  // namespace kez::davu

// ---- scan_job_mutex -----------------------------------------------------------------------------

extern "C" {

int scan_job_status = 0;
int scanning_job_status = 0;
int scan_errcode = 0;
int scan_image_count = 0;
int send_image_count = 0;
ScanParam g_scanparam{};
int scan_imginfo_idx = 0;
int flag_forimginfo = 0;
int jobstat_lock = 0;

}  // extern "C"

namespace kez::escl {

std::mutex scan_job_mutex;
std::vector<ImageInfo> &imageinfolist = *new std::vector<ImageInfo>;
int front_side_count = 0;
int back_side_count = 0;

// ---- handover_mutex -----------------------------------------------------------------------------

std::mutex handover_mutex;
// Never destroyed, like imageinfolist: a receive thread may still wait on it while the host exits.
std::condition_variable &handover_cv = *new std::condition_variable;

}  // namespace kez::escl

extern "C" {

BlockImageStatus g_current_blk_status{};
int m_isBlockStatusReady = 0;
int m_BLK_CNT = 0;
std::atomic<int> m_isCurrnetBlockSent{0};

}  // extern "C"

// ---- job_owner_mutex ----------------------------------------------------------------------------

namespace kez::escl {

std::mutex job_owner_mutex;
// Never destroyed: a request thread may still ask for an owner while the host exits.
std::vector<JobOwner> &job_owners = *new std::vector<JobOwner>;

}  // namespace kez::escl

// ---- the other locks ----------------------------------------------------------------------------

namespace kez::escl {

std::mutex start_mutex;
std::mutex action_mutex;

}  // namespace kez::escl
