#include "jpeg/CoefficientStore.h"

#include "jpeg/BlockPacking.h"

#include <jerror.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace pictora {

namespace {

// Finished rows the library's own thread lets wait for another thread to
// pack before it packs them itself: a few bands of a pipeline.
constexpr size_t MaxWaitingRows = 64;
// Rows of each array unpacked ahead of the library's second pass.
constexpr JDIMENSION AheadRows = 32;

using TRowBlock = std::unique_ptr<JCOEF[]>;

}  // namespace

// One component's blocks. Each row is whole (Whole[R], while it is being
// made, or waits to be packed, or was unpacked to be read), packed
// (Packed[R]), or neither (never made: zero). The rows the library last
// asked for are Handed; it may use them until it asks this array for others.
struct TCoefficientStore::TArray {
    JDIMENSION Rows = 0;
    JDIMENSION BlocksPerRow = 0;
    JDIMENSION MaxAccess = 0;
    std::vector<std::vector<uint8_t>> Packed;
    std::vector<TRowBlock> Whole;
    std::vector<TRowBlock> Spare;      // whole rows no longer needed, for reuse
    std::vector<JBLOCKROW> Handed;     // the row pointers last given
    JDIMENSION HandedStart = 0, HandedCount = 0;
    bool HandedWritable = false;
    std::vector<uint8_t> Unpacking;    // per row: being unpacked ahead now
    JDIMENSION ReadTo = 0;             // rows the library has read back so far
    JDIMENSION Ahead = 0;              // the next row to unpack ahead

    size_t RowCoefficients() const { return size_t(BlocksPerRow) * DCTSIZE2; }
    TRowBlock TakeSpare()
    {
        if (Spare.empty())
            return TRowBlock(new JCOEF[RowCoefficients()]);
        TRowBlock Block = std::move(Spare.back());
        Spare.pop_back();
        return Block;
    }
};

namespace {

TCoefficientStore& StoreOf(j_common_ptr Info)
{
    return *static_cast<TCoefficientStore*>(Info->client_data);
}

}  // namespace

TCoefficientStore::TCoefficientStore() = default;
TCoefficientStore::~TCoefficientStore() = default;

void TCoefficientStore::Install(jpeg_compress_struct* Info)
{
    Info->client_data = this;
    Info->mem->request_virt_barray = &TCoefficientStore::Request;
    Info->mem->access_virt_barray = &TCoefficientStore::Access;
}

void TCoefficientStore::PackFinishedRows()
{
    std::vector<TFinished> Rows;
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        Rows.swap(FFinished);
    }
    PackRows(Rows);
}

// Each row's whole blocks are read without the lock: the library does not
// change a finished row, and reads it again only in its second pass, when no
// other thread packs. The tables are changed under the lock. On a failure
// the rows not packed go back to the front of the queue, still whole.
void TCoefficientStore::PackRows(std::vector<TFinished>& Rows)
{
    std::vector<uint8_t> Scratch;
    size_t Done = 0;
    try {
        for (; Done < Rows.size(); ++Done) {
            const TFinished F = Rows[Done];
            const JCOEF* Blocks = nullptr;
            {
                const std::lock_guard<std::mutex> Hold(FLock);
                Blocks = F.Array->Whole[F.Row].get();
            }
            if (!Blocks)
                continue;  // packed already
            Scratch.resize(size_t(F.Array->BlocksPerRow) * MaxPackedBlockBytes);
            const size_t Bytes = PackBlocks(Blocks, F.Array->BlocksPerRow, Scratch.data());
            std::vector<uint8_t> Packed(Scratch.data(), Scratch.data() + Bytes);
            const std::lock_guard<std::mutex> Hold(FLock);
            TArray& A = *F.Array;
            A.Packed[F.Row] = std::move(Packed);
            // A row the library holds now stays whole until it lets it go.
            if (F.Row < A.HandedStart || F.Row >= A.HandedStart + A.HandedCount)
                A.Spare.push_back(std::move(A.Whole[F.Row]));
        }
    } catch (...) {
        const std::lock_guard<std::mutex> Hold(FLock);
        FFinished.insert(FFinished.begin(), Rows.begin() + std::ptrdiff_t(Done), Rows.end());
        throw;
    }
}

// The two methods below are called by the library inside its error
// boundary: failures leave through ERREXIT, with no object of ours alive in
// the frame, and no C++ exception crosses the library.

jvirt_barray_ptr TCoefficientStore::Request(j_common_ptr Info, int, boolean, JDIMENSION BlocksPerRow, JDIMENSION Rows,
                                            JDIMENSION MaxAccess)
{
    TCoefficientStore& Store = StoreOf(Info);
    const size_t Whole = size_t(BlocksPerRow) * Rows * sizeof(JBLOCK);
    // The library's own limit on the arrays as it would keep them, and its
    // own words when they pass it (it would need a backing store, which
    // this build has not): the same pictures are refused as without us.
    if (Info->mem->max_memory_to_use > 0 && Store.FWholeBytes + Whole > size_t(Info->mem->max_memory_to_use))
        ERREXIT(Info, JERR_NO_BACKING_STORE);
    TArray* Array = nullptr;
    try {
        auto New = std::make_unique<TArray>();
        New->Rows = Rows;
        New->BlocksPerRow = BlocksPerRow;
        New->MaxAccess = std::min(MaxAccess, Rows);
        New->Packed.resize(Rows);
        New->Whole.resize(Rows);
        New->Unpacking.resize(Rows);
        New->Handed.resize(New->MaxAccess);
        const std::lock_guard<std::mutex> Hold(Store.FLock);
        Store.FArrays.push_back(std::move(New));
        Array = Store.FArrays.back().get();
    } catch (const std::bad_alloc&) {
        Array = nullptr;
    }
    if (!Array)
        ERREXIT1(Info, JERR_OUT_OF_MEMORY, 10);
    Store.FWholeBytes += Whole;
    return reinterpret_cast<jvirt_barray_ptr>(Array);
}

JBLOCKARRAY TCoefficientStore::Access(j_common_ptr Info, jvirt_barray_ptr Ptr, JDIMENSION Start, JDIMENSION Count,
                                      boolean Writable)
{
    TArray& A = *reinterpret_cast<TArray*>(Ptr);
    if (Start > A.Rows || Count > A.Rows - Start || Count > A.MaxAccess || Count == 0)
        ERREXIT(Info, JERR_BAD_VIRTUAL_ACCESS);
    JBLOCKARRAY Rows = nullptr;
    try {
        Rows = StoreOf(Info).Hand(A, Start, Count, Writable != FALSE);
    } catch (const std::bad_alloc&) {
        Rows = nullptr;
    }
    if (!Rows)
        ERREXIT1(Info, JERR_OUT_OF_MEMORY, 11);
    return Rows;
}

JBLOCKARRAY TCoefficientStore::Hand(TArray& A, JDIMENSION Start, JDIMENSION Count, bool Writable)
{
    std::vector<TFinished> PackHere;
    {
        std::unique_lock<std::mutex> Hold(FLock);
        if (Start == A.HandedStart && Count == A.HandedCount) {
            A.HandedWritable = A.HandedWritable || Writable;
            return A.Handed.data();
        }
        FFinished.reserve(FFinished.size() + A.HandedCount);  // before anything changes
        // The rows let go: made ones wait to be packed; rows unpacked only
        // to be read are let go.
        for (JDIMENSION R = A.HandedStart; R < A.HandedStart + A.HandedCount; ++R)
            if (A.HandedWritable)
                FFinished.push_back({&A, R});
            else if (!A.Packed[R].empty())
                A.Spare.push_back(std::move(A.Whole[R]));
        A.HandedCount = 0;
        // The rows asked for, whole: one being unpacked ahead is waited for.
        for (JDIMENSION R = 0; R < Count; ++R) {
            const JDIMENSION Row = Start + R;
            FChanged.wait(Hold, [&] { return !A.Unpacking[Row]; });
            if (!A.Whole[Row]) {
                A.Whole[Row] = A.TakeSpare();
                if (A.Packed[Row].empty())
                    std::fill_n(A.Whole[Row].get(), A.RowCoefficients(), JCOEF(0));
                else
                    UnpackBlocks(A.Packed[Row].data(), A.BlocksPerRow, A.Whole[Row].get());
            }
            A.Handed[R] = reinterpret_cast<JBLOCKROW>(A.Whole[Row].get());
        }
        A.HandedStart = Start;
        A.HandedCount = Count;
        A.HandedWritable = Writable;
        if (!Writable) {
            A.ReadTo = std::max(A.ReadTo, Start + Count);
            FChanged.notify_all();
        }
        if (FFinished.size() > MaxWaitingRows)
            PackHere.swap(FFinished);
    }
    if (!PackHere.empty())
        PackRows(PackHere);
    return A.Handed.data();
}

// Unpacks, array by array in step (the one least far along first, as the
// library reads the components of each row of blocks together), the packed
// rows up to AheadRows past what the library has read, until every packed
// row is whole or the reading stops.
void TCoefficientStore::ReadAhead()
{
    std::unique_lock<std::mutex> Hold(FLock);
    while (!FStopReading) {
        TArray* Pick = nullptr;
        bool Left = false;
        double Least = 2;
        for (const std::unique_ptr<TArray>& A : FArrays) {
            // Rows the library has read already are not needed again (one
            // unpacked now would stay whole to the end), nor are rows whole
            // already or never made.
            A->Ahead = std::max(A->Ahead, A->ReadTo);
            while (A->Ahead < A->Rows && (A->Whole[A->Ahead] || A->Packed[A->Ahead].empty()))
                ++A->Ahead;
            if (A->Ahead >= A->Rows)
                continue;
            Left = true;
            const double Along = double(A->Ahead) / double(A->Rows);
            if (A->Ahead < A->ReadTo + AheadRows && Along < Least) {
                Least = Along;
                Pick = A.get();
            }
        }
        if (!Left)
            return;
        if (!Pick) {
            FChanged.wait(Hold);
            continue;
        }
        const JDIMENSION Row = Pick->Ahead++;
        TRowBlock Block;
        try {
            Block = Pick->TakeSpare();
        } catch (const std::bad_alloc&) {
            return;  // the library unpacks the rest itself
        }
        Pick->Unpacking[Row] = 1;
        Hold.unlock();
        // Packed rows do not change in the second pass.
        UnpackBlocks(Pick->Packed[Row].data(), Pick->BlocksPerRow, Block.get());
        Hold.lock();
        Pick->Whole[Row] = std::move(Block);
        Pick->Unpacking[Row] = 0;
        FChanged.notify_all();
    }
}

TCoefficientStore::TReadAhead::TReadAhead(TCoefficientStore& Store) : FStore(Store)
{
    {
        const std::lock_guard<std::mutex> Hold(Store.FLock);
        Store.FStopReading = false;
    }
    try {
        FThread = std::thread([this] { FStore.ReadAhead(); });
    } catch (const std::system_error&) {
        // No thread: the library unpacks every row itself.
    }
}

TCoefficientStore::TReadAhead::~TReadAhead()
{
    if (!FThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> Hold(FStore.FLock);
        FStore.FStopReading = true;
    }
    FStore.FChanged.notify_all();
    FThread.join();
}

}  // namespace pictora
