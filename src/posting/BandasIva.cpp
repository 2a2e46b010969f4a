#include "posting/BandasIva.h"

#include "posting/TaxasIva.h"

namespace {

QString Numerado(const char *nome, int banda) { return QString::fromLatin1(nome) + QString::number(banda); }

} // namespace

void ColunasBandas(Ligacao &conn, ColunasLinha &c, const BandasDocumento &b, const QString &lado)
{
    // Where the user types another rate for a missing table, the code is the
    // typed rate's while the stored rate stays the computed one: the target
    // application may rely on the computed rate, so the two are kept as they come.
    std::array<Montante, 4> taxas{};
    std::array<QString, 4> tabelas{};
    for (std::size_t n = 0; n < 4; ++n) {
        if (!(b.valores[n] > Montante()))
            continue;
        taxas[n] = CalculaTaxaIva(b.valores[n], b.valIva[n], lado);
        Montante procurada = taxas[n];
        tabelas[n] = ObtemCodigoIva(conn, procurada, lado);
    }

    const QVariant zero(0);
    for (int n = 1; n <= 4; ++n) {
        const Montante &valor = b.valores[static_cast<std::size_t>(n - 1)];
        c.emplace_back(Numerado("Valor", n), (n == 1 && b.valor1DoTotal ? b.totalDoc : valor).ParaVariant());
    }
    for (int n = 1; n <= 4; ++n)
        c.emplace_back(Numerado("ValIva", n), b.valIva[static_cast<std::size_t>(n - 1)].ParaVariant());
    for (int n = 1; n <= 4; ++n)
        c.emplace_back(Numerado("Desconto", n), zero);
    for (int n = 1; n <= 4; ++n)
        c.emplace_back(Numerado("TaxIva", n), taxas[static_cast<std::size_t>(n - 1)].ParaVariant());
    for (int n = 1; n <= 4; ++n)
        c.emplace_back(Numerado("Tabiva", n), tabelas[static_cast<std::size_t>(n - 1)]);

    Montante valor, iva;
    for (std::size_t n = 0; n < 4; ++n) {
        valor += b.valores[n];
        iva += b.valIva[n];
    }
    if (valor.EhZero() && b.valorZeroTomaTotal)
        valor = b.totalDoc;
    c.emplace_back(QStringLiteral("Valor"), valor.ParaVariant());
    c.emplace_back(QStringLiteral("Desconto"), zero);
    c.emplace_back(QStringLiteral("Iva"), iva.ParaVariant());
    c.emplace_back(QStringLiteral("TotalDoc"), b.totalDoc.ParaVariant());
    c.emplace_back(QStringLiteral("SaldoDoc"), (b.saldoDoc < Montante() ? Montante() : b.saldoDoc).ParaVariant());
    for (int n = 1; n <= 4; ++n)
        c.emplace_back(Numerado("IvaIntra", n), zero);
}
