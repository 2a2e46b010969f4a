#pragma once

#include <atomic>
#include <cstdint>

// Rows the layer fetched from either engine, since the process began: what
// a test reads to bound a conversion's cost without a clock.
namespace LinhasLidas {

inline std::atomic<uint64_t> contador{0};

inline void Conta(uint64_t linhas = 1)
{
    contador.fetch_add(linhas, std::memory_order_relaxed);
}

inline uint64_t Total()
{
    return contador.load(std::memory_order_relaxed);
}

} // namespace LinhasLidas
