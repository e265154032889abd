// Writes the three small firmware images that stand in for the real ones, as the updater's
// resources and as test data: fwimage_120.bin, fwimage_127.bin and fwimage_130.bin in the given
// folder. Each is an opaque container that starts with "PNCP"; 127 and 130 hold the same image,
// and 120 is a different one of another size.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ImageDesc {
    int resource;
    uint32_t size;
    uint32_t seed;
};

const ImageDesc kImages[] = {
    {120, 40960, 0x120u},
    {127, 42900, 0x127u},
    {130, 42900, 0x127u},
};

std::vector<uint8_t> make_image(const ImageDesc& desc) {
    std::vector<uint8_t> image(desc.size);
    const char magic[4] = {'P', 'N', 'C', 'P'};
    for (int i = 0; i < 4; ++i) image[i] = uint8_t(magic[i]);
    uint32_t x = desc.seed;
    for (std::size_t i = 4; i < image.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        image[i] = uint8_t(x >> 24);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    for (const ImageDesc& desc : kImages) {
        const std::string path =
            std::string(argv[1]) + "/fwimage_" + std::to_string(desc.resource) + ".bin";
        const std::vector<uint8_t> image = make_image(desc);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(image.data(), 1, image.size(), f) != image.size()) {
            std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
            if (f != nullptr) std::fclose(f);
            return 1;
        }
        if (std::fclose(f) != 0) {
            std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
