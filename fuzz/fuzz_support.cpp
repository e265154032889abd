/*
 * Gives a fuzz target a throwaway root directory and an in-memory byte stream in place of a gSOAP
 * socket. init_process builds the root once and exports it through KEZ_ROOT;
 * install_handler_documents calls it first and fills that root. For each input, feed_set rewinds
 * the file-wide cursor and counters, which the callbacks placed by feed_install then advance. That
 * state has no lock, so one context is fed at a time.
 */
#include "fuzz_support.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdsoap2.h>

#include "common/identity.hpp"

namespace kez::fuzz {

namespace {

const uint8_t *g_data = nullptr;
size_t g_size = 0;
size_t g_pos = 0;
size_t g_piece = 1460;
size_t g_sent = 0;

size_t feed_frecv(struct soap *, char *buf, size_t len)
{
    // With 3000 bytes left, pieces of 1460 and a buffer at least that large, the reads give 1460,
    // 1460, 80 and then 0, which gSOAP takes as end of stream.
    size_t n = g_size - g_pos;
    if (n > len)
        n = len;
    if (n > g_piece)
        n = g_piece;
    memcpy(buf, g_data + g_pos, n);
    g_pos += n;
    return n;
}

int discard_fsend(struct soap *, const char *, size_t n)
{
    g_sent += n;
    return SOAP_OK;
}

std::string g_root;

// The UUID of the seeds' wsa:To.
const char kScannerUuid[] = "1c852a4d-b800-1f08-abcd-0123456789ab";

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

// The root goes when the fuzzer ends normally; after a crash it is left for a look.
void remove_root()
{
    // FTW_DEPTH visits a directory after its contents, so remove() finds it empty; FTW_PHYS keeps
    // the walk from following symbolic links out of the root.
    if (!g_root.empty())
        nftw(g_root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

const std::string &init_process()
{
    static const std::string root = [] {
        char dir[] = "/tmp/kez_fuzz_XXXXXX";
        if (!mkdtemp(dir))
            abort();
        setenv("KEZ_ROOT", dir, 1);
        const std::string tmp = std::string(dir) + "/tmp";
        mkdir(tmp.c_str(), 0755);
        // The NVRAM image names the scanner, so requests addressed to it get past the address
        // checks to the answers behind them.
        const std::string datafs = std::string(dir) + "/datafs";
        mkdir(datafs.c_str(), 0755);
        unsigned char nvram[KEZ_NVRAM_SIZE] = {};
        memcpy(nvram + KEZ_NVRAM_SERIAL_OFFSET, "FZ00000001", KEZ_NVRAM_SERIAL_LEN);
        memcpy(nvram + KEZ_NVRAM_UUID_OFFSET, kScannerUuid, KEZ_NVRAM_UUID_LEN);
        FILE *f = fopen((datafs + "/nvram.bin").c_str(), "wb");
        if (!f || fwrite(nvram, 1, sizeof nvram, f) != sizeof nvram)
            abort();
        fclose(f);
        const char *verbose = getenv("KEZ_FUZZ_VERBOSE");
        if (!verbose || strcmp(verbose, "1") != 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                close(null);
            }
        }
        // Registered after g_root was constructed, so the handler runs before the string is
        // destroyed.
        g_root = dir;
        atexit(remove_root);
        return std::string(dir);
    }();
    return root;
}

void install_handler_documents(const char *template_dir)
{
    const std::string &root = init_process();
    const std::string t(template_dir);
    const std::string setup = "mkdir -p '" + root + "/tmp/xml_tickets/DevMgmt' '" + root +
                              "/tmp/xml_tickets/eSCL' '" + root + "/web/eSCL' && cp '" + t + "'/* '" + root +
                              "/web/eSCL/' && cp '" + t + "/ScannerStatus.xml' '" + root +
                              "/tmp/xml_tickets/eSCL/' && echo '<a/>' > '" + root +
                              "/tmp/xml_tickets/DevMgmt/ProductConfigDyn.xml'";
    if (system(setup.c_str()) != 0)
        abort();
}

void feed_set(const uint8_t *data, size_t size, size_t piece)
{
    // The bytes are borrowed, not copied: they must outlive the reads.
    g_data = data;
    g_size = size;
    g_pos = 0;
    // A piece of 0 would make the first read return 0 and look like end of stream.
    g_piece = piece ? piece : 1;
    g_sent = 0;
}

void feed_install(struct soap *soap)
{
    soap->frecv = feed_frecv;
    soap->fsend = discard_fsend;
}

size_t feed_sent()
{
    return g_sent;
}

}  // namespace kez::fuzz
