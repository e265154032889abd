// The device key and the protected form of the /datafs passwords (see datafs_secret.hpp).
#include "datafs_secret.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "common/paths.hpp"
#include "datafs_config.h"

namespace kez::davu {

namespace {

constexpr char prefix[] = "enc1:";
constexpr size_t prefix_length = sizeof prefix - 1;
constexpr size_t key_size = 32;
constexpr size_t iv_size = 12;
constexpr size_t tag_size = 16;

// Key bytes, wiped when they go.
struct Key {
    unsigned char bytes[key_size] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool read_all(int fd, unsigned char *to, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, to + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += (size_t)n;
    }
    return true;
}

bool write_all(int fd, const unsigned char *from, size_t size)
{
    size_t put = 0;
    while (put < size) {
        ssize_t n = write(fd, from + put, size - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += (size_t)n;
    }
    return true;
}

// A new key in a file of its own, linked into place only once whole: of two processes making
// the first key at once, one link succeeds and both then read that key.
void create_key(const std::string &path)
{
    Key key;
    int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    bool ok = random >= 0 && read_all(random, key.bytes, key_size);
    if (random >= 0)
        close(random);
    if (!ok)
        return;
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0)
        return;
    ok = fchmod(fd, 0600) == 0 && write_all(fd, key.bytes, key_size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        link(tmp.c_str(), path.c_str());
    unlink(tmp.c_str());
}

bool load_key(Key *key)
{
    const std::string path = kez::path("/datafs/netcore.key");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        create_key(path);
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && st.st_size == (off_t)key_size && read_all(fd, key->bytes, key_size);
    close(fd);
    return ok;
}

std::string base64(const unsigned char *bytes, size_t size)
{
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&text[0]), bytes, (int)size);
    text.resize(n > 0 ? (size_t)n : 0);
    return text;
}

bool unbase64(const std::string &text, std::vector<unsigned char> *bytes)
{
    if (text.empty() || text.size() % 4)
        return false;
    bytes->assign(text.size() / 4 * 3, 0);
    int n = EVP_DecodeBlock(bytes->data(), reinterpret_cast<const unsigned char *>(text.data()), (int)text.size());
    if (n < 0)
        return false;
    size_t padding = text[text.size() - 1] == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    bytes->resize((size_t)n - padding);
    return true;
}

}  // namespace

bool is_protected(const std::string &stored)
{
    return stored.compare(0, prefix_length, prefix) == 0;
}

bool protect_secret(const std::string &text, std::string *stored)
{
    stored->clear();
    if (text.empty())
        return true;
    Key key;
    if (!load_key(&key))
        return false;
    std::vector<unsigned char> sealed(iv_size + text.size() + tag_size);
    unsigned char *iv = sealed.data();
    unsigned char *cipher = iv + iv_size;
    unsigned char *tag = cipher + text.size();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    bool ok = ctx && RAND_bytes(iv, iv_size) == 1 &&
              EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.bytes, iv) == 1 &&
              EVP_EncryptUpdate(ctx, cipher, &n, reinterpret_cast<const unsigned char *>(text.data()),
                                (int)text.size()) == 1 &&
              EVP_EncryptFinal_ex(ctx, cipher + n, &last) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, tag_size, tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (ok)
        *stored = prefix + base64(sealed.data(), sealed.size());
    return ok;
}

bool reveal_secret(const std::string &stored, std::string *clear)
{
    clear->clear();
    if (!is_protected(stored)) {
        *clear = stored;
        return true;
    }
    std::vector<unsigned char> sealed;
    if (!unbase64(stored.substr(prefix_length), &sealed) || sealed.size() < iv_size + tag_size)
        return false;
    Key key;
    if (!load_key(&key))
        return false;
    const size_t size = sealed.size() - iv_size - tag_size;
    unsigned char *iv = sealed.data();
    unsigned char *cipher = iv + iv_size;
    unsigned char *tag = cipher + size;
    std::vector<unsigned char> plain(size + 1);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.bytes, iv) == 1 &&
              EVP_DecryptUpdate(ctx, plain.data(), &n, cipher, (int)size) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, tag_size, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx, plain.data() + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (ok)
        clear->assign(reinterpret_cast<const char *>(plain.data()), size);
    OPENSSL_cleanse(plain.data(), plain.size());
    return ok;
}

}  // namespace kez::davu

extern "C" int netcore_reveal_secret(const char *stored, char *out, int size)
{
    if (!stored || !out || size < 1)
        return -1;
    std::string clear;
    bool ok = kez::davu::reveal_secret(stored, &clear) && clear.size() < (size_t)size;
    if (ok)
        std::memcpy(out, clear.c_str(), clear.size() + 1);
    OPENSSL_cleanse(&clear[0], clear.size());
    return ok ? 0 : -1;
}
