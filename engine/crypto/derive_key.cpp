// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/derive_key.h"

#include "cancellation.h"
#include "crypto/machine_memory.h"

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quenvale {

namespace {

// How often the waiting thread looks at its stop request.
constexpr std::chrono::milliseconds STOP_CHECK{50};

const QString NO_KEY_MEMORY = QStringLiteral("Not enough protected memory for the key.");
const QString NO_HASH_MEMORY = QStringLiteral("Not enough memory to derive the key from the passphrase.");

// Everything the derivation touches, shared by the waiting thread and the deriving one: whichever
// lets go last frees it, so a derivation walked away from still finds its inputs.
struct Derivation {
    SecretBytes passphrase;
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    KeyCost cost;
    SecretBytes key;
    bool done = false;
    bool ok = false;
    std::mutex mutex;
    std::condition_variable finished;

    void run() {
        const bool hashed = crypto_pwhash(key.data(), static_cast<unsigned long long>(key.size()),
                                          reinterpret_cast<const char*>(passphrase.data()),
                                          static_cast<unsigned long long>(passphrase.size()), salt, cost.iterations,
                                          size_t(cost.memory_kib) * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
        passphrase = {};
        const std::lock_guard<std::mutex> lock(mutex);
        ok = hashed;
        done = true;
        finished.notify_all();
    }
};

Status within_machine_memory(KeyCost cost) {
    const qint64 quarter = machine_memory_bytes() / 4;
    const qint64 needed = qint64(cost.memory_kib) * 1024;
    if (quarter > 0 && needed > quarter)
        return QStringLiteral("Deriving the key would take %1 MiB, more than a quarter of this machine's memory.")
            .arg(needed >> 20);
    return {};
}

std::atomic<qint64> begun{0};

} // namespace

qint64 derivations_begun() {
    return begun.load();
}

Status derive_key(const SecretBytes& passphrase, const unsigned char* salt, KeyCost cost, qsizetype key_bytes,
                  SecretBytes* key) {
    ++begun;
    if (Status status = within_machine_memory(cost); !status.ok())
        return status;
    if (cancel_requested())
        return CANCELLED;
    auto derivation = std::make_shared<Derivation>();
    derivation->passphrase = SecretBytes(passphrase.size());
    derivation->key = SecretBytes(key_bytes);
    if (derivation->key.size() != key_bytes || derivation->passphrase.size() != passphrase.size())
        return NO_KEY_MEMORY;
    if (!passphrase.empty())
        std::memcpy(derivation->passphrase.data(), passphrase.data(), size_t(passphrase.size()));
    std::memcpy(derivation->salt, salt, sizeof derivation->salt);
    derivation->cost = cost;

    try {
        std::thread([derivation] { derivation->run(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: derive here, without a way to stop early.
        derivation->run();
    }
    std::unique_lock<std::mutex> lock(derivation->mutex);
    while (!derivation->finished.wait_for(lock, STOP_CHECK, [&derivation] { return derivation->done; })) {
        if (cancel_requested())
            return CANCELLED;
    }
    if (!derivation->ok)
        return NO_HASH_MEMORY;
    *key = std::move(derivation->key);
    return {};
}

} // namespace quenvale
