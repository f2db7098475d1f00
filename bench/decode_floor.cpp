// The decode floor of the catalogue benchmark: the given JPEG files decoded in this process by
// libjpeg-turbo as the JPEG module has them decoded (full size; grey files as grey, colour
// files as RGB, CMYK files as CMYK; the default DCT and upsampling; one line per read), each
// with a decompressor of its own, lines dropped. What no catalogue printer can go below.
//
//   decode_floor FILE...
//
// Prints one line: files, megapixels, CPU seconds (user + system), wall seconds, peak RSS KB.
// clang-format off
#include <cstddef>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
// clang-format on

#include <sys/resource.h>

#include <chrono>
#include <csetjmp>
#include <vector>

namespace {

struct Failure {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

void on_error(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->escape, 1);
}

// Decodes one file; its pixel count, or -1 when it fails.
double decode(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    jpeg_decompress_struct cinfo = {};
    Failure failure = {};
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_error;
    // Outside the branch that libjpeg may leave with longjmp, which runs no destructor.
    // cppcheck-suppress variableScope
    std::vector<JSAMPLE> row;
    double pixels = -1;
    if (setjmp(failure.escape) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        J_COLOR_SPACE space = cinfo.jpeg_color_space;
        bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
        cinfo.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_start_decompress(&cinfo);
        row.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
        JSAMPROW rows[1] = {row.data()};
        while (cinfo.output_scanline < cinfo.output_height) {
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        pixels = static_cast<double>(cinfo.output_width) * cinfo.output_height;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return pixels;
}

double cpu_seconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_floor FILE...\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    double pixels = 0;
    for (int i = 1; i < argc; ++i) {
        double p = decode(argv[i]);
        if (p < 0) {
            std::fprintf(stderr, "decode_floor: %s could not be decoded\n", argv[i]);
            return 1;
        }
        pixels += p;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files %d megapixels %.1f cpu %.3f wall %.3f peak_kb %ld\n", argc - 1, pixels / 1e6,
                cpu_seconds(usage), wall, usage.ru_maxrss);
    return 0;
}
