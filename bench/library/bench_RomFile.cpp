// Load and save of a full 4 MiB image through the library's exports (bound by
// name, as the program binds them) next to their floor in the same run: a plain
// read() of the same file into a buffer, and a plain write() and fsync() of the
// same bytes. Files go to $TMPDIR (or /tmp). Compare LoadVbRom with PlainRead
// and SaveVbRom with PlainWriteFsync.
#include "Tamaro.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every image here is exactly the library's capacity, the same size as the load buffers, so a
// successful load fills its buffer to the last byte.
constexpr std::size_t imageSize = TAMARO_ROM_CAPACITY;

std::string folder()
{
    const char *base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The library beside this program, bound by name.
void *library()
{
    // Resolved once, by the static's initialiser on first use, and every later call returns the
    // same handle; for /opt/b/bench_RomFile the path becomes /opt/b/libTamaro.so.
    static void *handle = [] {
        char self[PATH_MAX] = {};
        const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, size > 0 ? std::size_t(size) : 0);
        // With no '/' in an empty path, rfind gives npos, npos + 1 wraps to 0, and only the bare
        // library name remains, which dlopen searches for on the usual library path.
        path = path.substr(0, path.rfind('/') + 1) + "libTamaro.so";
        // RTLD_NOW resolves every symbol here, so a missing dependency stops the run before any
        // timing; RTLD_LOCAL leaves them reachable only through this handle.
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            std::exit(1);
        }
        return h;
    }();
    return handle;
}

// Given a declared type such as decltype(::LoadVbRom), the pointer is called with the header's own
// signature; a missing export ends the run instead of returning null.
template<typename Function>
Function *exported(const char *name)
{
    void *symbol = dlsym(library(), name);
    if (!symbol) {
        std::fprintf(stderr, "libTamaro.so has no export %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Function *>(symbol);
}

// A fixed pattern, identical on every call, so loads and saves see the same bytes: byte 1 is 131,
// and byte 2048 is 2048*131 + 1 = 268289, which keeps 1 in eight bits. Then the five bytes from
// 524 to 520 before the end are cleared.
std::vector<std::uint8_t> makeImage()
{
    std::vector<std::uint8_t> image(imageSize);
    for (std::size_t i = 0; i < imageSize; ++i)
        image[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
    for (std::size_t i = imageSize - 524; i < imageSize - 519; ++i)
        image[i] = 0;
    return image;
}

// One image file for the whole run, removed at exit.
const std::string &imageFile()
{
    // Written once per process and named with the process ID, so two runs at once use different
    // files; any failure to open, write or close ends the run.
    static const std::string path = [] {
        std::string p = folder() + "/bench-rom-file-" + std::to_string(getpid()) + ".vb";
        const auto image = makeImage();
        FILE *file = std::fopen(p.c_str(), "wb");
        if (!file || std::fwrite(image.data(), 1, image.size(), file) != image.size() || std::fclose(file) != 0) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        std::atexit([] { unlink(imageFile().c_str()); });
        return p;
    }();
    return path;
}

// The export is bound before the loop, so only the load is timed; a wrong status or any length
// other than the full image marks the run as failed.
void BM_LoadVbRom(benchmark::State &state)
{
    auto load = exported<decltype(::LoadVbRom)>("LoadVbRom");
    std::vector<std::uint8_t> buffer(TAMARO_ROM_CAPACITY);
    const std::string &path = imageFile();
    for (auto _ : state) {
        int32_t length = 0;
        if (load(path.c_str(), buffer.data(), &length) != LoadOk || length != int32_t(imageSize))
            state.SkipWithError("LoadVbRom failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageSize));
}

void BM_PlainRead(benchmark::State &state)
{
    std::vector<std::uint8_t> buffer(TAMARO_ROM_CAPACITY);
    const std::string &path = imageFile();
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat info;
        fstat(fd, &info);
        std::size_t done = 0;
        // read may return fewer bytes than asked, so it is called until the whole file is in; 0 or
        // an error stops early and leaves done short.
        while (done < std::size_t(info.st_size)) {
            const ssize_t got = read(fd, buffer.data() + done, std::size_t(info.st_size) - done);
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        close(fd);
        if (done != imageSize)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageSize));
}

void BM_SaveVbRom(benchmark::State &state)
{
    auto save = exported<decltype(::SaveVbRom)>("SaveVbRom");
    const auto image = makeImage();
    const std::string path = folder() + "/bench-rom-save-" + std::to_string(getpid()) + ".vb";
    for (auto _ : state) {
        if (save(path.c_str(), image.data(), int32_t(image.size())) != SaveOk)
            state.SkipWithError("SaveVbRom failed");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageSize));
}

void BM_PlainWriteFsync(benchmark::State &state)
{
    const auto image = makeImage();
    const std::string path = folder() + "/bench-rom-write-" + std::to_string(getpid()) + ".vb";
    for (auto _ : state) {
        // O_TRUNC empties the file each time, so every iteration writes all 4 MiB afresh, and
        // fsync puts getting the bytes to storage into the cost.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        while (done < image.size()) {
            const ssize_t written = write(fd, image.data() + done, image.size() - done);
            if (written <= 0)
                break;
            done += std::size_t(written);
        }
        if (done != image.size() || fsync(fd) != 0 || close(fd) != 0)
            state.SkipWithError("write failed");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageSize));
}

} // namespace

// UseRealTime measures wall time, so time spent blocked in reads, writes and fsync counts, which
// CPU time would leave out.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadVbRom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveVbRom)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
