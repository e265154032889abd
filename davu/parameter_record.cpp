#include "parameter_record.hpp"

#include <cstring>

#include "common/records.hpp"
#include "library_state.hpp"
#include "platform/kvcc/kvcc.h"

namespace kez::davu {

std::mutex &parameter_record_lock()
{
    static std::mutex lock;
    return lock;
}

bool ParameterRecord::read()
{
    return kvcc_read_h1_parameter(davu_kvc_fd.load(), bytes_.data(), (int)bytes_.size(), kind_) == 0;
}

bool ParameterRecord::write() const
{
    return kvcc_write_h1_parameter(davu_kvc_fd.load(), bytes_.data(), (int)bytes_.size(), kind_) == 0;
}

int ParameterRecord::number(size_t offset) const
{
    if (offset + 4 > bytes_.size())
        return 0;
    return (int)kez::le32(bytes_.data() + offset);
}

void ParameterRecord::set_number(size_t offset, int value)
{
    if (offset + 4 <= bytes_.size())
        kez::put_le32(bytes_.data() + offset, (uint32_t)value);
}

std::string ParameterRecord::text(size_t offset, size_t field) const
{
    if (offset >= bytes_.size())
        return {};
    const size_t room = std::min(field, bytes_.size() - offset);
    const char *p = reinterpret_cast<const char *>(bytes_.data() + offset);
    return std::string(p, strnlen(p, room));
}

bool ParameterRecord::set_text(size_t offset, size_t field, const char *text)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (offset + field > bytes_.size() || n + 1 > field)
        return false;
    std::memset(bytes_.data() + offset, 0, field);
    std::memcpy(bytes_.data() + offset, text, n);
    return true;
}

}  // namespace kez::davu
