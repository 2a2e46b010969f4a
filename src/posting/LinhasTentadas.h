#pragma once

#include <atomic>
#include <cstdint>

// Product lines the posting set out to post (LancaMovProduto), since the
// process began, whether each was posted or refused: what a test reads to see
// that a line that cannot be posted is not tried again and again.
namespace LinhasTentadas {

inline std::atomic<uint64_t> contador{0};

inline void Conta()
{
    contador.fetch_add(1, std::memory_order_relaxed);
}

inline uint64_t Total()
{
    return contador.load(std::memory_order_relaxed);
}

} // namespace LinhasTentadas
