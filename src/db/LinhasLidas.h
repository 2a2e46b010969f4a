#pragma once

#include "db/ErroBD.h"

#include <atomic>
#include <cstdint>

// Rows the layer fetched from either engine, since the process began: what
// a test reads to bound a conversion's cost without a clock.
namespace LinhasLidas {

inline std::atomic<uint64_t> contador{0};
// A test's bound on the count: a fetch past it throws, so that a read that
// would never end fails instead of hanging. None unless a test sets one.
inline std::atomic<uint64_t> limite{UINT64_MAX};

inline void Conta(uint64_t linhas = 1)
{
    if (contador.fetch_add(linhas, std::memory_order_relaxed) + linhas > limite.load(std::memory_order_relaxed))
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Linhas lidas além do limite do teste"));
}

inline uint64_t Total()
{
    return contador.load(std::memory_order_relaxed);
}

} // namespace LinhasLidas
