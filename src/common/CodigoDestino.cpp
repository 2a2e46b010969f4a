#include "common/CodigoDestino.h"

#include "common/Relatorio.h"
#include "common/Texto.h"

bool CodigoExcedeColuna(const QString &codigo, int tamanhoColuna, const PaginaServidor &pagina)
{
    return tamanhoColuna > 0 && pagina.Comprimento(AparaBrancos(codigo)) > tamanhoColuna;
}

std::optional<QString> PreencheCodigo(const QString &codigo, int16_t &largura, int tamanhoColuna,
                                      const PaginaServidor &pagina)
{
    if (CodigoExcedeColuna(codigo, tamanhoColuna, pagina))
        return std::nullopt;
    if (largura <= 0)
        return codigo;
    QString zero = QStringLiteral("0");
    const QString preenchido = PreencheTexto(codigo, largura, zero, true);
    // A setting wider than the column fills beyond it.
    if (CodigoExcedeColuna(preenchido, tamanhoColuna, pagina))
        return std::nullopt;
    return preenchido;
}

void RelataCodigoLongo(const QString &codigo, const QString &tabela, const QString &coluna, int tamanhoColuna,
                       const QString &onde)
{
    EscreveRelatorio(QStringLiteral("Código com mais de %1 caracteres (%2.%3)-> ")
                         .arg(tamanhoColuna)
                         .arg(tabela, coluna)
                     + AparaBrancos(codigo) + QStringLiteral(" (") + onde + QLatin1Char(')'));
}
