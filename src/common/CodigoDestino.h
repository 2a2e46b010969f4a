#pragma once

#include "db/PaginaServidor.h"

#include <QString>

#include <cstdint>
#include <optional>

// A code as it goes into a column of the target (Clientes.Codigo,
// MovProduto.Codigo ...): filled on the left with "0" to the zero-fill setting
// when that is above 0, a longer code raising the setting for the rest of the
// run (PreencheTexto). A code longer than the column (tamanhoColuna; 0 when
// the column's length is not known) cannot be stored: it gives nothing and
// leaves the setting as it was, for one such code must not widen every code
// after it; the caller names its row and leaves it unconverted. Lengths are
// counted as the target counts them, in its code page (Ligacao::Pagina):
// bytes under a UTF-8 or double-byte collation.
std::optional<QString> PreencheCodigo(const QString &codigo, int16_t &largura, int tamanhoColuna,
                                      const PaginaServidor &pagina);

// Whether a code, its outer blanks aside, is longer than the column.
bool CodigoExcedeColuna(const QString &codigo, int tamanhoColuna, const PaginaServidor &pagina);

// "Código com mais de <n> caracteres (<table>.<column>)-> " + code + where, in
// the report; where names the row ("ZdCl01, NumRegisto 7").
void RelataCodigoLongo(const QString &codigo, const QString &tabela, const QString &coluna, int tamanhoColuna,
                       const QString &onde);
