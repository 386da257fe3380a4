/*
 * Builds whole-stream helpers on Read, Write and Seek, and implements those three over a growable
 * byte vector. Reads and writes share one position and advance it by the bytes moved. The
 * exact-count wrappers turn a short transfer into an exception, where the memory stream's Read
 * just returns less.
 */
#include "vcl/Streams.h"

#include <algorithm>
#include <cstring>

std::int64_t TStream::Size() {
    const std::int64_t position = Position();
    // Seeking to the end moves the position, so it is saved before and restored after.
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* ABuffer, std::size_t ACount) {
    if (ACount != 0 && Read(ABuffer, ACount) != ACount)
        throw EReadError("Stream read error", 0, 0);
}

void TStream::WriteBuffer(const void* ABuffer, std::size_t ACount) {
    if (ACount != 0 && Write(ABuffer, ACount) != ACount)
        throw Exception("Stream write error");
}

std::vector<std::uint8_t> TStream::ReadRest() {
    const std::int64_t rest = Size() - Position();
    // Size 10 at position 14 leaves -4, which becomes an empty result.
    std::vector<std::uint8_t> bytes(rest > 0 ? static_cast<std::size_t>(rest) : 0);
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

std::size_t TMemoryStream::Read(void* ABuffer, std::size_t ACount) {
    if (FPosition >= FData.size())
        return 0;
    // The check above keeps this unsigned subtraction from wrapping when the position lies past
    // the end.
    const std::size_t count = std::min(ACount, FData.size() - FPosition);
    std::memcpy(ABuffer, FData.data() + FPosition, count);
    FPosition += count;
    return count;
}

std::size_t TMemoryStream::Write(const void* ABuffer, std::size_t ACount) {
    if (ACount == 0)
        return 0;
    // Grows only when needed: 4 bytes at position 8 of 10 overwrite two and extend the data to 12.
    if (FPosition + ACount > FData.size())
        FData.resize(FPosition + ACount);
    std::memcpy(FData.data() + FPosition, ABuffer, ACount);
    FPosition += ACount;
    return ACount;
}

std::int64_t TMemoryStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
    std::int64_t base = 0;
    if (AOrigin == soCurrent)
        base = static_cast<std::int64_t>(FPosition);
    else if (AOrigin == soEnd)
        base = static_cast<std::int64_t>(FData.size());
    const std::int64_t target = base + AOffset;
    // Before the start is no position; past the end is, and a write there fills the gap.
    FPosition = target < 0 ? 0 : static_cast<std::size_t>(target);
    return static_cast<std::int64_t>(FPosition);
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}
