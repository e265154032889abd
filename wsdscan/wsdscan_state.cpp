#include "wsdscan/wsdscan_state.hpp"

namespace wsdscan {

std::atomic<int> g_command_fd{-1};
std::atomic<int> g_image_fd{-1};
char g_host_text[kHostTextSize] = "";

std::mutex g_job_lock;
std::condition_variable g_job_changed;
JobHistorySlot g_job_history[kJobSlots];
int g_next_job_id = 1;
CurrentJob g_job;

EventingState* const g_eventing = new EventingState;
EventQueue* const g_event_queue = new EventQueue;

}  // namespace wsdscan
