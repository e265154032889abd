// What the I/O tests share: the writes the device program's network server received (its
// test-only read kind), the hexBinary form of a text and a message's element parsed with Mini-XML.
#pragma once

#include <mxml.h>

#include <string>
#include <vector>

#include "platform/kvcc/kvcc.h"

namespace kez::test {

inline std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

struct NetServerWrite {
    int kind;
    std::string data;
};

// Every write the device program's network server received, in order.
inline std::vector<NetServerWrite> writes_received()
{
    std::vector<NetServerWrite> out;
    const int fd = kvcc_connect(KVCC_CMD_SOCKET);
    if (fd < 0)
        return out;
    std::vector<unsigned char> buf(1 << 20);
    const int rc = kvcc_read_NetworkServer(fd, KVCC_NS_READ_SIM_WRITES, buf.data(), (int)buf.size());
    kvcc_close(fd);
    if (rc != 0)
        return out;
    auto le = [&](size_t at) { return buf[at] | buf[at + 1] << 8 | buf[at + 2] << 16 | (unsigned)buf[at + 3] << 24; };
    const unsigned count = le(0);
    size_t at = 4;
    for (unsigned k = 0; k < count && at + 12 <= buf.size(); ++k) {
        const unsigned length = le(at + 4);
        if (at + 12 + length > buf.size())
            break;
        out.push_back({(int)le(at), std::string((const char *)&buf[at + 12], length)});
        at += 12 + length;
    }
    return out;
}

// The decoded text of the first element of that name in a message, parsed with Mini-XML.
inline std::string element_text(const std::string &message, const char *name)
{
    mxml_node_t *tree = mxmlLoadString(nullptr, ("<m>" + message + "</m>").c_str(), MXML_OPAQUE_CALLBACK);
    if (!tree)
        return "<unparsable>";
    std::string text = "<missing>";
    if (mxml_node_t *e = mxmlFindElement(tree, tree, name, nullptr, nullptr, MXML_DESCEND)) {
        text.clear();
        for (mxml_node_t *c = mxmlGetFirstChild(e); c; c = mxmlGetNextSibling(c))
            if (const char *o = mxmlGetOpaque(c))
                text += o;
    }
    mxmlDelete(tree);
    return text;
}

}  // namespace kez::test
