/*
 * Turns a password into per-layer cipher keys, a MAC key and a check value, then runs data through
 * a cascade of libgcrypt ciphers and tags it with HMAC-SHA256. parseCipherSpec reads -ae= text
 * into layers and an iteration count, and describeLayers writes layers back as text. A Keys object
 * derives everything once from the password, salt and iteration count, and refuses out-of-range
 * header values first. After that, encrypt, decrypt and mac only read its state. initCrypto must
 * run before libgcrypt is used, and the constructor and randomBytes call it themselves.
 */
#include "crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "errors.h"

namespace arc {
namespace {

// Key sizes other than 128 and 192 fall to the 256-bit variant, and an unknown algo gives 0, which
// the Keys constructor treats as a damaged header.
int gcryAlgo(const CipherLayer &l)
{
    switch (l.algo) {
    case CipherAlgo::Aes:
        return l.keyBits == 128 ? GCRY_CIPHER_AES128
                                : (l.keyBits == 192 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256);
    case CipherAlgo::Serpent:
        return l.keyBits == 128
                   ? GCRY_CIPHER_SERPENT128
                   : (l.keyBits == 192 ? GCRY_CIPHER_SERPENT192 : GCRY_CIPHER_SERPENT256);
    case CipherAlgo::Twofish:
        return l.keyBits == 128 ? GCRY_CIPHER_TWOFISH128 : GCRY_CIPHER_TWOFISH;
    }
    return 0;
}

// Twofish takes only 128 or 256 bits, the two sizes gcryAlgo can map for it.
bool validBits(CipherAlgo a, unsigned bits)
{
    if (a == CipherAlgo::Twofish)
        return bits == 128 || bits == 256;
    return bits == 128 || bits == 192 || bits == 256;
}

// Different labels give independent 64-byte subkeys from one master key; any libgcrypt failure
// closes the handle and throws.
void hmac512(const std::uint8_t *key, std::size_t keyLen, const std::string &label,
             std::uint8_t out[64])
{
    gcry_mac_hd_t h = nullptr;
    std::size_t len = 64;
    if (gcry_mac_open(&h, GCRY_MAC_HMAC_SHA512, 0, nullptr) != 0 ||
        gcry_mac_setkey(h, key, keyLen) != 0 || gcry_mac_write(h, label.data(), label.size()) ||
        gcry_mac_read(h, out, &len) != 0) {
        gcry_mac_close(h);
        throw Error("key derivation failed");
    }
    gcry_mac_close(h);
}

// ASCII-only lowercasing, so "AES-256/CTR" parses like "aes-256/ctr".
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

void initCrypto()
{
    // If the lambda throws, call_once leaves the flag unset and a later call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw Error("libgcrypt version mismatch");
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

void randomBytes(std::uint8_t *out, std::size_t n)
{
    initCrypto();
    gcry_randomize(out, n, GCRY_STRONG_RANDOM);
}

// Rounds are not per layer: the largest :rN of all layers sets the iteration count. Example:
// "AES-128/cfb:r50+serpent" gives aes-128/cfb and serpent-256/ctr with 500000 iterations, since 50
// * 10000 exceeds the 200000 default.
CipherSpec parseCipherSpec(const std::string &text)
{
    CipherSpec choice;
    std::uint32_t rounds = 0;
    std::size_t start = 0;
    const std::string all = lower(text);
    // The <= lets an empty last item through, so empty text or a trailing '+' reaches the name
    // check and throws as an unknown cipher.
    while (start <= all.size()) {
        std::size_t plus = all.find('+', start);
        std::string item =
            all.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        start = plus == std::string::npos ? all.size() + 1 : plus + 1;
        CipherLayer layer;
        // name[-bits][/mode][:rN], the parts in any order after the name
        std::string name = item;
        std::size_t cut = name.find_first_of("-/:");
        std::string rest = cut == std::string::npos ? "" : name.substr(cut);
        name = name.substr(0, cut);
        if (name == "aes")
            layer.algo = CipherAlgo::Aes;
        else if (name == "serpent")
            layer.algo = CipherAlgo::Serpent;
        else if (name == "twofish")
            layer.algo = CipherAlgo::Twofish;
        else
            throw UsageError("unknown cipher \"" + item + "\" in -ae=" + text);
        while (!rest.empty()) {
            char kind = rest[0];
            std::size_t next = rest.find_first_of("-/:", 1);
            std::string value =
                rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
            rest = next == std::string::npos ? "" : rest.substr(next);
            if (kind == '-') {
                unsigned bits = 0;
                for (char c : value)
                    bits = (c >= '0' && c <= '9' && bits < 100000) ? bits * 10 + (c - '0') : ~0u;
                if (value.empty() || !validBits(layer.algo, bits))
                    throw UsageError("unsupported key size in -ae=" + text);
                layer.keyBits = static_cast<std::uint16_t>(bits);
            } else if (kind == '/') {
                if (value == "ctr")
                    layer.mode = CipherMode::Ctr;
                else if (value == "cfb")
                    layer.mode = CipherMode::Cfb;
                else
                    throw UsageError("unsupported cipher mode \"" + value + "\" in -ae=" + text);
            } else {
                // Allows r plus one to four digits, so r stays at most 9999 before the kMaxRounds
                // check and rounds * 10000 fits in 32 bits.
                if (value.size() < 2 || value[0] != 'r' || value.size() > 5)
                    throw UsageError("unknown cipher option \"" + value + "\" in -ae=" + text);
                std::uint32_t r = 0;
                for (char c : value.substr(1)) {
                    if (c < '0' || c > '9')
                        throw UsageError("bad rounds in -ae=" + text);
                    r = r * 10 + static_cast<std::uint32_t>(c - '0');
                }
                if (r > kMaxRounds)
                    throw UsageError("at most :r" + std::to_string(kMaxRounds) + " in -ae=" + text);
                rounds = std::max(rounds, r);
            }
        }
        choice.layers.push_back(layer);
        if (choice.layers.size() > kMaxLayers)
            throw UsageError("too many ciphers in -ae=" + text);
    }
    choice.iterations = std::max<std::uint32_t>(kDefaultIterations, rounds * 10000u);
    return choice;
}

// Every field is written out, so defaults show: a bare "aes" layer comes back as "aes-256/ctr".
std::string describeLayers(const std::vector<CipherLayer> &layers)
{
    std::string out;
    for (const CipherLayer &l : layers) {
        if (!out.empty())
            out += '+';
        out += l.algo == CipherAlgo::Aes ? "aes"
                                         : (l.algo == CipherAlgo::Serpent ? "serpent" : "twofish");
        out += '-' + std::to_string(l.keyBits);
        out += l.mode == CipherMode::Cfb ? "/cfb" : "/ctr";
    }
    return out;
}

// Header values are checked before the slow PBKDF2 step. The 64-byte master key is then split by
// HMAC labels into one key per layer position, the MAC key and the check value.
Keys::Keys(const std::string &password, CryptoParams &params, bool fresh) : layers_(params.layers)
{
    initCrypto();
    if (params.layers.empty() || params.layers.size() > kMaxLayers)
        throw CorruptArchive("bad encryption settings");
    for (const CipherLayer &l : params.layers)
        if (gcryAlgo(l) == 0 || !validBits(l.algo, l.keyBits) ||
            (l.mode != CipherMode::Ctr && l.mode != CipherMode::Cfb))
            throw CorruptArchive("unknown cipher in archive header");
    if (params.iterations == 0 || params.iterations > kMaxIterations)
        throw CorruptArchive("bad key-derivation parameters");
    std::uint8_t master[64];
    if (gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA512,
                        params.salt.data(), params.salt.size(), params.iterations, sizeof master,
                        master) != 0)
        throw Error("key derivation failed");
    std::uint8_t sub[64];
    // Each layer keeps 32 bytes; runLayer uses only the first keyBits / 8.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        hmac512(master, sizeof master, "arc cipher " + std::to_string(i), sub);
        std::array<std::uint8_t, 32> k{};
        std::memcpy(k.data(), sub, 32);
        layerKeys_.push_back(k);
    }
    hmac512(master, sizeof master, "arc mac", sub);
    std::memcpy(macKey_.data(), sub, 32);
    hmac512(master, sizeof master, "arc check", sub);
    std::memcpy(check_.data(), sub, kCheckSize);
    // The master key and the last subkey are wiped from the stack once copied out.
    std::memset(master, 0, sizeof master);
    std::memset(sub, 0, sizeof sub);
    // A new archive stores the check so a later open can test the password with matches() before
    // decrypting.
    if (fresh)
        params.check = check_;
}

Keys::~Keys()
{
    for (auto &k : layerKeys_)
        std::memset(k.data(), 0, k.size());
    std::memset(macKey_.data(), 0, macKey_.size());
}

bool Keys::matches(const CryptoParams &params) const
{
    return equalConstantTime(check_.data(), params.check.data(), kCheckSize);
}

// Uses a fresh handle per call and works in place. Every layer uses the same nonce, as the CTR
// counter or CFB IV, sized to the block length, 16 bytes for all three ciphers. An empty buffer
// still sets the key but skips the cipher call.
void Keys::runLayer(std::size_t i, const std::uint8_t *nonce, std::uint8_t *data, std::size_t n,
                    bool encrypting) const
{
    const CipherLayer &l = layers_[i];
    const int algo = gcryAlgo(l);
    const int mode = l.mode == CipherMode::Cfb ? GCRY_CIPHER_MODE_CFB : GCRY_CIPHER_MODE_CTR;
    gcry_cipher_hd_t h = nullptr;
    const std::size_t blockLen = gcry_cipher_get_algo_blklen(algo);
    bool ok = gcry_cipher_open(&h, algo, mode, 0) == 0 &&
              gcry_cipher_setkey(h, layerKeys_[i].data(), l.keyBits / 8) == 0;
    if (ok)
        ok = (mode == GCRY_CIPHER_MODE_CTR ? gcry_cipher_setctr(h, nonce, blockLen)
                                           : gcry_cipher_setiv(h, nonce, blockLen)) == 0;
    if (ok && n > 0)
        ok = (encrypting ? gcry_cipher_encrypt(h, data, n, nullptr, 0)
                         : gcry_cipher_decrypt(h, data, n, nullptr, 0)) == 0;
    gcry_cipher_close(h);
    if (!ok)
        throw Error("cipher failure");
}

void Keys::encrypt(const std::uint8_t *nonce, std::uint8_t *data, std::size_t n) const
{
    for (std::size_t i = 0; i < layers_.size(); ++i)
        runLayer(i, nonce, data, n, true);
}

void Keys::decrypt(const std::uint8_t *nonce, std::uint8_t *data, std::size_t n) const
{
    // Undoes the layers in reverse order of encrypt.
    for (std::size_t i = layers_.size(); i-- > 0;)
        runLayer(i, nonce, data, n, false);
}

// The tag covers head then data; n == 0 hashes only the head.
void Keys::mac(const std::uint8_t *head, std::size_t headLen, const std::uint8_t *data,
               std::size_t n, std::uint8_t out[kMacSize]) const
{
    gcry_mac_hd_t h = nullptr;
    std::size_t len = kMacSize;
    bool ok = gcry_mac_open(&h, GCRY_MAC_HMAC_SHA256, 0, nullptr) == 0 &&
              gcry_mac_setkey(h, macKey_.data(), macKey_.size()) == 0 &&
              gcry_mac_write(h, head, headLen) == 0 &&
              (n == 0 || gcry_mac_write(h, data, n) == 0) && gcry_mac_read(h, out, &len) == 0;
    gcry_mac_close(h);
    if (!ok)
        throw Error("authentication failure");
}

// There is no early exit, so the time does not depend on where the inputs first differ; n == 0
// compares equal.
bool equalConstantTime(const std::uint8_t *a, const std::uint8_t *b, std::size_t n)
{
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i)
        diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace arc
