// Command-line options. "-b N" carries a number that the updater reads and has no use for; every
// other argument is ignored.
#include <cstdlib>

#include "fwsend/messages.hpp"
#include "fwsend/update_flow.hpp"

namespace fwsend {

void read_command_line(const std::vector<std::string>& args, Console& console, int language) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() < 2 || args[i][1] != 'b') continue;
        if (i + 1 >= args.size()) {
            ShowMessage(console, kMsgNoFollowingArgument, language);
            continue;
        }
        (void)std::strtol(args[++i].c_str(), nullptr, 0);
    }
}

}  // namespace fwsend
