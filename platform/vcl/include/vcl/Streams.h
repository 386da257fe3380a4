#pragma once
// Byte streams, as graphics load and save themselves through them.

#include "vcl/System.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    // Reads up to ACount bytes; answers how many were read (fewer only at the end).
    virtual std::size_t Read(void* ABuffer, std::size_t ACount) = 0;
    virtual std::size_t Write(const void* ABuffer, std::size_t ACount) = 0;
    virtual std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t AValue) { Seek(AValue, soBeginning); }
    std::int64_t Size();

    // Exactly ACount bytes or EReadError: a stream that ends early is broken input.
    void ReadBuffer(void* ABuffer, std::size_t ACount);
    void WriteBuffer(const void* ABuffer, std::size_t ACount);
    // The rest of the stream from the current position.
    std::vector<std::uint8_t> ReadRest();
};

// A stream over a growable byte vector; writing past the end extends it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> AData) : FData(std::move(AData)) {}

    std::size_t Read(void* ABuffer, std::size_t ACount) override;
    std::size_t Write(const void* ABuffer, std::size_t ACount) override;
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;

    const std::vector<std::uint8_t>& Data() const { return FData; }
    std::vector<std::uint8_t> TakeData() { return std::move(FData); }
    void Clear();

private:
    std::vector<std::uint8_t> FData;
    std::size_t FPosition = 0;
};
