// Password-based encryption of blocks: a cascade of ciphers from libgcrypt,
// keys from PBKDF2-HMAC-SHA512 with a per-archive salt, HMAC-SHA256 per block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace arc {

enum class CipherAlgo : std::uint8_t
{
    Aes = 1,
    Serpent = 2,
    Twofish = 3
};
enum class CipherMode : std::uint8_t
{
    Ctr = 1,
    Cfb = 2
};

struct CipherLayer
{
    CipherAlgo algo = CipherAlgo::Aes;
    CipherMode mode = CipherMode::Ctr;
    std::uint16_t keyBits = 256;
};

inline constexpr std::size_t kMaxLayers = 4;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kCheckSize = 16;
inline constexpr std::size_t kNonceSize = 16;
inline constexpr std::size_t kMacSize = 32;
inline constexpr std::uint32_t kDefaultIterations = 200000;
// The most -ae=...:rN may ask for (N up to kMaxRounds); a header asking for
// more is refused as damaged.
inline constexpr std::uint32_t kMaxRounds = 500;
inline constexpr std::uint32_t kMaxIterations = kMaxRounds * 10000;

// What an archive stores about its encryption (never the key).
struct CryptoParams
{
    std::vector<CipherLayer> layers;
    std::uint32_t iterations = kDefaultIterations;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kCheckSize> check{};
};

struct CipherSpec
{
    std::vector<CipherLayer> layers;
    std::uint32_t iterations = kDefaultIterations;
};

// "-ae=" values such as "aes-256" or "aes:r100+serpent/cfb:r100+twofish:r100".
CipherSpec parseCipherSpec(const std::string &text);
std::string describeLayers(const std::vector<CipherLayer> &layers);

void initCrypto();
void randomBytes(std::uint8_t *out, std::size_t n);

class Keys
{
public:
    // Derives the keys; the slow step. Fills params.check when `fresh`.
    Keys(const std::string &password, CryptoParams &params, bool fresh);
    ~Keys();
    Keys(const Keys &) = delete;
    Keys &operator=(const Keys &) = delete;

    bool matches(const CryptoParams &params) const;

    void encrypt(const std::uint8_t *nonce, std::uint8_t *data, std::size_t n) const;
    void decrypt(const std::uint8_t *nonce, std::uint8_t *data, std::size_t n) const;
    void mac(const std::uint8_t *head, std::size_t headLen, const std::uint8_t *data, std::size_t n,
             std::uint8_t out[kMacSize]) const;

private:
    void runLayer(std::size_t i, const std::uint8_t *nonce, std::uint8_t *data, std::size_t n,
                  bool encrypting) const;

    std::vector<CipherLayer> layers_;
    std::vector<std::array<std::uint8_t, 32>> layerKeys_;
    std::array<std::uint8_t, 32> macKey_{};
    std::array<std::uint8_t, kCheckSize> check_{};
};

bool equalConstantTime(const std::uint8_t *a, const std::uint8_t *b, std::size_t n);

} // namespace arc
