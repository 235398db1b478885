// The stream digest that checks a written project file: the published XXH64 values, and the
// same value however the stream is cut.
#include "Core/StreamDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Counts upwards from byte 0, so the text contains a NUL from the start and has to be passed on
// with its size, not as a C string.
std::string bytesUpTo(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(char(i));
    return bytes;
}

TEST(StreamDigest, MatchesTheReferenceValues)
{
    std::string kilobyte;
    for (int i = 0; i < 4; ++i)
        kilobyte += bytesUpTo(256);
    // Makes 1027 bytes: 32 full blocks of the 32 that XXH64 takes at a time, and a rest of three.
    kilobyte += "xyz";
    // The lengths reach different paths: nothing at all, inputs shorter than a block, 37 bytes
    // (one block, then four and one) and 100 bytes (three blocks and four). Two cases also use a
    // seed other than 0.
    const struct {
        std::string input;
        uint64_t seed;
        uint64_t expected;
    } cases[] = {
        { "", 0, 0xef46db3751d8e999ULL },
        { "a", 0, 0xd24ec4f1a98c6e5bULL },
        { "abc", 0, 0x44bc2cf5ad770999ULL },
        { "Plenwick", 0, 0x8c3c939c299fee89ULL },
        { kilobyte, 0, 0xe146cb31b65bc21aULL },
        { "0123456789abcdef0123456789abcdef01234", 7, 0x12b6d879083cd1f2ULL },
        { bytesUpTo(100), 0x9E3779B97F4A7C15ULL, 0x3b97d91eba03e785ULL },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pf::StreamDigest::of(c.input.data(), c.input.size(), c.seed), c.expected) << c.input.size();
}

TEST(StreamDigest, PiecesGiveTheValueOfTheWholeAndOneChangedByteChangesIt)
{
    // A fixed seed gives the same stream and the same cuts on every run, so a failure can be
    // repeated.
    std::mt19937 random(26);
    std::vector<unsigned char> stream(100'003);
    for (auto& byte : stream)
        byte = static_cast<unsigned char>(random());
    const uint64_t whole = pf::StreamDigest::of(stream.data(), stream.size());
    // Pieces of up to 7 or 31 bytes never fill a block alone, up to 33 can just pass one, and up
    // to 4096 can span many.
    for (const size_t largest : { size_t(1), size_t(7), size_t(31), size_t(33), size_t(4096) }) {
        pf::StreamDigest digest;
        size_t at = 0;
        while (at < stream.size()) {
            // The random part gives 1 to largest, never 0, so the loop always moves on, and the
            // minimum keeps the last piece inside the stream.
            const size_t piece = std::min(stream.size() - at, size_t(random() % largest) + 1);
            digest.add(stream.data() + at, piece);
            at += piece;
        }
        // An empty piece must leave the value as it is.
        digest.add(stream.data(), 0);
        EXPECT_EQ(digest.value(), whole) << largest;
    }
    // Flips the lowest bit of byte 50001.
    stream[stream.size() / 2] ^= 1;
    EXPECT_NE(pf::StreamDigest::of(stream.data(), stream.size()), whole);
}

} // namespace
