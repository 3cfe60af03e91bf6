#include "jpeg/CoefficientStore.h"

#include <jerror.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <new>

namespace pictora {

// One component's blocks: Rows rows of BlocksPerRow blocks, in one mapping,
// and the row pointers the library asks for.
struct TCoefficientStore::TArray {
    JDIMENSION Rows = 0;
    JDIMENSION BlocksPerRow = 0;
    size_t Bytes = 0;
    void* Memory = MAP_FAILED;
    std::vector<JBLOCKROW> RowPointers;

    ~TArray()
    {
        if (Memory != MAP_FAILED)
            munmap(Memory, Bytes);
    }
};

namespace {

TCoefficientStore& StoreOf(j_common_ptr Info)
{
    return *static_cast<TCoefficientStore*>(Info->client_data);
}

// Whether the system can populate pages without writing them; cleared at
// the first refusal (a kernel older than 5.14).
std::atomic<bool> PopulateWorks{true};

}  // namespace

TCoefficientStore::TCoefficientStore() = default;
TCoefficientStore::~TCoefficientStore() = default;

void TCoefficientStore::Install(jpeg_compress_struct* Info)
{
    FInfo = Info;
    Info->client_data = this;
    FRequest = Info->mem->request_virt_barray;
    Info->mem->request_virt_barray = &TCoefficientStore::Request;
    Info->mem->access_virt_barray = &TCoefficientStore::Access;
}

// Called by the library inside its error boundary: failures leave through
// ERREXIT, with no object of ours alive in this frame.
jvirt_barray_ptr TCoefficientStore::Request(j_common_ptr Info, int, boolean, JDIMENSION BlocksPerRow, JDIMENSION Rows,
                                            JDIMENSION)
{
    TCoefficientStore& Store = StoreOf(Info);
    const size_t Bytes = size_t(BlocksPerRow) * Rows * sizeof(JBLOCK);
    // The library's own limit, and its own words when it is passed (it
    // would need a backing store, which this build has not).
    if (Info->mem->max_memory_to_use > 0 && Store.FBytes + Bytes > size_t(Info->mem->max_memory_to_use))
        ERREXIT(Info, JERR_NO_BACKING_STORE);
    TArray* Array = nullptr;
    try {
        Store.FArrays.push_back(std::make_unique<TArray>());
        Array = Store.FArrays.back().get();
        Array->RowPointers.resize(Rows);
    } catch (const std::bad_alloc&) {
        Array = nullptr;
    }
    if (!Array)
        ERREXIT1(Info, JERR_OUT_OF_MEMORY, 10);
    // Fresh pages read as zero, as a pre-zeroed array must.
    void* Memory = Bytes ? mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : nullptr;
    if (Memory == MAP_FAILED)
        ERREXIT1(Info, JERR_OUT_OF_MEMORY, 11);
    Array->Memory = Bytes ? Memory : MAP_FAILED;
    Array->Bytes = Bytes;
    Array->Rows = Rows;
    Array->BlocksPerRow = BlocksPerRow;
    for (JDIMENSION R = 0; R < Rows; ++R)
        Array->RowPointers[R] = static_cast<JBLOCKROW>(Memory) + size_t(R) * BlocksPerRow;
    Store.FBytes += Bytes;
    return reinterpret_cast<jvirt_barray_ptr>(Array);
}

JBLOCKARRAY TCoefficientStore::Access(j_common_ptr Info, jvirt_barray_ptr Ptr, JDIMENSION Start, JDIMENSION Count,
                                      boolean)
{
    TArray* Array = reinterpret_cast<TArray*>(Ptr);
    if (Start > Array->Rows || Count > Array->Rows - Start || Array->Rows == 0)
        ERREXIT(Info, JERR_BAD_VIRTUAL_ACCESS);
    return Array->RowPointers.data() + Start;
}

void TCoefficientStore::Prepare(int Top, int Count) const
{
    if (!FInfo || Count <= 0 || !PopulateWorks.load(std::memory_order_relaxed))
        return;
    const size_t Height = std::max<size_t>(1, FInfo->image_height);
    const size_t Page = size_t(sysconf(_SC_PAGESIZE));
    for (const std::unique_ptr<TArray>& Array : FArrays) {
        if (Array->Memory == MAP_FAILED)
            continue;
        // Block rows in proportion to picture rows, one more on each side:
        // an estimate is enough, as this only saves time.
        const size_t First = std::min<size_t>(Array->Rows, size_t(Top) * Array->Rows / Height);
        const size_t Last = std::min<size_t>(Array->Rows, (size_t(Top) + size_t(Count)) * Array->Rows / Height + 2);
        if (First >= Last)
            continue;
        const size_t RowBytes = size_t(Array->BlocksPerRow) * sizeof(JBLOCK);
        const uintptr_t Base = reinterpret_cast<uintptr_t>(Array->Memory);
        const uintptr_t Begin = (Base + (First ? First - 1 : 0) * RowBytes) / Page * Page;
        const uintptr_t End = std::min<uintptr_t>(Base + Array->Bytes, Base + Last * RowBytes);
        if (End > Begin && madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_POPULATE_WRITE) != 0 &&
            errno == EINVAL)
            PopulateWorks.store(false, std::memory_order_relaxed);
    }
}

}  // namespace pictora
