// Message table of the console output. The Chinese texts are kept here in UTF-8; the console
// back end writes them in the Traditional Chinese code page (Big5).
#include "fwsend/messages.hpp"

namespace fwsend {
namespace {

struct MessagePair {
    const char* english;
    const char* chinese;
};

// clang-format off
const MessagePair kMessages[kMsgCount] = {
    {"Warning - no following argument!!\n", "警告 - no following argument!!\n"},
    {"Get device descriptor error!!\n", "獲取設備描述符的錯誤!!\n"},
    {"Device found!!\n", "設備發現!!\n"},
    {"Device not found!!\nEnd program...\n", "設備未找到!!\n結束 程序...\n"},
    {"Loading firmware...\n", "固件裝載中...\n"},
    {"Loading firmware (find resource) error!!\n", "加載固件（查找資源）錯誤!!\n"},
    {"Loading firmware (load resource) error!!\n", "加載固件（負載資源）錯誤!!\n"},
    {"Loading firmware (lock resource) error!!\n", "加載固件（鎖定資源）錯誤!!\n"},
    {"Loading firmware (resource length is zero) error!!\n", "加載固件（資源長度為零）錯誤!!\n"},
    {"\n", "\n"},
    {"Checking firmware...\n", "Checking firmware...\n"},
    {"Device is busy... Please wait...\n", "設備忙碌中... 請稍候...\n"},
    {"Check device status error!!\n", "檢查設備狀態錯誤!!\n"},
    {"Device is not responsed!!\n", "設備未得到回覆!!\n"},
    {"Sending firmware...\n", "發送韌體...\n"},
    {"Send FW command error!!\n", "發送韌體命令錯誤!!\n"},
    {"Send FW data error!!\n", "發送韌體數據錯誤!!\n"},
    {"FW Upgrade! Please wait...\n", "韌體升級，請稍候...\n"},
    {"Please reboot Scanner... \n", "請重啟掃描器...\n"},
    {"Burning firmware done!!\n", "升級韌體完畢!!\n"},
    {"Burning firmware error!!\n", "升級韌體錯誤!!\n"},
    {"USB timeout error!!\n", "USB超時錯誤!!\n"},
    {"Get USB overlapped result error!!\n", "獲取USB重疊結果錯誤!!\n"},
    {"Write to USB error!!\n", "寫入USB錯誤!!\n"},
    {"Read from USB error!!\n", "讀取USB錯誤!!\n"},
    {"Request and return USB data size not matched!!\n", "請求與並返回USB數據大小不匹配!!\n"},
    {"Failed to close WIA!! Please restart your computer and update again!!\n",
     "關閉WIA失敗!! 請重新啟動電腦，再更新一次!!\n"},
    {"Close WIA!! Please wait...\n", "關閉WIA!! 請稍候...\n"},
    {"During firmware update, please make sure device power is satble.\n",
     "在韌體更新期間，請確保設備電源穩定。\n"},
    {"The ZQ Scan application is currently in use with another task or another user on this "
     "computer.  Please wait until the other task is complete and then try again.\n",
     "ZQ Scan 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。\n"},
    {"The ZQ Scan application is currently in use with another task or another user on this "
     "computer.  Please wait until the other task is complete and then try again...\n",
     "ZQ Scan 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。。。\n"},
    {"The Halvern application is currently in use with another task or another user on this "
     "computer.  Please wait until the other task is complete and then try again.\n",
     "Halvern 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。\n"},
};
// clang-format on

}  // namespace

const char* message_text(int index, int language) {
    if (index < 0 || index >= kMsgCount) return "";
    return language == kChinese ? kMessages[index].chinese : kMessages[index].english;
}

void ShowMessage(Console& console, int index, int language) {
    console.write(std::string(message_text(index, language)) + "\n");
}

const char* progress_text(int language) {
    return language == kChinese ? "韌體更新中" : "Burning firmware";
}

const char* progress_done_text(int language) {
    return language == kChinese ? "韌體更新中" : "Burning firmware. Please wait";
}

int language_for(uint16_t lang_id) { return lang_id == kLangChineseTaiwan ? kChinese : kEnglish; }

}  // namespace fwsend
