// SHA-256 digests of a file's bytes and of each record's, through nettle, a small library of
// cryptographic routines that Debian and every Unix-like system carry; only the catalogue uses
// them.
#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <cstdint>

namespace pcgdump {

// A digest being made of bytes that come in pieces.
struct Sha256 {
    sha256_ctx context;
};

// Starts a digest.
inline void sha256_start(Sha256& digest) { sha256_init(&digest.context); }

// Adds bytes to a digest.
inline void sha256_add(Sha256& digest, const std::uint8_t* bytes, std::size_t size)
{
    sha256_update(&digest.context, size, bytes);
}

// Writes the 32 bytes of the digest at `to`.
inline void sha256_end(Sha256& digest, std::uint8_t* to)
{
    sha256_digest(&digest.context, SHA256_DIGEST_SIZE, to);
}

// Writes the 32-byte digest of bytes at `to`.
inline void sha256_bytes(const std::uint8_t* bytes, std::size_t size, std::uint8_t* to)
{
    Sha256 digest{};
    sha256_start(digest);
    sha256_add(digest, bytes, size);
    sha256_end(digest, to);
}

}  // namespace pcgdump
