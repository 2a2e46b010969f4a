#pragma once

#include <cstdint>

// Settings shared by the whole run, loaded from ParamGeral by every conversion
// run. A width is raised by PreencheTexto when a longer code comes along, and
// stays raised until the next run loads it again.
inline int16_t TamCodCliente = 0;
inline int16_t TamCodFornece = 0;
inline int16_t TamCodProduto = 0;
inline int32_t CasasDecimais = 0;

// The code widths as they stand, to put back when what raised them is undone.
struct LargurasCodigo {
    int16_t cliente = TamCodCliente, fornecedor = TamCodFornece, produto = TamCodProduto;
    void Repoe() const
    {
        TamCodCliente = cliente;
        TamCodFornece = fornecedor;
        TamCodProduto = produto;
    }
};
