#include "pixelroom.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tv {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

struct Mapping {
    void* at;
    size_t bytes;
};

void unmap(void* info)
{
    auto* m = static_cast<Mapping*>(info);
    munmap(m->at, m->bytes);
    delete m;
}

} // namespace

QImage NewPixelRoom(const QSize& size)
{
    if (size.isEmpty()) return QImage();
    const qsizetype perLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(perLine) * size_t(size.height());
    const long pageSize = sysconf(_SC_PAGESIZE);
    const size_t page = pageSize > 0 ? size_t(pageSize) : size_t(4096);
    // Whole large pages, when they hold at most a quarter more than the pixels (a list's store a
    // little under two megabytes takes one); else the whole ones below the size, the tail in
    // small pages, so that the image holds little more memory than its pixels.
    const size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    const bool roundUp = whole - bytes <= bytes / 4;
    const size_t large = roundUp ? whole : bytes / kLargePage * kLargePage;
    // Below one large page nothing is gained: plain memory, as any image has. So too when the
    // mapping cannot be had or trimmed.
    const auto plain = [&size] { return QImage(size, QImage::Format_RGB32); };
    if (large == 0) return plain();
    const size_t mapped = roundUp ? whole : (bytes + page - 1) / page * page;
    // One large page more than needed, so that an aligned start lies within; the ends beyond
    // the aligned stretch go back at once.
    void* raw = mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return plain();
    const auto base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t top = base + mapped + kLargePage;
    const uintptr_t aligned = (base + kLargePage - 1) & ~(uintptr_t(kLargePage) - 1);
    const uintptr_t end = aligned + mapped;
    if (aligned > base && munmap(raw, aligned - base) != 0) {
        munmap(raw, top - base);
        return plain();
    }
    if (top > end && munmap(reinterpret_cast<void*>(end), top - end) != 0) {
        munmap(reinterpret_cast<void*>(aligned), top - aligned);
        return plain();
    }
#ifdef MADV_HUGEPAGE
    // Refused (large pages switched off): small pages, as any image has.
    madvise(reinterpret_cast<void*>(aligned), large, MADV_HUGEPAGE);
#endif
    auto* mapping = new Mapping{reinterpret_cast<void*>(aligned), mapped};
    QImage image(static_cast<uchar*>(mapping->at), size.width(), size.height(), perLine, QImage::Format_RGB32, unmap,
                 mapping);
    if (image.isNull()) {
        unmap(mapping);
        return plain();
    }
    return image;
}

} // namespace tv
